// Runs one command as a child process and prints, on one line, its wall-clock
// seconds, user and system CPU seconds, peak resident memory in KiB, and exit
// status (128 + signal number when a signal ended it):
//   <wall> <user> <sys> <maxrss_kib> <status>
// The child's standard output goes to FILE (default /dev/null); its standard
// input is /dev/null. Exits 0 once the child was run and reaped, whatever it
// returned; 1 when it could not be started.
// Usage: varnoske_run_timed [--stdout FILE] -- COMMAND [ARG ...]

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const char* stdoutFile = "/dev/null";
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--stdout") == 0) {
    stdoutFile = argv[arg + 1];
    arg += 2;
  }
  if (arg >= argc || std::strcmp(argv[arg], "--") != 0 || arg + 1 >= argc) {
    std::fputs("usage: varnoske_run_timed [--stdout FILE] -- COMMAND [ARG ...]\n", stderr);
    return 2;
  }
  char** command = argv + arg + 1;

  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
    close(in);
    close(out);
    execvp(command[0], command);
    std::fprintf(stderr, "cannot run %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 1;
    }
  }
  double wall = Now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code == 127 || code == 126) return 1;
  std::printf("%.6f %.6f %.6f %ld %d\n", wall, Seconds(usage.ru_utime), Seconds(usage.ru_stime),
              usage.ru_maxrss, code);
  return 0;
}

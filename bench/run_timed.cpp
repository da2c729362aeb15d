// Runs one command as a child process and prints, on one line, its wall-clock
// seconds, user and system CPU seconds, peak resident memory in KiB, and exit
// status (128 + signal number when a signal ended it):
//   <wall> <user> <sys> <maxrss_kib> <status>
// The child's standard output goes to FILE (default /dev/null), or with
// --pipe into a pipe that this program reads and throws away, as a pager or
// a build tool would read it; its standard error goes to FILE with --stderr
// (default: this program's own), or with --joined where its standard output
// goes, as after `> log 2>&1`; its standard input is /dev/null. Exits 0
// once the child was run and reaped, whatever it returned; 1 when it could
// not be started.
// Usage: varnoske_run_timed [--stdout FILE | --pipe] [--stderr FILE | --joined] -- COMMAND [ARG ...]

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
  const char* stderrFile = nullptr;
  bool pipeOut = false;
  bool joined = false;  // standard error is standard output
  int arg = 1;
  for (; arg < argc && std::strcmp(argv[arg], "--") != 0; ++arg) {
    if (std::strcmp(argv[arg], "--pipe") == 0) {
      pipeOut = true;
    } else if (std::strcmp(argv[arg], "--joined") == 0) {
      joined = true;
    } else if (arg + 1 < argc && std::strcmp(argv[arg], "--stdout") == 0) {
      stdoutFile = argv[++arg];
    } else if (arg + 1 < argc && std::strcmp(argv[arg], "--stderr") == 0) {
      stderrFile = argv[++arg];
    } else {
      break;
    }
  }
  if (arg >= argc || std::strcmp(argv[arg], "--") != 0 || arg + 1 >= argc) {
    std::fputs("usage: varnoske_run_timed [--stdout FILE | --pipe] [--stderr FILE | --joined] -- COMMAND [ARG ...]\n",
               stderr);
    return 2;
  }
  char** command = argv + arg + 1;
  int pipeEnds[2] = {-1, -1};
  if (pipeOut && pipe(pipeEnds) != 0) {
    std::perror("pipe");
    return 1;
  }

  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = pipeOut ? pipeEnds[1] : open(stdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = stderrFile != nullptr ? open(stderrFile, O_WRONLY | O_CREAT | O_TRUNC, 0644) : 2;
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(joined ? 1 : err, 2) < 0)
      _exit(126);
    close(in);
    close(out);
    if (err != 2) close(err);
    if (pipeOut) close(pipeEnds[0]);
    execvp(command[0], command);
    std::fprintf(stderr, "cannot run %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  if (pipeOut) {  // read what comes through the pipe until the child closes it
    close(pipeEnds[1]);
    static char sink[1 << 16];
    for (;;) {
      const ssize_t n = read(pipeEnds[0], sink, sizeof sink);
      if (n > 0 || (n < 0 && errno == EINTR)) continue;
      break;
    }
    close(pipeEnds[0]);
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
  std::printf("%.6f %.6f %.6f %ld %d\n", wall, Seconds(usage.ru_utime), Seconds(usage.ru_stime), usage.ru_maxrss, code);
  return 0;
}

#include "platform/system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef VARNOSKE_COVERAGE
#include <sys/resource.h>

// clang's profile runtime, linked into a coverage build only.
extern "C" int __llvm_profile_write_file(void);
#endif

namespace varnoske {

namespace {

// A coverage build writes what ran before the process ends by _Exit or by
// a signal, neither of which runs the exit handlers that would write it.
// Under a file-size limit the profile is left out: it would not fit, and
// the runtime would say so on standard error.
void WriteCoverageProfile() {
#ifdef VARNOSKE_COVERAGE
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return;
  __llvm_profile_write_file();
#endif
}

bool standardClosed[3] = {};  // the standard stream was closed when the program started

// The output being written, kept ready for a signal handler: it only reads
// these once armed is set, and none of them changes while it is.
volatile std::sig_atomic_t armed = 0;  // an output is guarded
std::string guardedPath;               // where it was created
std::string removedReport;             // the line that says it was removed
dev_t guardedDevice = 0;               // device and inode of the file created
ino_t guardedInode = 0;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};  // signals that end a run from outside

// Occupies a closed standard descriptor with /dev/null; true when it was closed.
bool Occupy(int fd, int mode) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  int got = open("/dev/null", mode);
  if (got >= 0 && got != fd) close(got);
  return true;
}

int StreamFault(int fd) { return fd >= 0 && fd <= 2 && standardClosed[fd] ? EBADF : 0; }

// Removes the output, then lets the signal end the process as it would have.
extern "C" void EndByInterrupt(int signal) {
  int saved = errno;
  RemoveIncompleteOutput();
  WriteCoverageProfile();
  std::signal(signal, SIG_DFL);
  raise(signal);
  errno = saved;
}

}  // namespace

void SystemStart() {
  standardClosed[STDIN_FILENO] = Occupy(STDIN_FILENO, O_RDONLY);
  standardClosed[STDOUT_FILENO] = Occupy(STDOUT_FILENO, O_WRONLY);
  standardClosed[STDERR_FILENO] = Occupy(STDERR_FILENO, O_WRONLY);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kInterrupts) {
    struct sigaction action = {};
    action.sa_handler = EndByInterrupt;
    sigemptyset(&action.sa_mask);
    for (int other : kInterrupts) sigaddset(&action.sa_mask, other);  // one removal at a time
    struct sigaction before = {};
    // An interrupt the caller chose to ignore (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

void SystemArguments(int&, const char* const*&) {}

bool SystemIsTerminal(int fd) { return StreamFault(fd) == 0 && isatty(fd) == 1; }

Sameness SystemSameStream(int fd, int other) {
  if (StreamFault(fd) != 0 || StreamFault(other) != 0) return Sameness::kApart;
  struct stat one, two;
  if (fstat(fd, &one) != 0 || fstat(other, &two) != 0) return Sameness::kApart;
  const bool fileOrPipe = S_ISREG(one.st_mode) || S_ISFIFO(one.st_mode) || S_ISSOCK(one.st_mode);
  return fileOrPipe && one.st_dev == two.st_dev && one.st_ino == two.st_ino ? Sameness::kSame : Sameness::kApart;
}

std::string SystemPath(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string_view SystemLineEnd() { return "\n"; }

int SystemOpenForReading(const std::string& path, int& fd) {
  int got = open(path.c_str(), O_RDONLY);
  if (got < 0) return errno;
  struct stat info;
  if (fstat(got, &info) != 0 || S_ISDIR(info.st_mode)) {
    int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(got);
    return err;
  }
  fd = got;
  return 0;
}

int SystemCreate(const std::string& path, int notThis, int& fd) {
  struct stat target, other;
  if (notThis >= 0 && stat(path.c_str(), &target) == 0 && fstat(notThis, &other) == 0 &&
      target.st_dev == other.st_dev && target.st_ino == other.st_ino)
    return EEXIST;
  int got = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (got < 0) return errno;
  fd = got;
  return 0;
}

int SystemRead(int fd, void* to, std::size_t size, std::size_t& got) {
  got = 0;
  if (int err = StreamFault(fd)) return err;
  for (;;) {
    ssize_t n = read(fd, to, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    got = std::size_t(n);
    return 0;
  }
}

int SystemWrite(int fd, const void* from, std::size_t size) {
  if (int err = StreamFault(fd)) return size == 0 ? 0 : err;
  const char* bytes = static_cast<const char*>(from);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes += n;
    size -= std::size_t(n);
  }
  return 0;
}

int SystemClose(int fd) { return close(fd) == 0 ? 0 : errno; }

void GuardOutput(const std::string& path, int fd, std::string_view name) {
  armed = 0;
  struct stat opened, named;
  // Only a regular file created under its own name is ever removed: a link
  // to another file, a device or a pipe is left alone.
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || lstat(path.c_str(), &named) != 0 ||
      !S_ISREG(named.st_mode) || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return;
  guardedPath = path;
  removedReport = "varnoske: removed incomplete " + std::string(name) + "\n";
  guardedDevice = opened.st_dev;
  guardedInode = opened.st_ino;
  armed = 1;
}

void ReleaseOutput() { armed = 0; }

// Async-signal-safe: lstat, unlink and write only.
void RemoveIncompleteOutput() {
  if (!armed) return;
  armed = 0;
  struct stat info;
  if (lstat(guardedPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != guardedDevice ||
      info.st_ino != guardedInode)
    return;  // replaced, moved or gone meanwhile: not ours to remove
  if (unlink(guardedPath.c_str()) != 0) return;
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, removedReport.data(), removedReport.size());
}

void SystemExit(int code) {
  WriteCoverageProfile();
  std::_Exit(code);
}

}  // namespace varnoske

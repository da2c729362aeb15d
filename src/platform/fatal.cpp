#include "platform/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/console.h"

namespace varnoske {

void FatalIoError(int err, std::string_view action, std::string_view what) {
  if (err == 0) err = EIO;
  ConsoleFlushQuietly();
  std::string report = "varnoske: I/O error " + std::to_string(err) + " " + std::string(action) +
                       " " + std::string(what) + ": " + std::strerror(err) + "\n";
  // Nothing is left to tell if standard error fails as well.
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, report.data(), report.size());
  std::_Exit(err);
}

void ExitProgram(int code) {
  ConsoleFlush();
  std::_Exit(code);
}

}  // namespace varnoske

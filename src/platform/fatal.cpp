#include "platform/fatal.h"

#include <cstring>
#include <string>

#include "decimal.h"
#include "platform/console.h"
#include "platform/system.h"

namespace varnoske {

void FatalIoError(int err, std::string_view action, std::string_view what) {
  ConsoleFlushQuietly();
  char digits[kDecimalRoom];
  std::string report = "varnoske: I/O error " + std::string(DecimalText(err, digits)) + " " + std::string(action) +
                       " " + std::string(what) + ": " + std::strerror(err) + std::string(SystemLineEnd());
  // Nothing is left to tell if standard error fails as well.
  SystemWrite(kStandardError, report.data(), report.size());
  RemoveIncompleteOutput();
  SystemExit(err);
}

}  // namespace varnoske

// Console and standard error text as this system writes it: the tests spell
// line ends as "\n", the program writes the system's own (CR LF on Windows).
#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

namespace varnoske {

inline std::string ConsoleText(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') {
      shown += SystemLineEnd();
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace varnoske

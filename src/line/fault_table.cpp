/*
 * Passes a warning's words in reading order to two callbacks, so no string is built here.
 */
#include "line/fault_table.h"

#include "line/source_line.h"

namespace varnoske {

void WriteWarningWords(WarningKind kind, long long dropped, void (*text)(std::string_view), void (*number)(long long)) {
  switch (kind) {
    case WarningKind::kLongLine:
      text("line longer than ");
      number(kLongestLine);
      text(" characters; ");
      number(dropped);
      text(" characters dropped");
      break;
    // dropped goes unread here: this warning gives no count of lost characters.
    case WarningKind::kCutLine:
      text("translated line longer than ");
      number(kLongestLine);
      text(" characters; its end was dropped");
      break;
  }
}

}  // namespace varnoske

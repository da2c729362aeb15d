/*
 * Records a line's first fault and shows it on the console at once: the line as rewritten so far,
 * then the caret and code.
 */
#include "engine/error_report.h"

#include "engine/source_line.h"
#include "platform/console.h"

namespace varnoske {

LineText ErrorLine;
int ErrorPos = 0;
int ErrorCode = 0;
long long ErrorCount = 0;
bool ConsoleAtLineStart = true;

std::string_view FaultMeaning(int code) {
  switch (code) {  // ORDER FAULTS
    case kQuoteAtLineEnd:
      return "quote at the end of an END, CSEG or DSEG statement";
    case kMissingComma:
      return "comma missing between the two operands";
    case kLeftOver:
      return "text left over after the statement";
    default:
      return {};
  }
}

void ReportError(FaultCode code) {
  // ErrorPos doubles as the flag: while it is nonzero, further faults are neither shown nor
  // counted.
  if (ErrorPos != 0) return;
  ErrorLine.Assign(LineWithoutSentinel());
  ErrorPos = Cursor;
  ++ErrorCount;
  ErrorCode = code;
  EndProgressLine();
  ConsoleWrite(ErrorLine.View());
  ConsoleWriteLineEnd();
  WriteCaretIndent(SourceLine.View(), Cursor, ConsoleWriteChar);
  ConsoleWrite("^ ");
  ConsoleWriteInt(code);
  ConsoleWriteLineEnd();
}

void EndProgressLine() {
  if (!ConsoleAtLineStart) ConsoleWriteLineEnd();
  ConsoleAtLineStart = true;
}

void WriteCaretIndent(std::string_view line, int pos, void (*write)(char)) {
  // With pos 5, four characters are written; a TAB is repeated so the caret lines up under the
  // text above.
  for (int i = 1; i < pos; ++i) {
    char c = std::size_t(i) <= line.size() ? line[std::size_t(i - 1)] : ' ';
    write(c == kTab ? kTab : ' ');
  }
}

}  // namespace varnoske

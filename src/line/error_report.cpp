/*
 * Records a line's first fault and shows it on the console as the line, then a caret with the
 * fault number; a non-zero ErrorPos shuts out later ones.
 */
#include "line/error_report.h"

#include "decimal.h"
#include "line/source_line.h"
#include "platform/console.h"

namespace varnoske {

LineText ErrorLine;
int ErrorPos = 0;
int ErrorCode = 0;
long long ErrorCount = 0;
bool ConsoleAtLineStart = true;

namespace {

char indent[LineText::kMax + 1];  // the last caret indent, one character per position before the caret

}  // namespace

void ReportError(FaultCode code) {
  if (ErrorPos != 0) return;
  ErrorLine.Assign(LineWithoutSentinel());
  ErrorPos = Cursor;
  ++ErrorCount;
  ErrorCode = code;
  EndProgressLine();
  ConsoleWrite(ErrorLine.View());
  ConsoleWriteLineEnd();
  ConsoleWrite(CaretIndent(SourceLine.View(), Cursor));
  ConsoleWrite(kMarkerLead);
  ConsoleWrite(FaultNumber(code));
  ConsoleWriteLineEnd();
}

void EndProgressLine() {
  if (!ConsoleAtLineStart) ConsoleWriteLineEnd();
  ConsoleAtLineStart = true;
}

std::string_view CaretIndent(std::string_view line, int pos) {
  int n = 0;
  // With pos 3 in a line of TAB, A, B the loop writes a TAB and a blank, so the caret lands under
  // B.
  for (int i = 1; i < pos && n < int(sizeof indent); ++i) {
    // A position past the end of the line still gets its blank.
    char c = std::size_t(i) <= line.size() ? line[std::size_t(i - 1)] : ' ';
    indent[n++] = c == kTab ? kTab : ' ';
  }
  return std::string_view(indent, std::size_t(n));
}

std::string_view FaultNumber(int code) {
  static char digits[kDecimalRoom];  // the last number
  return DecimalText(code, digits);
}

}  // namespace varnoske

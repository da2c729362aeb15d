#include "engine/loop.h"

#include <string>

#include "driver/files.h"
#include "engine/scanner.h"
#include "engine/statement_head.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace varnoske {

long long LineCount = 0;
int ProgressCount = 0;
bool CopyLine = true;
bool ConsoleAtLineStart = true;
LineText ErrorLine;
int ErrorPos = 0;
int ErrorCode = 0;
long long ErrorCount = 0;
void (*FaultListener)(long long line, int column, int code) = nullptr;

namespace {

constexpr int kLinesPerStar = 100;

// The text of SourceLine in front of its sentinel.
std::string_view LineWithoutSentinel() {
  std::string_view line = SourceLine.View();
  if (!line.empty() && line.back() == kCr) line.remove_suffix(1);
  return line;
}

// Blanks up to the column in front of pos: TABs stay TABs, anything else is a blank.
template <typename Write>
void WriteCaretIndent(std::string_view line, int pos, Write write) {
  for (int i = 1; i < pos; ++i) {
    char c = std::size_t(i) <= line.size() ? line[std::size_t(i - 1)] : ' ';
    write(c == kTab ? kTab : ' ');
  }
}

void WriteMarkerLines() {
  if (!CopyLine) {
    WriteText(OutFile, "^ ");
    WriteText(OutFile, ErrorLine.View());
    WriteLineEnd(OutFile);
    WriteText(OutFile, "^ ");
  }
  WriteCaretIndent(ErrorLine.View(), ErrorPos, [](char c) { WriteText(OutFile, std::string_view(&c, 1)); });
  WriteText(OutFile, "^ ");
  WriteText(OutFile, std::to_string(ErrorCode));
  WriteLineEnd(OutFile);
}

void ShowProgress() {
  if (++ProgressCount < kLinesPerStar) return;
  ProgressCount = 0;
  if (EchoLines) return;
  ConsoleWriteChar('*');
  ConsoleFlush();
  ConsoleAtLineStart = false;
}

}  // namespace

void TranslateSource() {
  WriteText(OutFile, "\t.PROC\tTLCS42");
  WriteLineEnd(OutFile);
  StopAtBlank = true;
  while (!AtEndOfText(InFile)) {
    ReadTextLine(InFile, SourceLine);
    if (EchoLines) {
      ConsoleWrite(SourceLine.View());
      ConsoleWriteLineEnd();
    }
    CloseSourceLine();
    Cursor = 1;
    ++LineCount;
    ErrorPos = 0;
    ShowProgress();
    SkipBlanks();
    CopyLine = true;
    TranslateStatement();
    if (CopyLine) {
      WriteText(OutFile, LineWithoutSentinel());
      WriteLineEnd(OutFile);
    }
    if (ErrorPos > 0) WriteMarkerLines();
  }
}

void ReportError(int code) {
  if (ErrorPos != 0) return;
  ErrorLine.Assign(LineWithoutSentinel());
  ErrorPos = Cursor;
  ++ErrorCount;
  ErrorCode = code;
  if (FaultListener != nullptr) FaultListener(LineCount, ErrorPos, code);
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

}  // namespace varnoske

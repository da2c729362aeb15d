#include "engine/loop.h"

#include <string_view>

#include "engine/statement_head.h"
#include "line/error_report.h"
#include "line/scanner.h"
#include "platform/console.h"

namespace varnoske {

void (*FaultListener)(long long line, int column, int code) = nullptr;
void (*WarningListener)(long long line, WarningKind kind, long long dropped) = nullptr;
void (*LineListener)(long long line, long long firstOutputLine, long long outputLines) = nullptr;
void (*ProgressListener)(long long lines) = nullptr;

namespace {

constexpr int kLinesPerStar = 100;

void WriteMarkerLines() {
  if (!CopyLine) {
    WriteText(OutFile, kMarkerLead);
    WriteText(OutFile, ErrorLine.View());
    WriteLineEnd(OutFile);
    WriteText(OutFile, kMarkerLead);
  }
  WriteText(OutFile, CaretIndent(ErrorLine.View(), ErrorPos));
  WriteText(OutFile, kMarkerLead);
  WriteText(OutFile, FaultNumber(ErrorCode));
  WriteLineEnd(OutFile);
}

// Starts a line on standard error about the current source line, in the form
// editors and build tools jump to: "NAME:LINE: KIND: ", NAME the path the
// source was opened by.
void StartDiagnostic(std::string_view kind) {
  DiagnosticWrite(DiagnosticName(InFile));
  DiagnosticWrite(":");
  DiagnosticWriteInt(LineCount);
  DiagnosticWrite(": ");
  DiagnosticWrite(kind);
  DiagnosticWrite(": ");
}

// A warning about the current line: on standard error, and to the listener.
void Warn(WarningKind kind, long long dropped) {
  StartDiagnostic("warning");
  WriteWarningWords(kind, dropped, DiagnosticWrite, DiagnosticWriteInt);
  DiagnosticWriteLineEnd();
  if (WarningListener != nullptr) WarningListener(LineCount, kind, dropped);
}

// A line longer than the buffer holds loses its end, but not without a word.
void WarnOfLongLine() {
  if (InFile.lineLength > kLongestLine) Warn(WarningKind::kLongLine, InFile.lineLength - kLongestLine);
}

// A line whose translation grew past what a line or an operand text holds
// is cut, but not without a word either: once, whichever limit cut it.
void WarnOfCutLine() { Warn(WarningKind::kCutLine, 0); }

// The line's fault once more: "NAME:LINE: error: MEANING (error CODE)".
// Nothing reaches the console between the report and the end of the line,
// so it follows the report. No column: the caret's column counts in the
// rewritten line, not in the source.
void WriteErrorLine() {
  StartDiagnostic("error");
  DiagnosticWrite(FaultMeaning(ErrorCode));
  DiagnosticWrite(" (error ");
  DiagnosticWrite(FaultNumber(ErrorCode));
  DiagnosticWrite(")");
  DiagnosticWriteLineEnd();
}

void ShowProgress() {
  if (++ProgressCount < kLinesPerStar) return;
  ProgressCount = 0;
  if (ProgressListener != nullptr) ProgressListener(LineCount);
  if (EchoLines) return;
  ConsoleWriteChar('*');
  ConsoleFlushIfWatched();
  ConsoleAtLineStart = false;
}

}  // namespace

void ResetRun() {
  EchoLines = false;
  LineCount = 0;
  ProgressCount = 0;
  CopyLine = true;
  ErrorPos = 0;
  ErrorCount = 0;
  ConsoleAtLineStart = true;
  StopAtBlank = true;
}

void TranslateLine() {
  Cursor = 1;
  ErrorPos = 0;
  SkipBlanks();
  CopyLine = true;
  TranslateStatement();
}

void TranslateSource() {
  WriteText(OutFile, "\t.PROC\tTLCS42");
  WriteLineEnd(OutFile);
  StopAtBlank = true;
  TextCut = false;  // raised by any text the translation of a line cuts; lowered after each such line
  while (!AtEndOfText(InFile)) {
    ReadTextLine(InFile, SourceLine);
    if (EchoLines) {
      ConsoleWrite(SourceLine.View());
      ConsoleWriteLineEnd();
    }
    CloseSourceLine();
    const long long firstOutputLine = OutFile.lineEnds + 1;
    ++LineCount;
    WarnOfLongLine();
    ShowProgress();
    TranslateLine();
    if (CopyLine) {
      WriteText(OutFile, LineWithoutSentinel());
      WriteLineEnd(OutFile);
    }
    if (ErrorPos > 0) {
      WriteMarkerLines();
      WriteErrorLine();
      if (FaultListener != nullptr) FaultListener(LineCount, ErrorPos, ErrorCode);
    }
    if (TextCut) {
      WarnOfCutLine();
      TextCut = false;
    }
    if (LineListener != nullptr) LineListener(LineCount, firstOutputLine, OutFile.lineEnds + 1 - firstOutputLine);
  }
}

}  // namespace varnoske

#include "driver/memory_run.h"

#include "decimal.h"
#include "driver/main_program.h"
#include "driver/set_up_files.h"
#include "engine/loop.h"
#include "line/error_report.h"
#include "line/run_state.h"
#include "line/scanner.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace varnoske {

namespace {

MemoryRun* results = nullptr;  // the run the listeners fill

void HearFault(long long line, int column, int code) { results->faults.push_back({line, column, code}); }

void HearWarning(long long line, WarningKind kind, long long dropped) {
  results->warnings.push_back({line, kind, dropped});
}

// Source line n is told n-th.
void HearLine(long long, long long firstOutputLine, long long outputLines) {
  results->lines.push_back({firstOutputLine, outputLines});
}

std::string_view memorySource;  // the source the run in memory opens
bool memoryEcho = false;        // and whether with /D

// The two files of a run in memory: the source held in memory, the output
// into the run's output, named as the command line names them (for the lines
// on standard error); the names confirmed on the console.
bool OpenInMemory() {
  ResetRun();
  EchoLines = memoryEcho;
  OpenTextInputInMemory(InFile, memorySource);
  CreateTextOutputInMemory(OutFile, results->output);
  InFile.name = results->inputName;
  OutFile.name = results->outputName;
  WriteFileNames(results->inputName, results->outputName);
  return true;
}

std::string* words = nullptr;  // where WarningWords puts the words

void AppendText(std::string_view text) { words->append(text); }
void AppendNumber(long long value) {
  char digits[kDecimalRoom];
  words->append(DecimalText(value, digits));
}

}  // namespace

void TranslateInMemory(std::string_view source, std::string_view name, bool echo, MemoryRun& run) {
  FormRunNames(name, run.inputName, run.outputName);
  run.output.clear();
  run.console.clear();
  run.diagnostics.clear();
  run.faults.clear();
  run.warnings.clear();
  run.lines.clear();
  results = &run;
  memorySource = source;
  memoryEcho = echo;
  ConsoleCapture = &run.console;
  DiagnosticCapture = &run.diagnostics;
  FaultListener = HearFault;
  WarningListener = HearWarning;
  LineListener = HearLine;
  RunInOrder(OpenInMemory);
  FaultListener = nullptr;
  WarningListener = nullptr;
  LineListener = nullptr;
  CloseTextOutput(OutFile);
  CloseTextInput(InFile);
  ConsoleCapture = nullptr;
  DiagnosticCapture = nullptr;
  results = nullptr;
  memorySource = {};
  run.lineCount = LineCount;
  run.errorCount = ErrorCount;
}

void ReadLineTokens(std::string_view line, void (*listen)(int column, int length, TokenKind kind)) {
  // What the translation of one line writes (a DATA list's lines, a fault's
  // report) takes far less room than this, which is kept from call to call.
  constexpr std::size_t kWrittenRoom = 8 * LineText::kMax;
  static std::string written;
  written.reserve(kWrittenRoom);
  ConsoleCapture = &written;
  CreateTextOutputInMemory(OutFile, written);
  SourceLine.Assign(line.substr(0, std::size_t(LineText::kMax)));
  CloseSourceLine();
  StopAtBlank = true;
  TokenListener = listen;
  TranslateLine();
  TokenListener = nullptr;
  CloseTextOutput(OutFile);
  ConsoleCapture = nullptr;
  written.clear();
  TextCut = false;
}

std::string WarningWords(const MemoryRun::Warning& warning) {
  std::string text;
  words = &text;
  WriteWarningWords(warning.kind, warning.dropped, AppendText, AppendNumber);
  words = nullptr;
  return text;
}

}  // namespace varnoske

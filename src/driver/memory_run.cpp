#include "driver/memory_run.h"

#include "characters.h"
#include "decimal.h"
#include "driver/main_program.h"
#include "driver/set_up_files.h"
#include "engine/loop.h"
#include "line/error_report.h"
#include "line/run_state.h"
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

// The names of a run of `varnoske NAME.EXT NAME.OUT`: upper-cased as the
// command line is; a name without a point gets .INP; the output is named
// after the input, up to its last point.
void FormNames(std::string_view given, MemoryRun& run) {
  run.inputName.assign(given);
  for (char& c : run.inputName) c = UpCase(c);
  if (run.inputName.find('.') == std::string::npos) run.inputName += ".INP";
  run.outputName.assign(run.inputName, 0, run.inputName.rfind('.'));
  run.outputName += ".OUT";
}

std::string* words = nullptr;  // where WarningWords puts the words

void AppendText(std::string_view text) { words->append(text); }
void AppendNumber(long long value) {
  char digits[kDecimalRoom];
  words->append(DecimalText(value, digits));
}

}  // namespace

void TranslateInMemory(std::string_view source, std::string_view name, bool echo, MemoryRun& run) {
  FormNames(name, run);
  run.output.clear();
  run.console.clear();
  run.diagnostics.clear();
  run.faults.clear();
  run.warnings.clear();
  run.lines.clear();
  results = &run;
  ConsoleCapture = &run.console;
  DiagnosticCapture = &run.diagnostics;
  WriteBanner();
  ResetRun();
  EchoLines = echo;
  OpenTextInputInMemory(InFile, source);
  CreateTextOutputInMemory(OutFile, run.output);
  // Named as the files of the command line are, for the lines on standard error.
  InFile.name = run.inputName;
  OutFile.name = run.outputName;
  WriteFileNames(run.inputName, run.outputName);
  FaultListener = HearFault;
  WarningListener = HearWarning;
  LineListener = HearLine;
  TranslateSource();
  FaultListener = nullptr;
  WarningListener = nullptr;
  LineListener = nullptr;
  WriteSummary();
  CloseTextOutput(OutFile);
  CloseTextInput(InFile);
  ConsoleCapture = nullptr;
  DiagnosticCapture = nullptr;
  results = nullptr;
  run.lineCount = LineCount;
  run.errorCount = ErrorCount;
}

std::string WarningWords(const MemoryRun::Warning& warning) {
  std::string text;
  words = &text;
  WriteWarningWords(warning.kind, warning.dropped, AppendText, AppendNumber);
  words = nullptr;
  return text;
}

}  // namespace varnoske

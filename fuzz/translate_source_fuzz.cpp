// Any bytes as a source file, through the real translation loop with the
// files and the console held in memory. Besides the sanitizers' checks it
// makes sure the output keeps its shape, the line count is right and a run
// depends on nothing but its input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loop.h"
#include "line/error_report.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "source_lines.h"

namespace varnoske::fuzz {

namespace {

constexpr std::string_view kHeader = "\t.PROC\tTLCS42";
constexpr int kLinesPerStar = 100;
constexpr std::size_t kLineRoom = 255;  // characters of a source line that are read

struct Fault {
  long long line;
  int code;
};

std::vector<Fault>* heardFaults = nullptr;  // where the listener puts the faults of a run

void HearFault(long long line, int, int code) { heardFaults->push_back({line, code}); }

struct Run {
  std::string output;   // the output file
  std::string console;  // what the console showed
  std::string warnings; // what went to standard error
  std::vector<Fault> faults;  // the faults the loop told of, in order
  long long lines = 0;
  long long errors = 0;
  int progress = 0;
};

// One translation as the driver starts it: fresh counters, both files open.
Run Translate(std::string_view source, bool echo) {
  Run run;
  ResetRun();
  EchoLines = echo;
  ConsoleCapture = &run.console;
  DiagnosticCapture = &run.warnings;
  OpenTextInputInMemory(InFile, source);
  CreateTextOutputInMemory(OutFile, run.output);
  heardFaults = &run.faults;
  FaultListener = HearFault;
  TranslateSource();
  FaultListener = nullptr;
  CloseTextOutput(OutFile);
  CloseTextInput(InFile);
  ConsoleCapture = nullptr;
  DiagnosticCapture = nullptr;
  run.lines = LineCount;
  run.errors = ErrorCount;
  run.progress = ProgressCount;
  return run;
}

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// A run without faults shows nothing on the console but the progress
// stars, or with the echo every line as read.
void CheckQuietConsole(const Run& quiet, const Run& echoed, const std::vector<std::string_view>& source) {
  if (quiet.errors != 0) return;
  Check(quiet.console == std::string(std::size_t(quiet.lines / kLinesPerStar), '*'),
        "a star for every hundred lines");
  std::string echo;
  for (std::string_view line : source) {
    echo.append(line.substr(0, kLineRoom));
    echo.push_back('\n');
  }
  Check(echoed.console == echo, "the echo shows every line as read");
}

// An empty line, a line of blanks or a comment line is copied as read.
bool IsCopiedAsRead(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == ';';
}

// A source of such lines alone comes out line for line, each cut to the
// longest line.
void CheckCopiedLines(const Run& run, const std::vector<std::string_view>& source) {
  std::string output(kHeader);
  output.append("\r\n");
  for (std::string_view line : source) {
    line = line.substr(0, kLongestLine);
    if (!IsCopiedAsRead(line)) return;
    output.append(line);
    output.append("\r\n");
  }
  Check(run.output == output && run.errors == 0, "lines without a statement are copied as read");
}

constexpr std::string_view kCutWarning = ": warning: translated line longer than 254 characters; its end was dropped\n";

// Every rewrite grows its text at most fourfold (LOW and its closing text),
// and a mnemonic adds a few characters more: a line of this many characters
// never grows past the limit.
constexpr std::size_t kNeverCut = 48;

// The lines standard error says were cut by their translation.
std::vector<long long> CutLines(const std::string& warnings) {
  std::vector<long long> lines;
  constexpr std::string_view kName = "memory:";
  for (std::size_t at = 0; at < warnings.size();) {
    std::size_t end = warnings.find('\n', at);
    if (end == std::string::npos) break;
    std::string_view row(warnings.data() + at, end + 1 - at);
    std::size_t colon = row.find(':', kName.size());
    if (row.substr(0, kName.size()) == kName && colon != std::string_view::npos && row.substr(colon) == kCutWarning)
      lines.push_back(std::atoll(std::string(row.substr(kName.size(), colon - kName.size())).c_str()));
    at = end + 1;
  }
  return lines;
}

// Standard error holds, line by line in order, one warning for every line
// longer than the longest line, saying how many characters were dropped,
// then one error line for every fault counted, with its meaning, then one
// warning for a line its translation cut. Short lines and lines that are
// copied as read are never cut.
void CheckDiagnostics(const Run& run, const std::vector<std::string_view>& source) {
  Check(run.faults.size() == std::size_t(run.errors), "the listener hears every fault counted");
  const std::vector<long long> cut = CutLines(run.warnings);
  std::string expected;
  std::size_t fault = 0;
  std::size_t nextCut = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const long long line = (long long)i + 1;
    if (source[i].size() > kLongestLine)
      expected += "memory:" + std::to_string(line) + ": warning: line longer than 254 characters; " +
                  std::to_string(source[i].size() - kLongestLine) + " characters dropped\n";
    if (fault < run.faults.size() && run.faults[fault].line == line) {
      const int code = run.faults[fault++].code;
      Check(!FaultMeaning(code).empty(), "every fault code has a meaning");
      expected += "memory:" + std::to_string(line) + ": error: " + std::string(FaultMeaning(code)) + " (error " +
                  std::to_string(code) + ")\n";
    }
    if (nextCut < cut.size() && cut[nextCut] == line) {
      ++nextCut;
      Check(source[i].size() > kNeverCut, "a short line is never cut by its translation");
      Check(!IsCopiedAsRead(source[i].substr(0, kLongestLine)), "a line copied as read is never cut");
      expected += "memory:" + std::to_string(line) + std::string(kCutWarning);
    }
  }
  Check(fault == run.faults.size(), "faults told of in line order, one a line");
  Check(nextCut == cut.size(), "cut lines told of in line order, once a line");
  Check(run.warnings == expected, "one warning per long line, one error line per counted fault, one warning per cut line");
}

void CheckShape(const Run& run, long long sourceLines) {
  std::vector<std::string_view> lines;
  Check(SplitOutputLines(run.output, lines), "every output line ends with CR LF and holds no other CR");
  Check(!lines.empty() && lines.front() == kHeader, "the header line comes first");
  for (std::size_t i = 1; i < lines.size(); ++i)
    Check(lines[i].size() <= kLongestLine || IsLongLineAllowed(lines[i]), "output line within its bound");
  Check(run.lines == sourceLines, "LineCount equals the number of source lines");
  Check(lines.size() >= std::size_t(sourceLines) + 1, "every source line gives an output line");
  Check(run.errors >= 0 && run.errors <= run.lines, "at most one fault counted per line");
  Check(run.progress == run.lines % kLinesPerStar, "ProgressCount cycles every hundred lines");
}

}  // namespace

}  // namespace varnoske::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnoske::fuzz;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sourceLines = SplitSourceLines(source);
  Run quiet = Translate(source, false);
  CheckShape(quiet, (long long)sourceLines.size());
  CheckCopiedLines(quiet, sourceLines);
  CheckDiagnostics(quiet, sourceLines);
  Run again = Translate(source, false);
  Check(again.output == quiet.output && again.console == quiet.console, "the same input gives the same run");
  Run echoed = Translate(source, true);
  Check(echoed.output == quiet.output, "the echo does not change the output");
  Check(echoed.errors == quiet.errors && echoed.lines == quiet.lines, "the echo does not change the counts");
  Check(echoed.warnings == quiet.warnings, "the echo does not change standard error");
  CheckQuietConsole(quiet, echoed, sourceLines);
  return 0;
}

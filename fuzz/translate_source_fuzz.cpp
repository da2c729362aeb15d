// Any bytes as a source file, through a whole run of the program held in
// memory (TranslateInMemory). Besides the sanitizers' checks it makes sure
// the output keeps its shape, the line count is right, standard error says
// what the faults and warnings told say, a run depends on nothing but its
// input, and the tokens the translation tells (TokenListener, which the
// browser page colours with) change nothing, stand in order inside their
// lines, and are the same when a line is read alone (ReadLineTokens).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/memory_run.h"
#include "line/error_report.h"
#include "line/run_state.h"
#include "line/source_line.h"
#include "source_lines.h"
#include "statements/mnemonic_table.h"
#include "tokens.h"

namespace varnoske::fuzz {

namespace {

constexpr std::string_view kHeader = "\t.PROC\tTLCS42";
constexpr int kLinesPerStar = 100;
constexpr std::size_t kLineRoom = 255;            // characters of a source line that are read
constexpr std::string_view kName = "MEMORY.INP";  // the name lines on standard error give the source

struct Run : MemoryRun {
  int progress = 0;  // ProgressCount after the run
};

// One whole run, as `varnoske memory memory.out` (with /D when echo is set).
Run Translate(std::string_view source, bool echo) {
  Run run;
  TranslateInMemory(source, "memory", echo, run);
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

// The console of a run without the banner and the names in front of the
// translation and the summary behind it: what the loop showed.
std::string_view LoopConsole(const Run& run) {
  constexpr std::string_view kNames = "Output filename: MEMORY.OUT\n";
  constexpr std::string_view kSummary = "\nSource lines / errors: ";
  const std::string_view console = run.console;
  const std::size_t from = console.find(kNames);
  const std::size_t to = console.rfind(kSummary);
  Check(from != std::string_view::npos && to != std::string_view::npos && to >= from + kNames.size(),
        "the console shows the names before the translation and the summary after it");
  Check(console.substr(to + 1) ==
            "Source lines / errors: " + std::to_string(run.lineCount) + " / " + std::to_string(run.errorCount) + "\n",
        "the summary line ends the console with the run's counts");
  return console.substr(from + kNames.size(), to - from - kNames.size());
}

// A run without faults shows nothing on the console but the progress
// stars, or with the echo every line as read.
void CheckQuietConsole(const Run& quiet, const Run& echoed, const std::vector<std::string_view>& source) {
  if (quiet.errorCount != 0) return;
  Check(LoopConsole(quiet) == std::string(std::size_t(quiet.lineCount / kLinesPerStar), '*'),
        "a star for every hundred lines");
  std::string echo;
  for (std::string_view line : source) {
    echo.append(line.substr(0, kLineRoom));
    echo.push_back('\n');
  }
  Check(LoopConsole(echoed) == echo, "the echo shows every line as read");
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
  Check(run.output == output && run.errorCount == 0, "lines without a statement are copied as read");
}

// Every rewrite grows its text at most fourfold (LOW and its closing text),
// and a mnemonic adds a few characters more: a line of this many characters
// never grows past the limit.
constexpr std::size_t kNeverCut = 48;

std::string LineHead(long long line) { return std::string(kName) + ":" + std::to_string(line) + ": "; }

bool explained = false;  // WriteFaultExplanation wrote words

void HearExplanation(std::string_view text) { explained = explained || !text.empty(); }

// The warnings and the faults told, line by line in order: for every line
// longer than the longest line one warning, saying how many characters were
// dropped; then one fault for every fault counted, with its meaning; then
// one warning for a line its translation cut. Short lines and lines that
// are copied as read are never cut. Standard error says each of them, in
// that order, in the program's words.
void CheckDiagnostics(const Run& run, const std::vector<std::string_view>& source) {
  Check(run.faults.size() == std::size_t(run.errorCount), "every fault counted is told");
  std::string expected;
  std::size_t fault = 0;
  std::size_t warning = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const long long line = (long long)i + 1;
    if (source[i].size() > kLongestLine) {
      Check(warning < run.warnings.size() && run.warnings[warning].line == line &&
                run.warnings[warning].kind == WarningKind::kLongLine &&
                run.warnings[warning].dropped == (long long)(source[i].size() - kLongestLine),
            "a warning for a line too long as read, with the characters dropped");
      expected += LineHead(line) + "warning: line longer than 254 characters; " +
                  std::to_string(source[i].size() - kLongestLine) + " characters dropped\n";
      ++warning;
    }
    if (fault < run.faults.size() && run.faults[fault].line == line) {
      const int code = run.faults[fault++].code;
      explained = false;
      WriteFaultExplanation(code, HearExplanation);
      Check(!FaultMeaning(code).empty() && explained, "every fault code has its words");
      expected += LineHead(line) + "error: " + std::string(FaultMeaning(code)) + " (error " + std::to_string(code) +
                  ")\n";
    }
    if (warning < run.warnings.size() && run.warnings[warning].line == line) {
      Check(run.warnings[warning].kind == WarningKind::kCutLine && run.warnings[warning].dropped == 0,
            "after the fault, at most a warning for a line its translation cut");
      Check(source[i].size() > kNeverCut, "a short line is never cut by its translation");
      Check(!IsCopiedAsRead(source[i].substr(0, kLongestLine)), "a line copied as read is never cut");
      expected += LineHead(line) + "warning: translated line longer than 254 characters; its end was dropped\n";
      ++warning;
    }
  }
  Check(fault == run.faults.size(), "faults told in line order, one a line");
  Check(warning == run.warnings.size(), "warnings told in line order, at most one of each kind a line");
  Check(run.diagnostics == expected,
        "one warning per long line, one error line per counted fault, one warning per cut line");
}

void CheckShape(const Run& run, long long sourceLines) {
  std::vector<std::string_view> lines;
  Check(SplitOutputLines(run.output, lines), "every output line ends with CR LF and holds no other CR");
  Check(!lines.empty() && lines.front() == kHeader, "the header line comes first");
  for (std::size_t i = 1; i < lines.size(); ++i)
    Check(lines[i].size() <= kLongestLine || IsLongLineAllowed(lines[i]), "output line within its bound");
  Check(run.lineCount == sourceLines, "LineCount equals the number of source lines");
  Check(lines.size() >= std::size_t(sourceLines) + 1, "every source line gives an output line");
  Check(run.errorCount >= 0 && run.errorCount <= run.lineCount, "at most one fault counted per line");
  Check(run.progress == run.lineCount % kLinesPerStar, "ProgressCount cycles every hundred lines");
  // The output lines told for the source lines follow each other from line 2
  // on, and together they are the whole output after the header.
  Check(run.lines.size() == std::size_t(sourceLines), "the output lines of every source line are told");
  long long next = 2;
  for (const MemoryRun::OutputLines& told : run.lines) {
    Check(told.first == next && told.count >= 1, "each source line's output lines follow the last one's");
    next += told.count;
  }
  Check(next == (long long)lines.size() + 1, "the output lines told are the whole output");
}

// --- Tokens ----------------------------------------------------------------

struct Token {
  int column;
  int length;
  TokenKind kind;
  bool operator==(const Token&) const = default;
};

std::vector<std::vector<Token>> toldInRun;  // the tokens a run told, line by line
std::vector<Token> toldAlone;               // the tokens of the line read alone

void HearInRun(int column, int length, TokenKind kind) {
  if (toldInRun.size() < std::size_t(LineCount)) toldInRun.resize(std::size_t(LineCount));
  toldInRun[std::size_t(LineCount - 1)].push_back({column, length, kind});
}

void HearAlone(int column, int length, TokenKind kind) { toldAlone.push_back({column, length, kind}); }

// A run that tells its tokens gives what the same run gives without, and
// each line's tokens are the ones it tells when the line is read alone:
// from left to right, apart, inside the line as read, a comment, a
// literal and the location counter each starting as it must.
void CheckTokens(const Run& quiet, std::string_view source, const std::vector<std::string_view>& lines) {
  toldInRun.clear();
  TokenListener = HearInRun;
  Run told = Translate(source, false);
  TokenListener = nullptr;
  Check(told.output == quiet.output && told.console == quiet.console && told.diagnostics == quiet.diagnostics,
        "telling the tokens changes nothing");
  toldInRun.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    toldAlone.clear();
    ReadLineTokens(lines[i], HearAlone);
    Check(toldAlone == toldInRun[i], "a line read alone tells the tokens its run tells");
    const std::size_t read = lines[i].size() < kLongestLine ? lines[i].size() : kLongestLine;
    int after = 1;
    for (const Token& token : toldAlone) {
      Check(token.column >= after && token.length >= 1 && std::size_t(token.column - 1 + token.length) <= read,
            "tokens in order, apart, inside the line as read");
      const char first = lines[i][std::size_t(token.column - 1)];
      if (token.kind == TokenKind::kComment) Check(first == ';', "a comment starts with its semicolon");
      if (token.kind == TokenKind::kLiteral) Check(first == '\'', "a literal starts with its quote");
      if (token.kind == TokenKind::kCounter) Check(first == '*' && token.length == 1, "the location counter is *");
      after = token.column + token.length;
    }
  }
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
  Check(echoed.errorCount == quiet.errorCount && echoed.lineCount == quiet.lineCount,
        "the echo does not change the counts");
  Check(echoed.diagnostics == quiet.diagnostics, "the echo does not change standard error");
  CheckQuietConsole(quiet, echoed, sourceLines);
  CheckTokens(quiet, source, sourceLines);
  return 0;
}

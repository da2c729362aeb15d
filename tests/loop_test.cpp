#include "engine/loop.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "console_text.h"
#include "driver/memory_run.h"
#include "line/error_report.h"

namespace varnoske {
namespace {

const std::string kHeader = "\t.PROC\tTLCS42\r\n";

// The console of a whole run without the banner and the names in front of
// the translation and the summary behind it: what the loop showed.
std::string LoopConsole(const std::string& console) {
  const std::string names = ConsoleText("Output filename: MEMORY.OUT\n");
  const std::string summary = ConsoleText("\nSource lines / errors: ");
  const std::size_t from = console.find(names);
  const std::size_t to = console.rfind(summary);
  if (from == std::string::npos || to == std::string::npos || to < from + names.size()) return "(no names or summary)";
  return console.substr(from + names.size(), to - from - names.size());
}

// Runs the program over a source held in memory (TranslateInMemory, as
// `varnoske memory memory.out` would run it); returns the output file's
// bytes. What the loop showed on the console and what went to standard
// error pile up in console and diagnostics.
class LoopTest : public ::testing::Test {
 protected:
  std::string Translate(const std::string& source) {
    TranslateInMemory(source, "memory", echo, run);
    console += LoopConsole(run.console);
    diagnostics += run.diagnostics;
    return run.output;
  }

  bool echo = false;        // /D for the next runs
  MemoryRun run;            // what the last run gave
  std::string console;      // what the runs' loops showed on the console
  std::string diagnostics;  // what they wrote to standard error
};

TEST_F(LoopTest, EmptySourceGivesTheHeaderOnly) {
  EXPECT_EQ(Translate(""), kHeader);
  EXPECT_EQ(LineCount, 0);
}

TEST_F(LoopTest, LineEnds) {
  struct Case {
    std::string source, output;
    long long lines;
    // clang-format off
  } cases[] = {
      {"; a\r\n\r\n; b\r\n", "; a\r\n\r\n; b\r\n", 3},
      {"; last line without end", "; last line without end\r\n", 1},
      {"; a\r; b\r", "; a\r\n; b\r\n", 2},                // CR alone ends a line
      {"; a\n; b\n", "; a\r\n; b\r\n", 2},                // so does an LF alone
      {"; a\r\n; b\n; c\r; d", "; a\r\n; b\r\n; c\r\n; d\r\n", 4},  // mixed, last without an end
      {"; a\n\r; b\n", "; a\r\n\r\n; b\r\n", 3},          // LF CR is two line ends
      {"\n\n", "\r\n\r\n", 2},
      {"\r\r\n", "\r\n\r\n", 2},                           // CR, then CR LF
      {"; a\r\n\x1a; b\r\n", "; a\r\n", 1},               // nothing after a Ctrl-Z is read
      {"; a\x1a; b", "; a\r\n", 1},                        // a Ctrl-Z ends the line and the input
      {"\x1a", "", 0},
      {std::string("; \0\xff x", 6), std::string("; \0\xff x\r\n", 8), 1},
  };
  // clang-format on
  // Each source once as it is and once with a Ctrl-Z and more bytes than a
  // line keeps behind it, which are never read: the reader takes another way
  // when the line and its end lie well inside what it holds.
  const std::string unread = "\x1a" + std::string(300, 'u');
  for (const Case& c : cases) {
    for (const std::string& behind : {std::string(), unread}) {
      SCOPED_TRACE(c.source + behind);
      EXPECT_EQ(Translate(c.source + behind), kHeader + c.output);
      EXPECT_EQ(LineCount, c.lines);
    }
  }
}

TEST_F(LoopTest, LinesAreCutTo254CharactersWithAWarning) {
  const std::string l254 = ";" + std::string(253, 'x');
  EXPECT_EQ(Translate(l254 + "\r\n"), kHeader + l254 + "\r\n");
  EXPECT_EQ(diagnostics, "");
  EXPECT_EQ(Translate(l254 + "y\r\n"), kHeader + l254 + "\r\n");
  EXPECT_EQ(Translate(l254 + "\r\n" + l254 + "yz\n\x1a" + std::string(300, 'u')),
            kHeader + l254 + "\r\n" + l254 + "\r\n");  // more held behind the line
  EXPECT_EQ(Translate(";next\n" + l254 + std::string(46, 'z') + "\n;next\n"),
            kHeader + ";next\r\n" + l254 + "\r\n;next\r\n");
  EXPECT_EQ(diagnostics,
            ConsoleText("MEMORY.INP:1: warning: line longer than 254 characters; 1 characters dropped\n"
                        "MEMORY.INP:2: warning: line longer than 254 characters; 2 characters dropped\n"
                        "MEMORY.INP:2: warning: line longer than 254 characters; 46 characters dropped\n"));
}

std::string Repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

std::string CutWarning(int line) {
  return "MEMORY.INP:" + std::to_string(line) +
         ": warning: translated line longer than 254 characters; its end was dropped\n";
}

// A line whose translation grows past the line's 254 characters, or an
// operand text or an expression past its 255, is still cut as before, and
// said so once, at the end of the line: after its error line, and after the
// warning of a line that was too long as read.
TEST_F(LoopTest, ALineCutByItsTranslationIsWarnedOfOnce) {
  // "\tORG\t" and names and "+1FH" come out as "\t.LOC\t", the names and "+16'1F": n characters.
  auto orgOf = [](int n) { return "\tORG\t" + std::string(std::size_t(n - 12), 'A') + "+1FH"; };
  auto locOf = [](int n) { return "\t.LOC\t" + std::string(std::size_t(n - 12), 'A') + "+16'1F"; };
  const std::string numbers = "1FH" + Repeat("+1FH", 60);  // 243 characters; 365 translated
  const std::string grown = "16'1F" + Repeat("+16'1F", 60);
  const std::string first = "#1FH" + Repeat("+1FH", 40);   // 164 characters; 246 translated
  const std::string second = "#1FH" + Repeat("+1FH", 15);  // 64; 96 translated, 343 joined
  const std::string longLine = "\tORG\t1FH ;" + std::string(300, 'c');
  struct Case {
    const char* what;
    std::string source;
    std::string output;       // after the header
    std::string diagnostics;  // standard error
    bool echo;
    // clang-format off
  } cases[] = {
      {"exactly 254 characters: no warning", orgOf(254) + "\r\n", locOf(254) + "\r\n", "", false},
      {"255: cut to 254, with the warning", orgOf(255) + "\r\n", locOf(255).substr(0, 254) + "\r\n",
       CutWarning(1), false},
      {"each line on its own: the warning is not carried over",
       orgOf(255) + "\r\n\tNOP\r\n" + orgOf(254) + "\r\n" + orgOf(256) + "\r\n",
       locOf(255).substr(0, 254) + "\r\n\tNOP\r\n" + locOf(254) + "\r\n" + locOf(256).substr(0, 254) + "\r\n",
       CutWarning(1) + CutWarning(4), false},
      {"an expression cut at 255, then the line at 254: one warning", "X\tEQU\t" + numbers + "\r\n",
       ("X\t=\t" + grown).substr(0, 254) + "\r\n", CutWarning(1), false},
      {"two operands joined past 255: one warning", "\tST\t" + first + "," + second + "\r\n",
       ("\tMOVE\t#16'1F" + Repeat("+16'1F", 40) + ",#16'1F" + Repeat("+16'1F", 15)).substr(0, 254) + "\r\n",
       CutWarning(1), false},
      {"too long as read and grown: the long line's warning first", longLine + "\r\n",
       ("\t.LOC\t16'1F ;" + std::string(300, 'c')).substr(0, 254) + "\r\n",
       "MEMORY.INP:1: warning: line longer than 254 characters; 56 characters dropped\n" + CutWarning(1), false},
      {"the same with /D", longLine + "\r\n", ("\t.LOC\t16'1F ;" + std::string(300, 'c')).substr(0, 254) + "\r\n",
       "MEMORY.INP:1: warning: line longer than 254 characters; 56 characters dropped\n" + CutWarning(1), true},
      {"a fault: its error line first", "\tLD\t" + first + Repeat("+1FH", 20) + " B\r\n",
       ("\tMOVE\tB,#16'1F" + Repeat("+16'1F", 60)).substr(0, 254) + "\r\n\t    \t" + std::string(245, ' ') + "^ 42\r\n",
       "MEMORY.INP:1: error: comma missing between the two operands (error 42)\n" + CutWarning(1), false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagnostics.clear();
    echo = c.echo;
    EXPECT_EQ(Translate(c.source), kHeader + c.output);
    EXPECT_EQ(diagnostics, ConsoleText(c.diagnostics));
  }
}

TEST_F(LoopTest, EchoShowsTheLineAsRead) {
  echo = true;
  const std::string l300 = ";" + std::string(299, 'e');
  Translate(l300 + "\r\n");
  EXPECT_EQ(console, ConsoleText(l300.substr(0, 255) + "\n"));
}

TEST_F(LoopTest, AStarEveryHundredLinesWithoutEcho) {
  std::string source;
  for (int i = 0; i < 250; ++i) source += ";\r\n";
  Translate(source);
  EXPECT_EQ(console, "**");
  EXPECT_FALSE(ConsoleAtLineStart);
  EXPECT_EQ(ProgressCount, 50);
  console.clear();
  echo = true;
  Translate(source);
  EXPECT_EQ(console.find('*'), std::string::npos);
  EXPECT_EQ(ProgressCount, 50);
}

// The progress is told as often as a star would come, with /D too: the
// lines read so far.
std::vector<long long> progressHeard;
void HearProgress(long long lines) { progressHeard.push_back(lines); }

TEST_F(LoopTest, TheProgressIsToldAtEveryStarWithOrWithoutEcho) {
  std::string source;
  for (int i = 0; i < 250; ++i) source += ";\r\n";
  const std::vector<long long> expected = {100, 200};
  for (const bool withEcho : {false, true}) {
    echo = withEcho;
    progressHeard.clear();
    ProgressListener = HearProgress;
    Translate(source);
    ProgressListener = nullptr;
    EXPECT_EQ(progressHeard, expected) << "echo " << withEcho;
  }
}

TEST_F(LoopTest, TheFaultsAreToldEachCountedFaultOnce) {
  Translate("; fine\r\n LD A B\r\n LD A,B\r\n\tRETI\t1\r\n LD A B C\r\n");
  std::vector<std::tuple<long long, int, int>> heard;  // line, column, code
  for (const MemoryRun::Fault& fault : run.faults) heard.emplace_back(fault.line, fault.column, fault.code);
  const std::vector<std::tuple<long long, int, int>> expected = {{2, 9, 42}, {4, 7, 46}, {5, 9, 42}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(ErrorCount, 3);
  EXPECT_EQ(run.errorCount, 3);
}

// The warnings as data, in the order standard error gives them, each with
// the words standard error gives behind "warning: ".
TEST_F(LoopTest, TheWarningsAreToldAsData) {
  const std::string l254 = ";" + std::string(253, 'x');
  // Line 3 holds 250 characters, and 261 once translated.
  Translate("\tNOP\r\n" + l254 + "yz\r\n\tORG\t" + std::string(225, 'A') + "+1FH+1FH+1FH+1FH+1FH\r\n" + l254 + "y\r\n");
  std::vector<std::tuple<long long, WarningKind, long long>> heard;  // line, kind, dropped
  for (const MemoryRun::Warning& warning : run.warnings)
    heard.emplace_back(warning.line, warning.kind, warning.dropped);
  const std::vector<std::tuple<long long, WarningKind, long long>> expected = {
      {2, WarningKind::kLongLine, 2}, {3, WarningKind::kCutLine, 0}, {4, WarningKind::kLongLine, 1}};
  EXPECT_EQ(heard, expected);
  std::string said;
  for (const MemoryRun::Warning& warning : run.warnings)
    said += "MEMORY.INP:" + std::to_string(warning.line) + ": warning: " + WarningWords(warning) + "\n";
  EXPECT_EQ(run.diagnostics, ConsoleText(said));
}

// The names a run is given are formed as the command line forms them; the
// console shows the banner, the two names, the loop's console and the
// summary, as the program does; a second run starts afresh.
TEST_F(LoopTest, ARunInMemoryIsAWholeRunOfTheProgram) {
  struct Case {
    const char* given;
    const char* input;
    const char* output;
  } cases[] = {
      {"blink.inp", "BLINK.INP", "BLINK.OUT"},
      {"prog", "PROG.INP", "PROG.OUT"},
      {"a.b.c", "A.B.C", "A.B.OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TranslateInMemory(" LD A B\r\n\tNOP\r\n", c.given, false, run);
    EXPECT_EQ(run.inputName, c.input);
    EXPECT_EQ(run.outputName, c.output);
    EXPECT_EQ(run.console, ConsoleText(std::string("\nVARNOSKE   23-IV-1990\n\n"
                                                   "Translates a TLCS-42 Toshiba source to a TLCS-42 CALM source.\n"
                                                   "VARNOSKE input_file output_file\n\n"
                                                   "Input filename:  ") +
                                       c.input + "\nOutput filename: " + c.output +
                                       "\n MOVE A B\n        ^ 42\n\nSource lines / errors: 2 / 1\n"));
    EXPECT_EQ(run.output, kHeader + " MOVE B,A\r\n        ^ 42\r\n\tNOP\r\n");
    EXPECT_EQ(run.diagnostics,
              ConsoleText(std::string(c.input) + ":1: error: comma missing between the two operands (error 42)\n"));
    EXPECT_EQ(run.faults.size(), 1u);
    EXPECT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lineCount, 2);
    EXPECT_EQ(run.errorCount, 1);
  }
  TranslateInMemory("", "empty", true, run);
  EXPECT_EQ(run.output, kHeader);
  EXPECT_TRUE(run.faults.empty());
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_EQ(run.lineCount, 0);
}

// The output lines of each source line, told as the loop writes them; the
// header is output line 1 and belongs to no source line.
TEST_F(LoopTest, EachSourceLineIsPairedWithItsOutputLines) {
  using Heard = std::vector<std::tuple<long long, long long>>;  // first output line, output lines
  struct Case {
    const char* what;
    std::string source;
    Heard heard;
    // clang-format off
  } cases[] = {
      {"plain lines", "; a\r\n\tNOP\r\n\r\n", {{2, 1}, {3, 1}, {4, 1}}},
      {"a DATA list with a string: a line for each part", "\tNOP\r\nTAB:\tDATA\t1,'OK',2\r\n\tNOP\r\n",
       {{2, 1}, {3, 3}, {6, 1}}},
      {"a faulty line: the line and its marker line", " LD A B\r\n\tNOP\r\n", {{2, 2}, {4, 1}}},
      {"a faulty DATA line: its DATA line, then the rest and the caret as marker lines",
       "\tDATA\t'AB' 3\r\n\tNOP\r\n", {{2, 3}, {5, 1}}},
      {"the last line without a line end", "\tNOP\r\n LD A B", {{2, 1}, {3, 2}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = Translate(c.source);
    Heard heard;
    for (const MemoryRun::OutputLines& lines : run.lines) heard.emplace_back(lines.first, lines.count);
    EXPECT_EQ(heard, c.heard);
    // Together the lines told of are the whole output after the header.
    long long lineEnds = 0;
    for (char ch : output) lineEnds += ch == '\n';
    const auto& [first, count] = heard.back();
    EXPECT_EQ(first + count - 1, lineEnds);
  }
}

}  // namespace
}  // namespace varnoske

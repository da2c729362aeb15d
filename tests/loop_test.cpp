#include "engine/loop.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "console_text.h"
#include "line/error_report.h"
#include "platform/console.h"

namespace varnoske {
namespace {

const std::string kHeader = "\t.PROC\tTLCS42\r\n";

// Runs the loop over a source held in memory; returns the output file's bytes.
class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleCapture = &console;
    DiagnosticCapture = &diagnostics;
    ResetRun();
  }
  void TearDown() override {
    ConsoleCapture = nullptr;
    DiagnosticCapture = nullptr;
  }

  std::string Translate(const std::string& source) {
    std::string output;
    LineCount = 0;
    OpenTextInputInMemory(InFile, source);
    CreateTextOutputInMemory(OutFile, output);
    TranslateSource();
    CloseTextOutput(OutFile);
    return output;
  }

  std::string console;      // what the run showed on the console
  std::string diagnostics;  // what it wrote to standard error
};

TEST_F(LoopTest, EmptySourceGivesTheHeaderOnly) {
  EXPECT_EQ(Translate(""), kHeader);
  EXPECT_EQ(LineCount, 0);
}

TEST_F(LoopTest, LineEnds) {
  struct Case {
    std::string source, output;
    long long lines;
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
            ConsoleText("memory:1: warning: line longer than 254 characters; 1 characters dropped\n"
                        "memory:2: warning: line longer than 254 characters; 2 characters dropped\n"
                        "memory:2: warning: line longer than 254 characters; 46 characters dropped\n"));
}

std::string Repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

std::string CutWarning(int line) {
  return "memory:" + std::to_string(line) + ": warning: translated line longer than 254 characters; its end was dropped\n";
}

// A line whose translation grows past the line's 254 characters, or an
// operand text or an expression past its 255, is still cut as before, and
// said so once, at the end of the line: after its error line, and after the
// warning of a line that was too long as read.
TEST_F(LoopTest, ALineCutByItsTranslationIsWarnedOfOnce) {
  // "\tORG\t" and names and "+1FH" come out as "\t.LOC\t", the names and "+16'1F": n characters.
  auto orgOf = [](int n) { return "\tORG\t" + std::string(std::size_t(n - 12), 'A') + "+1FH"; };
  auto locOf = [](int n) { return "\t.LOC\t" + std::string(std::size_t(n - 12), 'A') + "+16'1F"; };
  const std::string numbers = "1FH" + Repeat("+1FH", 60);      // 243 characters; 365 translated
  const std::string grown = "16'1F" + Repeat("+16'1F", 60);
  const std::string first = "#1FH" + Repeat("+1FH", 40);       // 164 characters; 246 translated
  const std::string second = "#1FH" + Repeat("+1FH", 15);      // 64; 96 translated, 343 joined
  const std::string longLine = "\tORG\t1FH ;" + std::string(300, 'c');
  struct Case {
    const char* what;
    std::string source;
    std::string output;       // after the header
    std::string diagnostics;  // standard error
    bool echo;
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
       "memory:1: warning: line longer than 254 characters; 56 characters dropped\n" + CutWarning(1), false},
      {"the same with /D", longLine + "\r\n", ("\t.LOC\t16'1F ;" + std::string(300, 'c')).substr(0, 254) + "\r\n",
       "memory:1: warning: line longer than 254 characters; 56 characters dropped\n" + CutWarning(1), true},
      {"a fault: its error line first", "\tLD\t" + first + Repeat("+1FH", 20) + " B\r\n",
       ("\tMOVE\tB,#16'1F" + Repeat("+16'1F", 60)).substr(0, 254) + "\r\n\t    \t" + std::string(245, ' ') + "^ 42\r\n",
       "memory:1: error: comma missing between the two operands (error 42)\n" + CutWarning(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagnostics.clear();
    ResetRun();
    EchoLines = c.echo;
    EXPECT_EQ(Translate(c.source), kHeader + c.output);
    EXPECT_EQ(diagnostics, ConsoleText(c.diagnostics));
  }
}

TEST_F(LoopTest, EchoShowsTheLineAsRead) {
  EchoLines = true;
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
  EchoLines = true;
  ProgressCount = 0;
  Translate(source);
  EXPECT_EQ(console.find('*'), std::string::npos);
  EXPECT_EQ(ProgressCount, 50);
}

std::vector<std::tuple<long long, int, int>> heardFaults;  // line, column, code

TEST_F(LoopTest, TheFaultListenerHearsEachCountedFaultOnce) {
  heardFaults.clear();
  FaultListener = [](long long line, int column, int code) { heardFaults.emplace_back(line, column, code); };
  Translate("; fine\r\n LD A B\r\n LD A,B\r\n\tRETI\t1\r\n LD A B C\r\n");
  FaultListener = nullptr;
  const std::vector<std::tuple<long long, int, int>> expected = {{2, 9, 42}, {4, 7, 46}, {5, 9, 42}};
  EXPECT_EQ(heardFaults, expected);
  EXPECT_EQ(ErrorCount, 3);
}

std::vector<std::tuple<long long, long long, long long>> heardLines;  // line, first output line, output lines

// The output lines of each source line, told as the loop writes them; the
// header is output line 1 and belongs to no source line.
TEST_F(LoopTest, TheLineListenerPairsEachSourceLineWithItsOutputLines) {
  using Heard = std::vector<std::tuple<long long, long long, long long>>;
  struct Case {
    const char* what;
    std::string source;
    Heard heard;
  } cases[] = {
      {"plain lines", "; a\r\n\tNOP\r\n\r\n", {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}},
      {"a DATA list with a string: a line for each part", "\tNOP\r\nTAB:\tDATA\t1,'OK',2\r\n\tNOP\r\n",
       {{1, 2, 1}, {2, 3, 3}, {3, 6, 1}}},
      {"a faulty line: the line and its marker line", " LD A B\r\n\tNOP\r\n", {{1, 2, 2}, {2, 4, 1}}},
      {"a faulty DATA line: its DATA line, then the rest and the caret as marker lines",
       "\tDATA\t'AB' 3\r\n\tNOP\r\n", {{1, 2, 3}, {2, 5, 1}}},
      {"the last line without a line end", "\tNOP\r\n LD A B", {{1, 2, 1}, {2, 3, 2}}},
  };
  LineListener = [](long long line, long long first, long long count) { heardLines.emplace_back(line, first, count); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heardLines.clear();
    const std::string output = Translate(c.source);
    EXPECT_EQ(heardLines, c.heard);
    // Together the lines told of are the whole output after the header.
    long long lineEnds = 0;
    for (char ch : output) lineEnds += ch == '\n';
    const auto& [line, first, count] = heardLines.back();
    EXPECT_EQ(first + count - 1, lineEnds);
  }
  LineListener = nullptr;
}

}  // namespace
}  // namespace varnoske

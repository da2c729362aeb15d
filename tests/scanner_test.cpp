#include "line/scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "console_text.h"
#include "line/error_report.h"
#include "platform/console.h"

namespace varnoske {
namespace {

// Puts a line into SourceLine as the loop does and starts a fresh error record.
void Load(std::string_view line, int cursor = 1) {
  SourceLine.Assign(line);
  CloseSourceLine();
  Cursor = cursor;
  ErrorPos = 0;
  StopAtBlank = true;
}

std::string Line() {
  std::string_view v = SourceLine.View();
  return std::string(v.substr(0, v.size() - 1));
}

class ScannerTest : public ::testing::Test {
 protected:
  // A report starts on a line of its own: the console starts at a line
  // start, whatever test ran before in the same process.
  void SetUp() override {
    ConsoleCapture = &console;
    ConsoleAtLineStart = true;
  }
  void TearDown() override { ConsoleCapture = nullptr; }
  std::string console;  // what the reports wrote
};

TEST_F(ScannerTest, EmptyLineIsAStatementEnd) {
  Load("");
  SkipBlanks();
  EXPECT_EQ(Cursor, 1);
  EXPECT_TRUE(AtStatementEnd());
}

// SkipBlanks stops on the first character that is no blank, and reads the
// sentinel from a position beyond the line (before it or behind it) without
// moving.
TEST_F(ScannerTest, SkipBlanksStopsOnTheFirstCharacterThatIsNoBlank) {
  const struct {
    const char* line;
    int cursor;
    int stop;
    char current;
  } cases[] = {
      {" \t ab", 1, 4, 'a'}, {"ab  ", 3, 5, kCr}, {"ab", 2, 2, 'b'}, {"ab", 4, 4, kCr}, {"ab", 0, 0, kCr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " from " + std::to_string(c.cursor));
    Load(c.line, c.cursor);
    CurrentChar = 'x';  // what the last statement left
    SkipBlanks();
    EXPECT_EQ(Cursor, c.stop);
    EXPECT_EQ(CurrentChar, c.current);
  }
}

struct IdentCase {
  const char* line;
  const char* ident;
  int start, end;
  char current;
};

TEST_F(ScannerTest, ReadIdent) {
  const std::string forty(40, 'q');
  const IdentCase cases[] = {
      {"loop: nop", "LOOP", 1, 5, ':'},
      {"1ABC", "", 1, 1, '1'},
      {"?X", "", 1, 1, '?'},
      {"r_1?x", "R_1?X", 1, 6, kCr},
      {forty.c_str(), "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", 1, 41, kCr},
      {"abcdefghijklmnopqrstuvwxyz012345 x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1, 33, ' '},
      {"abcdefghijklmnopqrstuvwxyz0123456,x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1, 34, ','},
      {"a", "A", 1, 2, kCr},
  };
  for (const IdentCase& c : cases) {
    SCOPED_TRACE(c.line);
    Load(c.line);
    ReadIdent();
    EXPECT_EQ(Ident.View(), c.ident);
    EXPECT_EQ(IdentStart, c.start);
    EXPECT_EQ(IdentEnd, c.end);
    EXPECT_EQ(Cursor, c.end);
    EXPECT_EQ(CurrentChar, c.current);
  }
  Load("loop:");
  ReadIdent();
  EXPECT_EQ(Line(), "loop:");  // the line keeps its case
}

struct OperandCase {
  const char* text;
  bool stopAtBlank;
  const char* operand;
  int cursor;  // where the scan stopped
};

TEST_F(ScannerTest, ReadOperand) {
  const OperandCase cases[] = {
      {"hl , a", true, "HL", 3},
      {"low x + 1 ; note", false, "LOW X + 1 ", 11},
      {"'a'x", true, "'a'x", 5},
      {"'a'+x", true, "'a'+X", 6},
      // a literal behind a plain character behind another literal keeps its case
      {"'a'+'b'", true, "'a'+'b'", 8},
      {"#'x'+'y'", true, "#'x'+'y'", 9},
      {"'q'-'r' ", false, "'q'-'r' ", 9},
      {"',',x", true, "','", 4},
      {"'", true, "'", 2},
      {"' ' b", true, "' '", 4},
      {"x;y", true, "X", 2},
      {",", true, "", 1},
      {"'a''b'", true, "'a''B'", 7},  // behind a literal's closing quote a quote opens the next one
      {"x'y'z", true, "X'y'z", 6},
      {"'''q", true, "'''q", 5},
      {"''q", true, "''Q", 4},
      {"a'", true, "A'", 3},
      {"abcdefghijklmnopqrstuvwxyz0123456789 z", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 37},
      {"x\ty", false, "X\tY", 4},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.text);
    StopAtBlank = c.stopAtBlank;
    ReadOperand();
    EXPECT_EQ(OperandText.View(), c.operand);
    EXPECT_EQ(Cursor, c.cursor);
    EXPECT_EQ(Line(), c.text);  // the line is not changed
  }
  EXPECT_EQ(ErrorPos, 0);  // ReadOperand reports nothing
}

TEST_F(ScannerTest, SkipRemainderStepsOverLiterals) {
  Load("x ';y");
  SkipRemainder();
  EXPECT_EQ(Cursor, 6);
  EXPECT_EQ(ErrorPos, 0);
  Load("x ;y");
  SkipRemainder();
  EXPECT_EQ(Cursor, 3);
}

TEST_F(ScannerTest, SkipRemainderReportsALoneQuote) {
  Load("END '");
  Cursor = 5;
  SkipRemainder();
  EXPECT_EQ(ErrorPos, 6);  // on the line end, one behind the quote
  EXPECT_EQ(ErrorCode, 2);
  EXPECT_EQ(console, ConsoleText("END '\n     ^ 2\n"));
}

TEST_F(ScannerTest, ExpectComma) {
  Load("a b", 2);
  ExpectComma();
  EXPECT_EQ(ErrorCode, 42);
  EXPECT_EQ(ErrorPos, 3);
  EXPECT_EQ(Cursor, 3);  // left on the character that is not a comma
  Load("a , b", 2);
  ExpectComma();
  EXPECT_EQ(ErrorPos, 0);
  EXPECT_EQ(Cursor, 5);
}

TEST_F(ScannerTest, AcceptCommaSkipsBlanksEitherWay) {
  Load("  ,  x");
  EXPECT_TRUE(AcceptComma());
  EXPECT_EQ(LineChar(Cursor), 'x');
  Load("  x");
  EXPECT_FALSE(AcceptComma());
  EXPECT_EQ(LineChar(Cursor), 'x');
}

TEST_F(ScannerTest, ReplaceMnemonicKeepsCursorOnTheSameCharacter) {
  Load("LD A,B", 4);
  IdentStart = 1;
  ReplaceMnemonic(2, "MOVE");
  EXPECT_EQ(Line(), "MOVE A,B");
  EXPECT_EQ(Cursor, 6);
  EXPECT_EQ(SourceLine[Cursor], 'A');
}

TEST_F(ScannerTest, CheckStatementEnd) {
  Load("  ; note");
  CheckStatementEnd();
  EXPECT_EQ(ErrorPos, 0);
  Load("\t 5");
  CheckStatementEnd();
  EXPECT_EQ(ErrorCode, 46);
  EXPECT_EQ(console, ConsoleText("\t 5\n\t ^ 46\n"));
}

TEST_F(ScannerTest, OnlyTheFirstFaultOfALineIsReported) {
  Load("a b c", 2);
  ExpectComma();
  Cursor = 5;
  CheckStatementEnd();
  EXPECT_EQ(ErrorCode, 42);
  EXPECT_EQ(ErrorPos, 3);
  EXPECT_EQ(console, ConsoleText("a b c\n  ^ 42\n"));
}

TEST_F(ScannerTest, ASpliceNeverPushesTheSentinelOut) {
  Load(std::string(250, 'x') + "@DC");
  ReplaceInLine(251, 3, "{D}+DATA");
  EXPECT_EQ(SourceLine.Length(), 255);
  EXPECT_EQ(SourceLine[255], kCr);
  EXPECT_EQ(Line(), std::string(250, 'x') + "{D}+");
  Load(std::string(254, 'y'), 254);
  IdentStart = 1;
  ReplaceMnemonic(2, "MOVE");
  EXPECT_EQ(SourceLine[255], kCr);
  EXPECT_LE(Cursor, 255);  // never beyond the sentinel
  SkipRemainder();
  EXPECT_EQ(Cursor, 255);
  // An operand whose translation is cut leaves the cursor on the sentinel too.
  Load(std::string(250, 'x') + "@DC", 254);
  SpliceOperand(251, "{D}+DATA");
  EXPECT_EQ(Line(), std::string(250, 'x') + "{D}+");
  EXPECT_EQ(Cursor, 255);
}

// A splice that runs over the sentinel closes the line again behind the new
// text; only a line it makes too long is cut, and only then is it a cut.
TEST_F(ScannerTest, ASpliceOverTheSentinelClosesTheLineAgain) {
  const struct {
    std::string line;
    int pos, count;
    std::string text, after;
    bool cut;
  } cases[] = {
      {"abc", 3, 5, "xy", "abxy", false},
      {"abc", 4, 1, "", "abc", false},
      {std::string(250, 'z'), 251, 1, "wxyz", std::string(250, 'z') + "wxyz", false},
      {std::string(250, 'z'), 251, 1, "vwxyz", std::string(250, 'z') + "vwxy", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 8) + " at " + std::to_string(c.pos));
    Load(c.line);
    TextCut = false;
    ReplaceInLine(c.pos, c.count, c.text);
    EXPECT_EQ(Line(), c.after);
    EXPECT_EQ(SourceLine[SourceLine.Length()], kCr);
    EXPECT_EQ(TextCut, c.cut);
  }
  TextCut = false;
}

TEST_F(ScannerTest, APositionBeyondTheTextReadsAsTheSentinel) {
  Load("ab");
  EXPECT_EQ(LineChar(0), kCr);
  EXPECT_EQ(LineChar(3), kCr);
  EXPECT_EQ(LineChar(LineText::kMax + 1), kCr);
}

}  // namespace
}  // namespace varnoske

#include "expressions/expression.h"

#include <gtest/gtest.h>

#include <string>

namespace varnoske {
namespace {

constexpr char kCr = 13;

// Translates a text and checks what every call leaves behind: at most 255
// characters and, unless the text was empty, the CR just after them.
std::string Translated(std::string_view given) {
  LineText text;
  text.Assign(given);
  TranslateExpression(text);
  EXPECT_LE(text.Length(), LineText::kMax);
  if (!given.empty()) {
    EXPECT_EQ(text[text.Length() + 1], kCr);
  }
  return std::string(text.View());
}

struct ExpressionCase {
  const char* given;
  const char* left;
};

template <std::size_t N>
void ExpectAll(const ExpressionCase (&cases)[N]) {
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(Translated(c.given), c.left);
  }
}

TEST(Expression, TranslatesEveryKindOfToken) {
  const ExpressionCase cases[] = {
      {"", ""},
      // numbers with a radix letter behind the digits
      {"0FFH", "16'FF"},
      {"0ABH", "16'AB"},
      {"1AH", "16'1A"},
      {"0H", "16'0"},
      {"00H", "16'0"},
      {"000H", "16'00"},
      {"0DH", "16'D"},
      {"12DH", "16'12D"},
      {"10BH", "16'10B"},
      {"0B1H", "16'B1"},
      {"12H3", "16'123"},
      // the scan goes on right behind the radix letter, also when a zero went
      {"0ABH0CDH", "16'AB16'CD"},
      {"0FFHAND 0FH", "16'FF.AND. 16'F"},
      {"(0FFH)", "(16'FF)"},
      {"LAB+0FFH", "LAB+16'FF"},
      {"0D", "10'0"},
      {"12D", "10'12"},
      {"09D", "10'09"},
      {"1010B", "2'1010"},
      {"10B+1", "2'10+1"},
      {"1B", "2'1"},
      {"01B", "2'01"},
      {"2B", "2B"},
      {"77Q", "8'77"},
      {"77O", "8'77"},
      {"007Q", "8'007"},
      {"19Q", "19Q"},
      {"1DQ", "1DQ"},
      {"0A2Q", "8'0A2"},
      {"0A9D", "10'0A9"},
      // a D behind a hex letter is a digit, not the decimal suffix
      {"0FDH", "16'FD"},
      {"0ADH", "16'AD"},
      {"0EDH", "16'ED"},
      // a B or D the X suffix follows is a digit, not a suffix
      {"1BX", "16'1B"},
      {"1DX", "16'1D"},
      // each edge of the radix class (1/2, 7/8, 9/A), with B, D and H behind
      {"1D", "10'1"},
      {"2D", "10'2"},
      {"1H", "16'1"},
      {"2H", "16'2"},
      {"7B", "7B"},
      {"8B", "8B"},
      {"7D", "10'7"},
      {"8D", "10'8"},
      {"7Q", "8'7"},
      {"8Q", "8Q"},
      {"7H", "16'7"},
      {"8H", "16'8"},
      {"9B", "9B"},
      {"9D", "10'9"},
      {"9H", "16'9"},
      {"1AB", "1AB"},
      {"1AD", "1AD"},  // the A makes it hex: the D is a digit, no suffix
      {"0AD", "0AD"},
      {"19AD", "19AD"},
      {"0AH", "16'A"},
      {"19", "19"},
      {"3G", "3G"},
      {"0ffH", "0ffH"},
      {"12d", "12d"},
      // numbers with a radix letter and a quote in front
      {"H'FF", "16'FF"},
      {"X'1F", "16'1F"},
      {"H'0F", "16'0F"},
      {"H'fF", "16'fF"},
      {"D'99", "10'99"},
      {"D'9A", "10'9A"},
      {"Q'17", "8'17"},
      {"O'17", "8'17"},
      {"Q'19", "8'19"},
      {"B'101", "2'101"},
      {"B'102", "2'102"},
      // character literals
      {"'A'", "\"A\""},
      {"'A'+1", "\"A\"+1"},
      {"'\"'", "\"\"\"\""},
      {"'''", "\"'\""},
      // word operators
      {"HIGH X", "( X) .SR. 8"},
      {"HIGH(X)", "((X)) .SR. 8"},
      {"HIGH X+1", "( X+1) .SR. 8"},
      {"HIGH", "() .SR. 8"},
      {"HIGH HIGH X", "( ( X) .SR. 8) .SR. 8"},
      {"LOW X", "( X) .AND. 16'FF"},
      {"LOW 0FFH", "( 16'FF) .AND. 16'FF"},
      {"LOW(X)", "((X)) .AND. 16'FF"},
      {"A SHL 2", "A .SL. 2"},
      {"A SHR 2", "A .SR. 2"},
      {"X MOD 3", "X .MOD. 3"},
      {"NOT X", ".NOT. X"},
      {"NOT(X)", ".NOT.(X)"},
      {"A AND B", "A .AND. B"},
      {"A XOR B", "A .XOR. B"},
      {"A OR B", "A .OR. B"},
      {"(A)OR(B)", "(A).OR.(B)"},
      {"A OR", "A .OR."},
      {"ANd", ".ANd."},
      {"and", "and"},
      {"ORG", "ORG"},
      {"HIGHX", "HIGHX"},
      {"LAB2D", "LAB2D"},
      // location counter
      {"*", "APC"},
      {"*+2", "APC+2"},
      {"* 2", "APC 2"},
      {"*-1", "APC-1"},
      {"(*)", "(APC)"},
      {"*2", "*2"},
      {"X*2", "X*2"},
      {"A*B", "A*B"},
  };
  ExpectAll(cases);
}

TEST(Expression, OneLetterNamesStayWhole) {
  // clang-format off
  const ExpressionCase cases[] = {
      {"L2D", "L2D"},
      {"R1B", "R1B"},
      {"A1H", "A1H"},
      {"X_1+Q?0FH", "X_1+Q?0FH"},
      {"A1H+0FH", "A1H+16'F"},
  };
  // clang-format on
  ExpectAll(cases);
}

TEST(Expression, HighAndLowNestAsWritten) {
  const ExpressionCase cases[] = {
      {"LOW HIGH X", "( ( X) .SR. 8) .AND. 16'FF"},
      {"HIGH LOW X", "( ( X) .AND. 16'FF) .SR. 8"},
      {"LOW 0FFH+HIGH X", "( 16'FF+( X) .SR. 8) .AND. 16'FF"},
      {"HIGH 'A+LOW X", "( \"A\"+( X) .AND. 16'FF) .SR. 8"},
  };
  ExpectAll(cases);
}

TEST(Expression, AsteriskAfterAnOperandMultiplies) {
  // clang-format off
  const ExpressionCase cases[] = {
      {"LAB* 2", "LAB* 2"},
      {"A*(B)", "A*(B)"},
      {"(A)*(B)", "(A)*(B)"},
      {"'A'* 2", "\"A\"* 2"},
      {"H'FF *-1", "16'FF *-1"},
      {"1,*", "1,APC"},
      {"* * 2", "APC * 2"},
  };
  // clang-format on
  ExpectAll(cases);
}

TEST(Expression, UnclosedLiteralGetsItsClosingQuote) {
  // clang-format off
  const ExpressionCase cases[] = {
      {"'A+1", "\"A\"+1"},
      {"'A", "\"A\""},
      {"'", "\""},
      {"'\"", "\"\"\"\""},
      {"H'FF'", "16'FF\""},
      {"H'FF'+1", "16'FF\"+\"1"},
      {"(H'10')", "(16'10\")\""},
  };
  // clang-format on
  ExpectAll(cases);
}

// Up to the last place nothing is cut; one more, and TextCut says so.
TEST(Expression, LocationCounterAtTheLengthLimit) {
  const std::string commas252(252, ',');
  const std::string commas253(253, ',');
  TextCut = false;
  EXPECT_EQ(Translated(commas252 + "*"), commas252 + "APC");
  EXPECT_FALSE(TextCut);
  EXPECT_EQ(Translated(commas253 + "*"), commas253 + "AP");
  EXPECT_TRUE(TextCut);
}

std::string Repeat(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// A text of 255 characters made of one pattern over and over.
std::string FullText(std::string_view pattern) {
  std::string text;
  while (text.size() < std::size_t(LineText::kMax)) text += pattern;
  text.resize(std::size_t(LineText::kMax));
  return text;
}

// Every token grows, so the end of the text is cut; the nested closing texts
// of HIGH lose the outermost first.
TEST(Expression, GrowingTextsAreCutAtTheLimit) {
  const ExpressionCase cases[] = {
      {"*,", "APC,"},
      {"'A+", "\"A\"+"},
      {"H'F", "16'F"},
  };
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE(c.given);
    TextCut = false;
    EXPECT_EQ(Translated(FullText(c.given)), FullText(c.left));
    EXPECT_TRUE(TextCut);
  }
  // the last number is cut behind its prefix, then loses its leading zero:
  // shorter than the limit in the end, and still cut
  TextCut = false;
  EXPECT_EQ(Translated(FullText("0FH,")), Repeat("16'F,", 50) + "16'F");
  EXPECT_TRUE(TextCut);
  TextCut = false;
  EXPECT_EQ(Translated(FullText("HIGH X,")), Repeat("( X,", 36) + "HIG" + Repeat(") .SR. 8", 13) + ") SH");
  EXPECT_TRUE(TextCut);
}

// A dotted operator at the very end of a full text: its first point pushes
// the word's last letter out, and the place for its second point then lies
// beyond the text, where nothing is inserted.
TEST(Expression, AnOperatorPushedPastTheEndGetsNoSecondPoint) {
  const std::string numbers = Repeat("1H+", 50);  // each 16'1, two longer: 250 characters
  TextCut = false;
  EXPECT_EQ(Translated(numbers + "A MOD"), Repeat("16'1+", 50) + "A .MO");
  EXPECT_TRUE(TextCut);
}

}  // namespace
}  // namespace varnoske

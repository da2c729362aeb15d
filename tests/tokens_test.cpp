// The tokens the translation tells as it reads a line (TokenListener), which
// the browser page colours: which they are, line by line, and over every
// source the repository holds that they stand where the line holds them,
// read alone as in a run, and that telling them changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "driver/memory_run.h"
#include "expressions/expression.h"
#include "line/run_state.h"

namespace varnoske {
namespace {

std::string NameOf(TokenKind kind) {
  for (const TokenKindRow& row : kTokenKinds)
    if (row.kind == kind) return std::string(row.name);
  return "?";
}

struct Token {
  int column;  // from 1
  int length;
  TokenKind kind;
  bool operator==(const Token&) const = default;
};

// As a failing check shows a token: KIND@COLUMN+LENGTH.
void PrintTo(const Token& token, std::ostream* out) {
  *out << NameOf(token.kind) << "@" << token.column << "+" << token.length;
}

std::vector<Token> heard;  // the tokens told so far

void Hear(int column, int length, TokenKind kind) { heard.push_back({column, length, kind}); }

std::vector<Token> TokensOf(std::string_view line) {
  heard.clear();
  ReadLineTokens(line, Hear);
  return heard;
}

// The tokens of a line as "KIND TEXT", TEXT as the line holds it.
std::vector<std::string> Described(std::string_view line, const std::vector<Token>& tokens) {
  std::vector<std::string> described;
  for (const Token& token : tokens) {
    std::string text = token.column >= 1 && std::size_t(token.column - 1 + token.length) <= line.size()
                           ? std::string(line.substr(std::size_t(token.column - 1), std::size_t(token.length)))
                           : "(beyond the line)";
    described.push_back(NameOf(token.kind) + " " + text);
  }
  return described;
}

struct LineCase {
  const char* line;
  std::vector<std::string> tokens;
};

TEST(Tokens, EachLineTellsWhatItsTranslationReads) {
  const LineCase cases[] = {
      {"PORT\tEQU\t0EH", {"label PORT", "directive EQU", "number 0EH"}},
      {"count equ 5 ; five", {"label count", "directive equ", "number 5", "comment ; five"}},
      {"START:\tLD\tA,#'A'", {"label START:", "mnemonic LD", "operand A", "operand #", "literal 'A'"}},
      {"\tDATA\t1,HIGH(*+2)", {"directive DATA", "number 1", "operator HIGH", "counter *", "number 2"}},
      {"\tOUT\tA,%PORT", {"mnemonic OUT", "operand A", "operand %"}},
      {"\tLDL\tA,@DC", {"mnemonic LDL", "operand A", "operand @DC"}},
      {"\tSET\t@HL , 2 ; x", {"mnemonic SET", "operand @HL", "number 2", "comment ; x"}},
      {"\tBASE\tHEX", {"directive BASE", "operand HEX"}},
      {"\tBASE\tFOO", {"directive BASE"}},
      {"; a comment line", {"comment ; a comment line"}},
      {"", {}},
      {"\tNOP\t; idle", {"mnemonic NOP", "comment ; idle"}},
      // a radix letter with a quote and no digit of its base: a name, then a literal
      {"\tLD\tA,#Z'12", {"mnemonic LD", "operand A", "operand #", "literal '1", "number 2"}},
      {"\tLD\tA,#Q'9", {"mnemonic LD", "operand A", "operand #", "literal '9"}},
      {"X\tEQU\tH'G1", {"label X", "directive EQU", "literal 'G", "number 1"}},
      {"X\tEQU\tH'FF+B'101", {"label X", "directive EQU", "number H'FF", "number B'101"}},
      // a number ends at its radix letter; what follows is a token of its own
      {"X\tEQU\t0FFHAND 0FH", {"label X", "directive EQU", "number 0FFH", "operator AND", "number 0FH"}},
      {"\tORG\t0FFHAND 0FH", {"directive ORG", "number 0FFH", "operator AND"}},
      {"\tDATA\t0ABH0CDH", {"directive DATA", "number 0ABH", "number 0CDH"}},
      {"X\tEQU\t12H3", {"label X", "directive EQU", "number 12H", "number 3"}},
      {"X\tEQU\t0A2Q+3G", {"label X", "directive EQU", "number 0A2Q", "number 3"}},
      {"X\tEQU\tA*B+X MOD *", {"label X", "directive EQU", "operator *", "operator MOD", "counter *"}},
      {"X\tEQU\tLOW HIGH Y", {"label X", "directive EQU", "operator LOW", "operator HIGH"}},
      {"X\tEQU\t'A+1", {"label X", "directive EQU", "literal 'A", "number 1"}},
      // a DATA list: its text strings and the items around them
      {"MSG:\tDATA\t1,'a;b', 2 ; two",
       {"label MSG:", "directive DATA", "number 1", "literal 'a;b'", "number 2", "comment ; two"}},
      {"\tDATA\t'ab','cd' ; c", {"directive DATA", "literal 'ab'", "literal 'cd'", "comment ; c"}},
      {"\tDATA\t'abc", {"directive DATA", "literal 'abc"}},
      {"\tEND\tSTART 'x';y", {"directive END", "literal 'x'", "comment ;y"}},
      {"\tCSEG\t;code", {"directive CSEG", "comment ;code"}},
      // what is not read is not told: the operand of TESTP, the rest after a fault
      {"\tTESTP\tCF", {"mnemonic TESTP"}},
      {"LOOP LD A,1 ; x", {}},
      {"X: EQU 5", {"label X:"}},
      {"\tLD\tA B ; c", {"mnemonic LD", "operand A", "comment ; c"}},
      {"\tLD\tA,#1 + 2 ; c", {"mnemonic LD", "operand A", "operand #", "number 1"}},
      {"\tcallss\tL2D", {"mnemonic callss"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Described(c.line, TokensOf(c.line)), c.tokens);
  }
}

TEST(Tokens, OnlyTheFirst254CharactersOfALineAreRead) {
  const std::string line = "\tNOP\t;" + std::string(300, 'c');
  EXPECT_EQ(TokensOf(line), (std::vector<Token>{{2, 3, TokenKind::kMnemonic}, {6, 249, TokenKind::kComment}}));
}

// Each 1H becomes 16'1, and the location counter at the last two places
// of the translated text finds room for APC's A and P, or its A alone.
TEST(Tokens, ATokenCutAtTheLimitIsToldAsTheLineHoldsIt) {
  for (const int room : {2, 1}) {
    SCOPED_TRACE(room);
    std::string numbers;
    for (int i = 0; i < 50; ++i) numbers += "1H+";
    const std::string line = "X EQU " + numbers + std::string(std::size_t(5 - room), '+') + "*+1";
    const std::vector<Token> tokens = TokensOf(line);
    ASSERT_EQ(tokens.size(), 2u + 50u + 1u);
    EXPECT_EQ(tokens.back(), (Token{int(line.size()) - 2, 1, TokenKind::kCounter}));
    EXPECT_EQ(tokens[51], (Token{7 + 3 * 49, 2, TokenKind::kNumber}));
  }
}

TEST(Tokens, AnExpressionStandingInNoLineTellsNothing) {
  heard.clear();
  TokenListener = Hear;
  LineText text;
  text.Assign("0FFH+'A'");
  TranslateExpression(text);
  TokenListener = nullptr;
  EXPECT_TRUE(heard.empty());
}

// --- Every source the repository holds --------------------------------------

// The lines of a source as the program reads them: each ends at CR LF, a CR
// alone or an LF alone; a Ctrl-Z ends the input.
std::vector<std::string> LinesOf(const std::string& source) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  for (; i < source.size() && source[i] != '\x1a'; ++i) {
    const char c = source[i];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The fuzzers' corpus of sources and the examples; none where the
// repository cannot be seen (a test run elsewhere, as under Wine).
std::vector<std::string> Sources() {
  namespace fs = std::filesystem;
  std::vector<std::string> sources;
  for (const char* dir : {"/fuzz/corpus/translate_source", "/examples"}) {
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(VARNOSKE_SOURCE_DIR + std::string(dir), missing)) {
      std::ifstream in(entry.path(), std::ios::binary);
      sources.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return sources;
}

// The tokens a whole run tells, line by line.
std::vector<std::vector<Token>> toldInRun;

void HearInRun(int column, int length, TokenKind kind) {
  if (toldInRun.size() < std::size_t(LineCount)) toldInRun.resize(std::size_t(LineCount));
  toldInRun[std::size_t(LineCount - 1)].push_back({column, length, kind});
}

// Whether the text of a token has the form of its kind; the kinds that
// name a word of a vocabulary are held to the vocabularies elsewhere.
bool FitsItsKind(TokenKind kind, std::string_view text) {
  const char first = text.front();
  switch (kind) {
    case TokenKind::kNumber: return (first >= '0' && first <= '9') || (text.size() >= 3 && text[1] == '\'');
    case TokenKind::kLiteral: return first == '\'' && text.size() >= 2;
    case TokenKind::kCounter: return text == "*";
    case TokenKind::kComment: return first == ';';
    case TokenKind::kOperator: return text == "*" || (text.size() >= 2 && text.size() <= 4);
    case TokenKind::kLabel: return IsIdentStart(first) && (text.back() == ':' || IsIdentChar(text.back()));
    default: return IsIdentStart(first) || first == '#' || first == '%' || first == '@';
  }
}

// The output lines a run gave for source line i (from 0), joined.
std::string OutputOf(const MemoryRun& run, std::size_t i) {
  std::size_t at = 0;
  for (long long n = 1; n < run.lines[i].first; ++n) at = run.output.find("\r\n", at) + 2;
  std::size_t end = at;
  for (long long n = 0; n < run.lines[i].count; ++n) end = run.output.find("\r\n", end) + 2;
  return run.output.substr(at, end - at);
}

// What the output of its line must hold of a token that an expression
// translates: the token, upper-cased as an operand is read, translated
// alone (of HIGH and LOW, what stands behind their operand; a sign that
// multiplies stays), or for a label the label itself. Empty for the other
// kinds.
std::string FormOf(TokenKind kind, std::string_view text) {
  if (kind == TokenKind::kLabel || text == "*") return kind == TokenKind::kCounter ? "APC" : std::string(text);
  if (kind != TokenKind::kNumber && kind != TokenKind::kOperator) return "";
  LineText alone;
  alone.Assign(text);
  for (int i = 1; i <= alone.Length(); ++i)
    if (alone[i] == '\'')
      ++i;  // the character behind a quote keeps its case
    else
      alone[i] = UpCase(alone[i]);
  TranslateExpression(alone);
  const std::string form(alone.View());
  return form.starts_with("()") ? form.substr(1) : form;
}

bool CutInRun(const MemoryRun& run, long long line) {
  for (const MemoryRun::Warning& warning : run.warnings)
    if (warning.line == line && warning.kind == WarningKind::kCutLine) return true;
  return false;
}

TEST(Tokens, EveryLineOfEverySourceIsToldAsItsRunReadsIt) {
  const std::vector<std::string> sources = Sources();
  if (sources.empty()) GTEST_SKIP() << "the repository's sources cannot be seen from here";
  MemoryRun quiet, told;
  std::size_t tokens = 0;
  for (const std::string& source : sources) {
    TranslateInMemory(source, "memory", false, quiet);
    toldInRun.clear();
    TokenListener = HearInRun;
    TranslateInMemory(source, "memory", false, told);
    TokenListener = nullptr;
    // Telling the tokens changes nothing the run gives.
    ASSERT_EQ(told.output, quiet.output);
    ASSERT_EQ(told.console, quiet.console);
    ASSERT_EQ(told.diagnostics, quiet.diagnostics);
    const std::vector<std::string> lines = LinesOf(source);
    ASSERT_EQ(std::size_t(quiet.lineCount), lines.size());
    toldInRun.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      const std::string_view read = std::string_view(lines[i]).substr(0, 254);
      // The line read alone is told as the run told it.
      const std::vector<Token> alone = TokensOf(lines[i]);
      EXPECT_EQ(alone, toldInRun[i]);
      // From left to right, apart, inside the line as read, each in the form of its kind.
      int after = 1;
      for (const Token& token : alone) {
        ASSERT_GE(token.column, after);
        ASSERT_GE(token.length, 1);
        ASSERT_LE(std::size_t(token.column - 1 + token.length), read.size());
        const std::string_view text = read.substr(std::size_t(token.column - 1), std::size_t(token.length));
        EXPECT_TRUE(FitsItsKind(token.kind, text)) << NameOf(token.kind) << " " << text;
        const std::string form = FormOf(token.kind, text);
        if (!CutInRun(quiet, (long long)i + 1)) {
          EXPECT_NE(OutputOf(quiet, i).find(form), std::string::npos) << NameOf(token.kind) << " " << text;
        }
        after = token.column + token.length;
        ++tokens;
      }
    }
  }
  EXPECT_GT(tokens, 1000u);
}

}  // namespace
}  // namespace varnoske

#include "line/scanner.h"

#include "line/error_report.h"

namespace varnoske {

char CurrentChar = 0;
ShortString<32> Ident;
int IdentStart = 1;
int IdentEnd = 1;
LineText OperandText;
int OperandColumn = 1;
LineText FirstOperand;
LineText SecondOperand;
bool StopAtBlank = true;

namespace {

// What ScanOperand does at a character.
enum OperandStep : unsigned char {
  kPass,     // part of the operand
  kStop,     // ends the operand: comma, semicolon, the sentinel; a blank or TAB while StopAtBlank is set
  kLiteral,  // a quote: a character literal follows
};

// One table lookup per character instead of a chain of compares: what
// ScanOperand does at every byte value, by StopAtBlank.
struct OperandSteps {
  OperandStep of[2][256];
};

constexpr OperandSteps MakeOperandSteps() {
  OperandSteps steps{};
  for (int i = 0; i < 256; ++i) {
    const char c = char(i);
    for (int stopAtBlank = 0; stopAtBlank <= 1; ++stopAtBlank) {
      steps.of[stopAtBlank][i] = (c == ',' || c == ';' || c == kCr)     ? kStop
                                 : (IsBlankChar(c) && stopAtBlank == 1) ? kStop
                                 : c == kQuote                          ? kLiteral
                                                                        : kPass;
    }
  }
  return steps;
}

constexpr OperandSteps kOperandSteps = MakeOperandSteps();

// Steps over the character of a literal whose quote Accept has just passed,
// and over its optional closing quote. False when the quote stands last.
bool PassLiteral() {
  if (LineChar(Cursor) == kCr) return false;
  ++Cursor;
  Accept(kQuote);
  return true;
}

}  // namespace

void ReadIdent() {
  const int start = Cursor;
  int n = 0;  // characters of the identifier
  if (IsIdentStart(LineChar(start))) {
    // Read and copied into Ident in one pass; the sentinel is no identifier
    // character: the scan stops there at the latest.
    const char* from = SourceLine.chars + start;
    char* to = Ident.chars + 1;
    char c = from[0];
    do {
      to[n] = UpCaseFast(c);
      c = from[++n];
    } while (n < Ident.kMax && IsIdentCharFast(c));
    while (IsIdentCharFast(c)) c = from[++n];  // characters beyond the 32nd are stepped over
  }
  const int pos = start + n;
  Ident.len = n < Ident.kMax ? n : Ident.kMax;
  CurrentChar = LineChar(pos);  // no letter, so upper case already
  Cursor = pos;
  IdentStart = start;
  IdentEnd = pos;
}

void SkipRemainder() {
  while (!AtStatementEnd()) {
    if (Accept(kQuote)) {
      const int literal = Cursor - 1;  // on its quote
      if (!PassLiteral()) {
        ReportError(kQuoteAtLineEnd);
        return;
      }
      TellToken(literal, Cursor, TokenKind::kLiteral);
    } else {
      ++Cursor;
    }
  }
}

namespace {

// Advances Cursor to the end of the operand and, in the same pass, copies it
// into OperandText with the case rule of ReadOperand. Every character read
// is copied, so the n-th character of the operand lands in the n-th place of
// OperandText and one index serves both. Runs of plain characters, nearly
// all of an operand, go through the tight inner loop; a literal takes the
// general steps.
void ScanOperand() {
  int start = Cursor;
  OperandColumn = SourceColumn(start);
  if (unsigned(start) - 1u >= unsigned(SourceLine.len)) {  // beyond the line: an empty operand
    OperandText.len = 0;
    CurrentChar = kCr;
    return;
  }
  const char* in = SourceLine.chars + start;
  char* out = OperandText.chars + 1;
  const OperandStep* steps = kOperandSteps.of[StopAtBlank ? 1 : 0];
  int n = 0;          // characters read and copied
  bool asIs = false;  // the character after a quote keeps its case
  auto copy = [&](char k) {
    out[n] = asIs ? k : UpCase(k);
    asIs = !asIs && k == kQuote;
    ++n;
  };
  // The sentinel stops the scan: no step passes over it.
  for (;;) {
    char c = in[n];
    OperandStep step = steps[static_cast<unsigned char>(c)];
    if (asIs && step == kPass) {  // the character behind a literal's quote
      out[n++] = c;
      asIs = false;
      c = in[n];
      step = steps[static_cast<unsigned char>(c)];
    }
    while (step == kPass) {
      out[n++] = UpCaseFast(c);
      c = in[n];
      step = steps[static_cast<unsigned char>(c)];
    }
    if (step == kStop) break;
    // the quote, the literal's character and its closing quote
    copy(c);
    if (LineChar(start + n) == kCr) break;  // a quote right before the line end ends the operand
    copy(in[n]);
    if (LineChar(start + n) == kQuote) copy(kQuote);
  }
  OperandText.len = n;
  Cursor = start + n;
  CurrentChar = LineChar(start + n);
}

}  // namespace

void ReadOperand() { ScanOperand(); }

bool AcceptComma() {
  SkipBlanks();
  bool found = Accept(',');
  SkipBlanks();
  return found;
}

void ExpectComma() {
  SkipBlanks();
  if (AtComma()) {
    ++Cursor;
    SkipBlanks();
  } else {
    ReportError(kMissingComma);
  }
}

void ReplaceMnemonic(int count, std::string_view text) {
  ReplaceInLine(IdentStart, count, text);
  Cursor = Cursor - count + int(text.size());
  if (Cursor > SourceLine.Length()) Cursor = SourceLine.Length();
}

void CheckStatementEnd() {
  SkipBlanks();
  if (AtStatementEnd())
    TellComment();
  else
    ReportError(kLeftOver);
}

void SpliceOperand(int start, std::string_view text) {
  ReplaceInLine(start, Cursor - start, text);
  Cursor = start + int(text.size());
  if (Cursor > SourceLine.Length()) Cursor = SourceLine.Length();
}

}  // namespace varnoske

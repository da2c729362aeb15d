#include "engine/scanner.h"

#include "engine/loop.h"

namespace varnoske {

LineText SourceLine;
int Cursor = 1;
char CurrentChar = 0;
ShortString<32> Ident;
int IdentStart = 1;
int IdentEnd = 1;
LineText OperandText;
LineText FirstOperand;
LineText SecondOperand;
bool StopAtBlank = true;

namespace {

constexpr bool IsIdentStart(char c) { return UpCase(c) >= 'A' && UpCase(c) <= 'Z'; }
constexpr bool IsIdentCharOf(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '?' || c == '_'; }

// What ScanOperand does at a character.
enum OperandStep : unsigned char {
  kPass,     // part of the operand
  kStop,     // ends the operand: comma, semicolon, the sentinel; a blank or TAB while StopAtBlank is set
  kLiteral,  // a quote: a character literal follows
};

// One table lookup per character instead of a chain of compares.
struct CharClasses {
  bool ident[256];             // IsIdentCharOf, for every byte value
  OperandStep operand[2][256]; // what ScanOperand does at the byte, by StopAtBlank
  char upper[256];             // UpCase of every byte value
};

constexpr CharClasses MakeCharClasses() {
  CharClasses classes{};
  for (int i = 0; i < 256; ++i) {
    const char c = char(i);
    classes.ident[i] = IsIdentCharOf(c);
    for (int stopAtBlank = 0; stopAtBlank <= 1; ++stopAtBlank) {
      classes.operand[stopAtBlank][i] = (c == ',' || c == ';' || c == kCr)     ? kStop
                                        : (IsBlankChar(c) && stopAtBlank == 1) ? kStop
                                        : c == kQuote                          ? kLiteral
                                                                               : kPass;
    }
    classes.upper[i] = UpCase(c);
  }
  return classes;
}

constexpr CharClasses kCharClasses = MakeCharClasses();

bool IsIdentChar(char c) { return kCharClasses.ident[static_cast<unsigned char>(c)]; }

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
  const int length = SourceLine.Length();
  int pos = start;
  if (IsIdentStart(LineChar(pos))) {
    do ++pos;
    while (pos <= length && IsIdentChar(SourceLine.chars[pos]));
  }
  // Only now is Ident filled: its characters beyond the 32nd are stepped over.
  const int kept = pos - start < Ident.kMax ? pos - start : Ident.kMax;
  for (int i = 1; i <= kept; ++i) Ident.chars[i] = kCharClasses.upper[static_cast<unsigned char>(SourceLine.chars[start + i - 1])];
  Ident.len = kept;
  CurrentChar = LineChar(pos);  // no letter, so upper case already
  Cursor = pos;
  IdentStart = start;
  IdentEnd = pos;
}

void SkipRemainder() {
  while (!AtStatementEnd()) {
    if (Accept(kQuote)) {
      if (!PassLiteral()) {
        ReportError(2);
        return;
      }
    } else {
      ++Cursor;
    }
  }
}

void ScanOperand() {
  const char* line = SourceLine.chars;
  const int length = SourceLine.Length();
  const OperandStep* steps = kCharClasses.operand[StopAtBlank ? 1 : 0];
  char* text = OperandText.chars;
  int kept = 0;       // characters copied into OperandText
  bool asIs = false;  // the character after a quote keeps its case
  int pos = Cursor;
  for (;;) {
    const char c = pos <= length ? line[pos] : kCr;
    const OperandStep step = steps[static_cast<unsigned char>(c)];
    if (step == kPass) {  // no quote, so the next character is upper-cased again
      text[++kept] = asIs ? c : kCharClasses.upper[static_cast<unsigned char>(c)];
      asIs = false;
      ++pos;
    } else if (step == kLiteral) {  // the quote, the literal's character and its closing quote
      auto copy = [&](char k) {
        text[++kept] = asIs ? k : UpCase(k);
        asIs = !asIs && k == kQuote;
      };
      copy(c);
      ++pos;
      if (LineChar(pos) == kCr) break;  // a quote right before the line end ends the operand
      copy(line[pos]);
      ++pos;
      if (LineChar(pos) == kQuote) {
        copy(kQuote);
        ++pos;
      }
    } else {
      break;
    }
  }
  OperandText.len = kept;
  Cursor = pos;
  CurrentChar = LineChar(pos);
}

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
    ReportError(42);
  }
}

void ReplaceMnemonic(int count, std::string_view text) {
  ReplaceInLine(IdentStart, count, text);
  Cursor = Cursor - count + int(text.size());
  if (Cursor > SourceLine.Length()) Cursor = SourceLine.Length();
}

void CheckStatementEnd() {
  SkipBlanks();
  if (!AtStatementEnd()) ReportError(46);
}

void ReplaceInLine(int pos, int count, std::string_view text) {
  SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] != kCr) {
    SourceLine.Truncate(kLongestLine);
    SourceLine.Append(kCr);
  }
}

void SpliceOperand(int start, std::string_view text) {
  ReplaceInLine(start, Cursor - start, text);
  Cursor = start + int(text.size());
  if (Cursor > SourceLine.Length()) Cursor = SourceLine.Length();
}

void CloseSourceLine() {
  SourceLine.Truncate(kLongestLine);
  SourceLine.Append(kCr);
}

}  // namespace varnoske

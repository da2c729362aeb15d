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

constexpr int kLongestText = LineText::kMax - 1;  // room for the text in front of the sentinel

bool IsIdentStart(char c) { return UpCase(c) >= 'A' && UpCase(c) <= 'Z'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '?' || c == '_'; }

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
  int pos = start;
  char c = UpCase(LineChar(pos));
  if (IsIdentStart(c)) {
    do c = UpCase(LineChar(++pos));
    while (IsIdentChar(c));
  }
  // Only now is Ident filled: its characters beyond the 32nd are stepped over.
  const int length = pos - start < Ident.kMax ? pos - start : Ident.kMax;
  for (int i = 1; i <= length; ++i) Ident.chars[i] = UpCase(SourceLine.chars[start + i - 1]);
  Ident.len = length;
  CurrentChar = c;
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
  for (;;) {
    char c = LineChar(Cursor);
    if (c == ',' || c == ';' || c == kCr) break;
    if (c == kQuote) {
      ++Cursor;
      if (!PassLiteral()) break;
    } else if (StopAtBlank && IsBlankChar(c)) {
      break;
    } else {
      ++Cursor;
    }
  }
  CurrentChar = LineChar(Cursor);
}

void ReadOperand() {
  int start = Cursor;
  ScanOperand();
  int length = Cursor - start;
  OperandText.len = length;
  for (int i = 1; i <= length; ++i) {
    char c = SourceLine[start + i - 1];
    OperandText[i] = UpCase(c);
    if (c == kQuote && i < length) {  // the quote and the literal's character keep their case
      ++i;
      OperandText[i] = SourceLine[start + i - 1];
    }
  }
}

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

namespace {

// True when the count characters of SourceLine from pos on are text already.
bool LineHolds(int pos, int count, std::string_view text) {
  if (std::size_t(count) != text.size() || pos < 1 || pos - 1 + count > SourceLine.Length()) return false;
  const char* held = SourceLine.chars + pos;
  for (int i = 0; i < count; ++i)  // short texts: a plain loop beats a library call
    if (held[i] != text[std::size_t(i)]) return false;
  return true;
}

}  // namespace

void ReplaceInLine(int pos, int count, std::string_view text) {
  if (LineHolds(pos, count, text)) return;  // an operand that comes out as it went in
  SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] != kCr) {
    SourceLine.Truncate(kLongestText);
    SourceLine.Append(kCr);
  }
}

void SpliceOperand(int start, std::string_view text) {
  ReplaceInLine(start, Cursor - start, text);
  Cursor = start + int(text.size());
  if (Cursor > SourceLine.Length()) Cursor = SourceLine.Length();
}

void CloseSourceLine() {
  SourceLine.Truncate(kLongestText);
  SourceLine.Append(kCr);
}

}  // namespace varnoske

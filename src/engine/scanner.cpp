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

char LineChar(int pos) { return (pos >= 1 && pos <= SourceLine.Length()) ? SourceLine[pos] : kCr; }

bool IsBlank() {
  CurrentChar = LineChar(Cursor);
  return CurrentChar == ' ' || CurrentChar == kTab;
}

bool AtStatementEnd() {
  CurrentChar = LineChar(Cursor);
  return CurrentChar == ';' || CurrentChar == kCr;
}

bool AtComma() { return LineChar(Cursor) == ','; }

void SkipBlanks() {
  while (IsBlank()) ++Cursor;
}

void ReadIdent() {
  Ident.Clear();
  IdentStart = Cursor;
  CurrentChar = UpCase(LineChar(Cursor));
  if (IsIdentStart(CurrentChar)) {
    do {
      if (Ident.Length() < Ident.kMax) Ident.Append(CurrentChar);
      ++Cursor;
      CurrentChar = UpCase(LineChar(Cursor));
    } while (IsIdentChar(CurrentChar));
  }
  IdentEnd = Cursor;
}

bool Accept(char c) {
  if (LineChar(Cursor) != c) return false;
  ++Cursor;
  return true;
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
  while (!AtComma() && !AtStatementEnd()) {
    if (Accept(kQuote)) {
      if (!PassLiteral()) return;
    } else if (StopAtBlank && IsBlank()) {
      return;
    } else {
      ++Cursor;
    }
  }
}

void ReadOperand() {
  int start = Cursor;
  ScanOperand();
  OperandText.Assign(SourceLine.View().substr(std::size_t(start - 1), std::size_t(Cursor - start)));
  int i = 1;
  while (i <= OperandText.Length()) {
    if (OperandText[i] == kQuote) {
      i += 2;  // the quote and the literal's character keep their case
    } else {
      OperandText[i] = UpCase(OperandText[i]);
      ++i;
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

void ReplaceInLine(int pos, int count, std::string_view text) {
  SourceLine.Delete(pos, count);
  SourceLine.Insert(pos, text);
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

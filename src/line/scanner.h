// The scanner: the small routines that read a statement in SourceLine and
// edit it in place, and the state they leave behind (the identifier and the
// operand last read).
#pragma once

#include <string_view>

#include "characters.h"
#include "line/source_line.h"
#include "short_string.h"

namespace varnoske {

extern char CurrentChar;             // character last looked at by SkipBlanks, AtStatementEnd or ReadIdent
extern ShortString<32> Ident;        // identifier last read by ReadIdent, upper case, first 32 characters
extern int IdentStart;               // Cursor where ReadIdent started
extern int IdentEnd;                 // Cursor where ReadIdent stopped: just behind the identifier
extern LineText OperandText;         // operand last read by ReadOperand, upper-cased outside literals
extern LineText FirstOperand;        // first operand of a two-operand statement
extern LineText SecondOperand;       // second operand of a two-operand statement
extern bool StopAtBlank;             // an operand also ends at a blank or TAB while set

// The small tests and steps every statement goes through many times stay
// here, so that they cost no call.

inline bool AtStatementEnd() {
  CurrentChar = LineChar(Cursor);
  return CurrentChar == ';' || CurrentChar == kCr;
}

inline bool AtComma() { return LineChar(Cursor) == ','; }

inline void SkipBlanks() {
  int pos = Cursor;
  if (unsigned(pos) - 1u >= unsigned(SourceLine.len)) {  // beyond the line: nothing to skip
    CurrentChar = kCr;
    return;
  }
  // The sentinel is no blank: the scan stops there at the latest.
  while (IsBlankChar(SourceLine.chars[pos])) ++pos;
  Cursor = pos;
  CurrentChar = SourceLine.chars[pos];
}

inline bool Accept(char c) {
  if (LineChar(Cursor) != c) return false;
  ++Cursor;
  return true;
}

void ReadIdent();
void SkipRemainder();
// Reads the operand at Cursor into OperandText: it ends before a comma, ';'
// or the sentinel outside a character literal (and before a blank or TAB
// while StopAtBlank is set); Cursor stops on that character. The text is
// upper-cased except for the character after a quote, which keeps its case.
void ReadOperand();
bool AcceptComma();
void ExpectComma();
void ReplaceMnemonic(int count, std::string_view text);
void CheckStatementEnd();

// The splice every rewriter ends with: the text from start up to Cursor is
// replaced by text, and Cursor moves just behind it (never past the sentinel).
void SpliceOperand(int start, std::string_view text);

}  // namespace varnoske

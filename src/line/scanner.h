// The scanner: the small routines that read a statement in SourceLine and
// edit it in place, and the state they leave behind (the identifier and the
// operand last read).
#pragma once

#include <string_view>

#include "characters.h"
#include "line/source_line.h"
#include "short_string.h"

namespace varnoske {

extern char CurrentChar;        // last looked at by SkipBlanks, AtStatementEnd, ReadIdent or ReadOperand
extern ShortString<32> Ident;   // identifier last read by ReadIdent, upper case, first 32 characters
extern int IdentStart;          // Cursor where ReadIdent started
extern int IdentEnd;            // Cursor where ReadIdent stopped: just behind the identifier
extern LineText OperandText;    // operand last read by ReadOperand, upper-cased outside literals
extern int OperandColumn;       // column in the line as read of OperandText's first character
extern LineText FirstOperand;   // first operand of a two-operand statement
extern LineText SecondOperand;  // second operand of a two-operand statement
extern bool StopAtBlank;        // an operand also ends at a blank or TAB while set

// What each routine changes besides its result is said at it; "the error
// report" stands for what ReportError changes (the error record, the fault
// count, the console). No routine here changes StopAtBlank: it is read by
// ReadOperand and set by whoever reads an operand that may hold blanks.

// The small tests and steps every statement goes through many times stay
// here, so that they cost no call.

// True at the end of the statement: ';' or the sentinel at Cursor. Sets
// CurrentChar to the character at Cursor.
inline bool AtStatementEnd() {
  CurrentChar = LineChar(Cursor);
  return CurrentChar == ';' || CurrentChar == kCr;
}

// True when a comma stands at Cursor. Changes nothing.
inline bool AtComma() { return LineChar(Cursor) == ','; }

// Moves Cursor over blanks and TABs; sets CurrentChar to the character it
// stops on (the sentinel when Cursor stood beyond the line, which leaves
// Cursor where it was).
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

// True when c stands at Cursor, and then moves Cursor past it. Leaves
// CurrentChar alone.
inline bool Accept(char c) {
  if (LineChar(Cursor) != c) return false;
  ++Cursor;
  return true;
}

// Reads the identifier at Cursor (none when no letter stands there) into
// Ident, upper-cased and cut to 32 characters. Sets IdentStart to Cursor as
// it was, moves Cursor and IdentEnd just behind the identifier, and sets
// CurrentChar to the character there.
void ReadIdent();
// Moves Cursor to the end of the statement (';' or the sentinel), stepping
// over character literals, which it tells to TokenListener; sets CurrentChar
// to that character. A quote that stands last before the sentinel is
// reported as error 2 (the error report): Cursor then stops on the
// sentinel, and CurrentChar is left on the quote.
void SkipRemainder();
// Reads the operand at Cursor into OperandText: it ends before a comma, ';'
// or the sentinel outside a character literal (and before a blank or TAB
// while StopAtBlank is set); Cursor stops on that character and CurrentChar
// is set to it. The text is upper-cased except for the character after a
// quote, which keeps its case. OperandColumn says where it stood, so that
// its translation can tell its tokens.
void ReadOperand();
// Steps over blanks, an optional comma and the blanks behind it; true when
// there was a comma. Moves Cursor and sets CurrentChar as SkipBlanks does.
bool AcceptComma();
// Steps over blanks, a comma and the blanks behind it, as AcceptComma does;
// without a comma Cursor stays on the first character after the blanks and
// error 42 is reported there (the error report).
void ExpectComma();
// Replaces count characters of SourceLine from IdentStart on by text (the
// mnemonic ReadIdent has just read) and moves Cursor by the difference, so
// that it stays on the same character (never past the sentinel). A line
// pushed past its room loses its end, and TextCut is raised.
void ReplaceMnemonic(int count, std::string_view text);
// Steps over blanks (Cursor, CurrentChar as SkipBlanks); anything else than
// the statement's end there is reported as error 46 (the error report). A
// comment there is told to TokenListener.
void CheckStatementEnd();

// Tells TokenListener, when one listens, of the comment that starts at
// Cursor, if a ';' stands there: it runs to the line end.
inline void TellComment() {
  if (TokenListener != nullptr && LineChar(Cursor) == ';') TellToken(Cursor, SourceLine.len, TokenKind::kComment);
}

// The splice every rewriter ends with: the text from start up to Cursor is
// replaced by text, and Cursor moves just behind it (never past the
// sentinel). A line pushed past its room loses its end, and TextCut is raised.
void SpliceOperand(int start, std::string_view text);

}  // namespace varnoske

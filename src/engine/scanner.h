// The line buffer and its scanner: the one line being translated, the scan
// position, and the small routines that read a statement and edit it in place.
// Every scan stops at the CR sentinel that closes the line; a position past
// the end of the text reads as that sentinel too, so no scan leaves the line.
#pragma once

#include "short_string.h"

namespace varnoske {

constexpr char kCr = 13;     // the sentinel that closes SourceLine
constexpr char kTab = 9;
constexpr char kQuote = '\'';

// Characters of a source line that are translated; the rest of a longer line is dropped.
constexpr int kLongestLine = LineText::kMax - 1;

extern LineText SourceLine;          // the line being translated; its last character is the CR sentinel
extern int Cursor;                   // 1-based position of the next character to examine
extern char CurrentChar;             // character last looked at by IsBlank, AtStatementEnd or ReadIdent
extern ShortString<32> Ident;        // identifier last read by ReadIdent, upper case, first 32 characters
extern int IdentStart;               // Cursor where ReadIdent started
extern int IdentEnd;                 // Cursor where ReadIdent stopped: just behind the identifier
extern LineText OperandText;         // operand last read by ReadOperand, upper-cased outside literals
extern LineText FirstOperand;        // first operand of a two-operand statement
extern LineText SecondOperand;       // second operand of a two-operand statement
extern bool StopAtBlank;             // an operand also ends at a blank or TAB while set

// The character at a position of SourceLine; the sentinel beyond the text.
inline char LineChar(int pos) {
  return (pos >= 1 && pos <= SourceLine.Length()) ? SourceLine[pos] : kCr;
}

constexpr bool IsBlankChar(char c) { return c == ' ' || c == kTab; }

// The small tests and steps every statement goes through many times stay
// here, so that they cost no call.

inline bool IsBlank() {
  CurrentChar = LineChar(Cursor);
  return IsBlankChar(CurrentChar);
}

inline bool AtStatementEnd() {
  CurrentChar = LineChar(Cursor);
  return CurrentChar == ';' || CurrentChar == kCr;
}

inline bool AtComma() { return LineChar(Cursor) == ','; }

inline void SkipBlanks() {
  int pos = Cursor;
  char c = LineChar(pos);
  while (IsBlankChar(c)) c = LineChar(++pos);
  Cursor = pos;
  CurrentChar = c;
}

inline bool Accept(char c) {
  if (LineChar(Cursor) != c) return false;
  ++Cursor;
  return true;
}

void ReadIdent();
void SkipRemainder();
// Reads the operand at Cursor into OperandText in one pass: it ends before a
// comma, ';' or the sentinel outside a character literal (and before a blank
// or TAB while StopAtBlank is set); Cursor stops on that character. The text
// is upper-cased except for the character after a quote, which keeps its case.
void ScanOperand();
void ReadOperand();
bool AcceptComma();
void ExpectComma();
void ReplaceMnemonic(int count, std::string_view text);
void CheckStatementEnd();

// Replaces count characters of SourceLine at pos by text. The CR sentinel
// stays the last character: text pushed past 254 characters is dropped.
void ReplaceInLine(int pos, int count, std::string_view text);
// The splice every rewriter ends with: the text from start up to Cursor is
// replaced by text, and Cursor moves just behind it (never past the sentinel).
void SpliceOperand(int start, std::string_view text);
// Closes a line as read: at most 254 characters, then the sentinel.
void CloseSourceLine();

}  // namespace varnoske

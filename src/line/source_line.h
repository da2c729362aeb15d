// The line buffer: the one source line being translated and the scan
// position in it. Every scan stops at the CR sentinel that closes the line; a
// position past the end of the text reads as that sentinel too, so no scan
// leaves the line.
#pragma once

#include <string_view>

#include "characters.h"
#include "short_string.h"
#include "tokens.h"

namespace varnoske {

// Characters of a source line that are translated; the rest of a longer line is dropped.
constexpr int kLongestLine = LineText::kMax - 1;

extern LineText SourceLine;  // the line being translated; its last character is the CR sentinel
extern int Cursor;           // 1-based position of the next character to examine
extern int ReadLength;       // SourceLine's length had no splice changed it (see SourceColumn)

// The character at a position of SourceLine; the sentinel beyond the text.
// Like LineWithoutSentinel, it changes nothing.
inline char LineChar(int pos) {
  // One unsigned compare tests both bounds: a position below 1 wraps round to a large number.
  return unsigned(pos) - 1u < unsigned(SourceLine.len) ? SourceLine.chars[pos] : kCr;
}

// The text of SourceLine in front of its sentinel.
inline std::string_view LineWithoutSentinel() {
  const int len = SourceLine.len;
  return std::string_view(SourceLine.chars + 1, std::size_t(len > 0 && SourceLine.chars[len] == kCr ? len - 1 : len));
}

// Closes the line just read into SourceLine: cuts it to kLongestLine
// characters and appends the sentinel. Changes SourceLine and ReadLength.
inline void CloseSourceLine() {
  if (SourceLine.len > kLongestLine) SourceLine.len = kLongestLine;
  SourceLine.chars[++SourceLine.len] = kCr;
  ReadLength = SourceLine.len;
}

// The column in the line as read of a position of SourceLine at or behind
// Cursor. Every splice lies in front of Cursor, so the text from there on is
// the line as read, moved by as many places as the splices added to the
// line (SourceLine.len - ReadLength). Changes nothing.
inline int SourceColumn(int pos) { return pos - (SourceLine.len - ReadLength); }

// Tells TokenListener, when one listens, of the token of SourceLine from
// position from up to to (not included), where no splice has been made.
inline void TellToken(int from, int to, TokenKind kind) {
  if (TokenListener != nullptr) TokenListener(SourceColumn(from), to - from, kind);
}

// Replaces count characters of SourceLine at pos by text. The CR sentinel
// stays the last character: text pushed past kLongestLine characters is
// dropped, and TextCut raised. Changes SourceLine (and TextCut, and
// ReadLength when text is dropped) only; Cursor is the caller's to move. The cut is the rare way, kept out of line so
// that the common splice stays small enough to be inlined where it is used.
[[gnu::noinline]] void ReplaceInLineCut(int pos, int count, std::string_view text);
inline void ReplaceInLine(int pos, int count, std::string_view text) {
  const int added = int(text.size());
  const int len = SourceLine.len;
  // Nearly always the splice lies in front of the sentinel and the line
  // keeps its room: nothing to cut, and the sentinel stays last.
  if (pos >= 1 && count >= 0 && pos + count <= len && added <= LineText::kMax - len + count) {
    if (added != count)
      MoveChars(SourceLine.chars + pos + added, SourceLine.chars + pos + count, len + 1 - pos - count);
    MoveChars(SourceLine.chars + pos, text.data(), added);
    SourceLine.len = len - count + added;
  } else {
    ReplaceInLineCut(pos, count, text);
  }
}

}  // namespace varnoske

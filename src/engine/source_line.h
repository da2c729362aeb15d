// The line buffer: the one source line being translated and the scan
// position in it. Every scan stops at the CR sentinel that closes the line; a
// position past the end of the text reads as that sentinel too, so no scan
// leaves the line.
#pragma once

#include <string_view>

#include "characters.h"
#include "short_string.h"

namespace varnoske {

// Characters of a source line that are translated; the rest of a longer line is dropped.
constexpr int kLongestLine = LineText::kMax - 1;

extern LineText SourceLine;  // the line being translated; its last character is the CR sentinel
extern int Cursor;           // 1-based position of the next character to examine

// The character at a position of SourceLine; the sentinel beyond the text.
inline char LineChar(int pos) {
  return (pos >= 1 && pos <= SourceLine.Length()) ? SourceLine[pos] : kCr;
}

// The text of SourceLine in front of its sentinel.
std::string_view LineWithoutSentinel();

// Closes a line as read: at most kLongestLine characters, then the sentinel.
void CloseSourceLine();

// Replaces count characters of SourceLine at pos by text. The CR sentinel
// stays the last character: text pushed past kLongestLine characters is dropped.
void ReplaceInLine(int pos, int count, std::string_view text);

}  // namespace varnoske

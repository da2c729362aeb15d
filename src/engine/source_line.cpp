/*
 * Splices text into the line buffer, closing it again if overflow cut the sentinel.
 */
#include "engine/source_line.h"

namespace varnoske {

LineText SourceLine;
int Cursor = 1;

void ReplaceInLineCut(int pos, int count, std::string_view text) {
  SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] != kCr) CloseSourceLine();
}

}  // namespace varnoske

#include "line/source_line.h"

namespace varnoske {

LineText SourceLine;
int Cursor = 1;

void ReplaceInLineCut(int pos, int count, std::string_view text) {
  SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] == kCr) return;
  // The splice took the sentinel's place: a line that then holds more than
  // kLongestLine characters loses its last one to the sentinel.
  if (SourceLine.Length() > kLongestLine) TextCut = true;
  CloseSourceLine();
}

}  // namespace varnoske

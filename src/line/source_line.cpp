#include "line/source_line.h"

namespace varnoske {

LineText SourceLine;
int Cursor = 1;
int ReadLength = 0;

void ReplaceInLineCut(int pos, int count, std::string_view text) {
  // The characters behind the splice move on together, whatever is cut of
  // them at the end; SourceColumn goes on finding where they stood.
  const int moved = SourceLine.len - ReadLength + SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] != kCr) {
    // The splice took the sentinel's place: a line that then holds more than
    // kLongestLine characters loses its last one to the sentinel.
    if (SourceLine.Length() > kLongestLine) TextCut = true;
    CloseSourceLine();
  }
  ReadLength = SourceLine.len - moved;
}

}  // namespace varnoske

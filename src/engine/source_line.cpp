#include "engine/source_line.h"

namespace varnoske {

LineText SourceLine;
int Cursor = 1;

std::string_view LineWithoutSentinel() {
  std::string_view line = SourceLine.View();
  if (!line.empty() && line.back() == kCr) line.remove_suffix(1);
  return line;
}

void CloseSourceLine() {
  SourceLine.Truncate(kLongestLine);
  SourceLine.Append(kCr);
}

void ReplaceInLineCut(int pos, int count, std::string_view text) {
  SourceLine.Replace(pos, count, text);
  if (SourceLine[SourceLine.Length()] != kCr) CloseSourceLine();
}

}  // namespace varnoske

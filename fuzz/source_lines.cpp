#include "source_lines.h"

namespace varnoske::fuzz {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;

constexpr std::string_view kMarker = "^ ";
constexpr std::string_view kTextLineStart = "\t.ASCII\t\"";
constexpr std::size_t kErrorLineRoom = kLongestLine;    // the faulty line as it stood
constexpr std::size_t kCaretIndentRoom = kLongestLine;  // one column per character in front of the fault
constexpr std::size_t kTextRoom = 255;                  // characters between the quotes of a text line
constexpr std::size_t kCommentRoom = kLongestLine - 2;  // the comment kept behind a closed string

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool IsErrorCode(std::string_view text) { return text == "2" || text == "42" || text == "46"; }

// The line under a faulty line: maybe "^ ", blanks and TABs up to the faulty
// column, "^ " and the error number.
bool IsCaretLine(std::string_view line) {
  if (StartsWith(line, kMarker)) {
    std::string_view rest = line.substr(kMarker.size());
    if (rest.find('^') != std::string_view::npos) line = rest;  // the marker of a statement not copied
  }
  std::size_t indent = 0;
  while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
  if (indent > kCaretIndentRoom) return false;
  line.remove_prefix(indent);
  return StartsWith(line, kMarker) && IsErrorCode(line.substr(kMarker.size()));
}

// "^ " and the faulty line, written when the statement itself was not.
bool IsErrorLineCopy(std::string_view line) {
  return StartsWith(line, kMarker) && line.size() <= kMarker.size() + kErrorLineRoom;
}

// TAB .ASCII TAB, the text in double quotes with each double quote of it
// doubled, and nothing behind or blanks and a comment.
bool IsTextLine(std::string_view line) {
  if (!StartsWith(line, kTextLineStart)) return false;
  std::size_t pos = kTextLineStart.size();
  std::size_t text = 0;
  for (;;) {
    if (pos >= line.size()) return false;  // no closing double quote
    if (line[pos] == '"') {
      if (pos + 1 >= line.size() || line[pos + 1] != '"') break;
      pos += 2;
      text += 2;
    } else {
      ++pos;
      ++text;
    }
  }
  if (text > kTextRoom) return false;
  std::string_view tail = line.substr(pos + 1);
  if (tail.empty()) return true;
  std::size_t blanks = tail.find_first_not_of(" \t");
  return tail.size() <= kCommentRoom && blanks != std::string_view::npos && tail[blanks] == ';';
}

}  // namespace

std::vector<std::string_view> SplitSourceLines(std::string_view source) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i < source.size() && source[i] != kCtrlZ; ++i) {
    if (source[i] != kCr && source[i] != kLf) continue;
    lines.push_back(source.substr(start, i - start));
    if (source[i] == kCr && i + 1 < source.size() && source[i + 1] == kLf) ++i;
    start = i + 1;
  }
  if (i > start) lines.push_back(source.substr(start, i - start));
  return lines;
}

bool SplitOutputLines(std::string_view output, std::vector<std::string_view>& lines) {
  lines.clear();
  while (!output.empty()) {
    std::size_t cr = output.find(kCr);
    if (cr == std::string_view::npos || cr + 1 >= output.size() || output[cr + 1] != kLf) return false;
    lines.push_back(output.substr(0, cr));
    output.remove_prefix(cr + 2);
  }
  return true;
}

bool IsLongLineAllowed(std::string_view line) { return IsCaretLine(line) || IsErrorLineCopy(line) || IsTextLine(line); }

}  // namespace varnoske::fuzz

#include "statements/data_list.h"

#include "expressions/expression.h"
#include "line/run_state.h"
#include "line/scanner.h"

namespace varnoske {

namespace {

constexpr std::string_view kContinuation = "\t.8\t";  // starts the line of the items after a string
constexpr int kTextLineRoom = 255;                    // characters of text a .ASCII line holds

bool pending = false;  // SourceLine holds translated items not yet written
int pendingEnd = 0;    // just behind the last translated item: where its comma stands

void WriteLine(std::string_view text) {
  WriteText(OutFile, text);
  WriteLineEnd(OutFile);
}

// A quote that is not a character literal with its closing quote ('x').
bool AtTextString() {
  return LineChar(Cursor) == kQuote && LineChar(Cursor + 1) != kCr && LineChar(Cursor + 2) != kQuote;
}

void WriteTextLine(const ShortString<kTextLineRoom>& text, std::string_view tail) {
  WriteText(OutFile, "\t.ASCII\t\"");
  WriteText(OutFile, text.View());
  WriteText(OutFile, "\"");
  WriteLine(tail);
}

// Writes the string's text as .ASCII lines, each double quote doubled. A text
// too long for one line goes on over several, never splitting a doubled pair;
// tail follows the last of them.
void WriteTextLines(std::string_view text, std::string_view tail) {
  ShortString<kTextLineRoom> line;
  for (char c : text) {
    int width = c == kDoubleQuote ? 2 : 1;
    if (line.Length() + width > kTextLineRoom) {
      WriteTextLine(line, "");
      line.Clear();
    }
    line.Append(c);
    if (c == kDoubleQuote) line.Append(c);
  }
  WriteTextLine(line, tail);
}

// The text in front of the DATA name, trailing blanks removed; empty when
// it holds nothing but blanks.
std::string_view LabelField(int nameStart) {
  std::string_view field = SourceLine.View().substr(0, std::size_t(nameStart - 1));
  while (!field.empty() && IsBlankChar(field.back())) field.remove_suffix(1);
  return field;
}

// What stands behind the string when only blanks and a comment do: it goes
// out behind the last text line. Empty otherwise.
std::string_view CommentBehind(int after) {
  int pos = after;
  while (IsBlankChar(LineChar(pos))) ++pos;
  if (LineChar(pos) != ';') return {};
  return SourceLine.View().substr(std::size_t(after - 1), std::size_t(SourceLine.Length() - after));
}

// Writes one text string and leaves the continuation prefix in front of what
// followed it. Returns false when the statement ends with this string.
bool TranslateTextString(bool firstItem, int nameStart) {
  int open = Cursor;
  int close = open + 1;  // the closing quote, or the sentinel when there is none
  while (LineChar(close) != kQuote && LineChar(close) != kCr) ++close;
  std::string_view text = SourceLine.View().substr(std::size_t(open), std::size_t(close - open - 1));
  if (pending) {
    if (LineChar(pendingEnd) == ',') --pendingEnd;
    WriteLine(SourceLine.View().substr(0, std::size_t(pendingEnd)));
  } else if (firstItem && !LabelField(nameStart).empty()) {
    WriteLine(LabelField(nameStart));  // a label in front of the string keeps its line
  }
  pending = false;
  int last = LineChar(close) == kQuote ? close : close - 1;  // the last character deleted
  TellToken(open, last + 1, TokenKind::kLiteral);
  WriteTextLines(text, CommentBehind(last + 1));
  ReplaceInLine(1, last, kContinuation);
  Cursor = int(kContinuation.size()) + 1;
  pendingEnd = Cursor;
  if (!AcceptComma()) return false;
  ReplaceInLine(pendingEnd, Cursor - pendingEnd, "");
  Cursor = pendingEnd;
  return true;
}

// Translates one expression item in place. Returns false at the last item.
bool TranslateExpressionItem() {
  int start = Cursor;
  ReadOperand();
  TranslateExpression(OperandText, OperandColumn);
  SpliceOperand(start, OperandText.View());
  pendingEnd = Cursor;
  pending = true;
  return AcceptComma();
}

}  // namespace

void TranslateDataList() {
  int nameStart = IdentStart;
  StopAtBlank = false;
  pending = false;
  for (bool firstItem = true;; firstItem = false) {
    if (AtTextString()) {
      if (!TranslateTextString(firstItem, nameStart)) {
        CopyLine = false;
        break;
      }
    } else if (!TranslateExpressionItem()) {
      break;
    }
  }
  StopAtBlank = true;
}

}  // namespace varnoske

// Any text of up to 255 characters through TranslateExpression. Besides the
// sanitizers' checks it makes sure the text stays within its 255 characters,
// the CR stands right behind it, the result depends on the text alone, not
// on what the storage held behind it, and the tokens it tells (TokenListener,
// which the browser page colours with) change nothing and stand in order
// inside the text as given, each starting as its kind does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "expressions/expression.h"

namespace varnoske::fuzz {

namespace {

constexpr char kCr = 13;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The text in a short string whose unused storage holds filler.
LineText Prepare(std::string_view text, char filler) {
  LineText line;
  std::memset(line.chars, filler, sizeof line.chars);
  line.Assign(text);
  return line;
}

// Only digits, letters, quotes and asterisks start a rewrite.
bool CanChange(std::string_view text) {
  for (char c : text) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter || (c >= '0' && c <= '9') || c == '\'' || c == '*') return true;
  }
  return false;
}

std::string_view given;  // the text the tokens are told of
int nextColumn = 1;      // where the next token may start: behind the last one

// Columns count from 1 at the text's first character.
void HearToken(int column, int length, TokenKind kind) {
  Check(column >= nextColumn && length >= 1 && std::size_t(column - 1 + length) <= given.size(),
        "tokens in order, apart, inside the text as given");
  const char first = given[std::size_t(column - 1)];
  const bool digit = first >= '0' && first <= '9';
  switch (kind) {
    case TokenKind::kNumber: Check(digit || given[std::size_t(column)] == '\'', "a number starts as one"); break;
    case TokenKind::kLiteral: Check(first == '\'', "a literal starts with its quote"); break;
    case TokenKind::kCounter: Check(first == '*' && length == 1, "the location counter is *"); break;
    case TokenKind::kOperator:
      Check(first == '*' || (first >= 'A' && first <= 'Z'), "an operator starts as one");
      break;
    default: Check(false, "an expression tells numbers, literals, operators and the location counter");
  }
  nextColumn = column + length;
}

void CheckResult(const LineText& before, const LineText& after) {
  Check(after.Length() >= 0 && after.Length() <= LineText::kMax, "the text holds at most 255 characters");
  if (before.Empty()) {
    Check(after.Empty(), "an empty text stays empty");
    return;
  }
  Check(after[after.Length() + 1] == kCr, "the CR stands right behind the text");
  Check(CanChange(before.View()) || after.View() == before.View(), "a text without a token stays as it is");
}

}  // namespace

}  // namespace varnoske::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnoske::fuzz;
  if (size > std::size_t(varnoske::LineText::kMax)) return -1;  // longer texts never reach it
  std::string_view text(reinterpret_cast<const char*>(data), size);
  varnoske::LineText before = Prepare(text, 0);
  varnoske::LineText first = Prepare(text, 0);
  varnoske::LineText second = Prepare(text, '\'');
  varnoske::TranslateExpression(first);
  varnoske::TranslateExpression(second);
  CheckResult(before, first);
  Check(first.View() == second.View(), "the result depends on the text alone");
  varnoske::LineText told = Prepare(text, 0);
  given = text;
  nextColumn = 1;
  varnoske::TokenListener = HearToken;
  varnoske::TranslateExpression(told, 1);
  varnoske::TokenListener = nullptr;
  Check(told.View() == first.View(), "telling the tokens changes nothing");
  return 0;
}

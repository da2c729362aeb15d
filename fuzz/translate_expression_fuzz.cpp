// Any text of up to 255 characters through TranslateExpression. Besides the
// sanitizers' checks it makes sure the text stays within its 255 characters,
// the CR stands right behind it, and the result depends on the text alone,
// not on what the storage held behind it.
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
  return 0;
}

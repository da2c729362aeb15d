#include "statements/operand_name.h"

#include "expressions/expression.h"
#include "name_index.h"

namespace varnoske {

namespace {

struct OperandName {
  std::string_view name;    // the whole operand, upper case
  std::string_view result;  // its CALM form
};

// clang-format off
constexpr OperandName kOperandNames[] = {
    // name   CALM
    {"A",     "A"},
    {"D",     "D"},
    {"H",     "H"},
    {"L",     "L"},
    {"P",     "P"},
    {"MBR",   "M"},
    {"@HL",   "{HL}"},
    {"CF",    "C"},
    {"@DC",   "{D}+DATA"},
};
// clang-format on

constexpr NameIndex kOperandNameIndex(kOperandNames);

struct OperandPrefix {
  char sign;                // the first character of the operand
  std::string_view result;  // what stands in front of the translated rest
};

constexpr OperandPrefix kOperandPrefixes[] = {
    {'#', "#"},  // an immediate value
    {'%', "$"},  // a port address
};

}  // namespace

namespace {

// Tells the listener, when one listens, of a name or a sign of length
// characters at column.
void TellOperand(int column, int length) {
  if (TokenListener != nullptr && column > 0) TokenListener(column, length, TokenKind::kOperand);
}

}  // namespace

void TranslateOperandName(LineText& text, int column) {
  if (text.Empty()) return;
  if (std::size_t(text.Length()) <= kLongestPackedName) {
    if (const OperandName* row = kOperandNameIndex.Find(PackedChars(text.chars + 1, std::size_t(text.Length())))) {
      TellOperand(column, text.Length());
      text.Assign(row->result);
      return;
    }
  }
  if (text.Length() >= 2) {
    for (const OperandPrefix& prefix : kOperandPrefixes) {
      if (text[1] != prefix.sign) continue;
      TellOperand(column, 1);
      LineText rest;
      rest.Assign(text.View().substr(1));
      TranslateExpression(rest, column > 0 ? column + 1 : 0);
      text.Assign(prefix.result);
      text.Append(rest.View());
      return;
    }
  }
  TranslateExpression(text, column);
}

void ListOperandNames(VocabularyRow row) {
  for (const OperandName& name : kOperandNames) row(name.name, name.result);
}

void ListOperandPrefixes(VocabularyRow row) {
  for (const OperandPrefix& prefix : kOperandPrefixes) row(std::string_view(&prefix.sign, 1), prefix.result);
}

}  // namespace varnoske

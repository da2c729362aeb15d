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

void TranslateOperandName(LineText& text) {
  if (text.Empty()) return;
  if (std::size_t(text.Length()) <= kLongestPackedName) {
    if (const OperandName* row = kOperandNameIndex.Find(PackedChars(text.chars + 1, std::size_t(text.Length())))) {
      text.Assign(row->result);
      return;
    }
  }
  if (text.Length() >= 2) {
    for (const OperandPrefix& prefix : kOperandPrefixes) {
      if (text[1] != prefix.sign) continue;
      LineText rest;
      rest.Assign(text.View().substr(1));
      TranslateExpression(rest);
      text.Assign(prefix.result);
      text.Append(rest.View());
      return;
    }
  }
  TranslateExpression(text);
}

void ListOperandNames(VocabularyRow row) {
  for (const OperandName& name : kOperandNames) row(name.name, name.result);
}

void ListOperandPrefixes(VocabularyRow row) {
  for (const OperandPrefix& prefix : kOperandPrefixes) row(std::string_view(&prefix.sign, 1), prefix.result);
}

}  // namespace varnoske

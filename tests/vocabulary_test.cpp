// The vocabularies as the tables hand them out, row by row: every name with
// its CALM form, in table order. The browser page colours the names by these
// lists alone, so a row lost, added or changed shows here first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/statement_head.h"
#include "expressions/expression.h"
#include "statements/mnemonic_table.h"
#include "statements/operand_name.h"
#include "vocabulary.h"

namespace varnoske {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows heard;  // the rows a list has handed out so far

void Hear(std::string_view name, std::string_view calm) { heard.emplace_back(name, calm); }

struct VocabularyCase {
  const char* list;
  void (*listRows)(VocabularyRow row);
  Rows rows;  // name and CALM form; an empty form keeps the name
};

TEST(Vocabulary, EveryListHandsOutItsRowsInOrder) {
  // clang-format off
  const VocabularyCase cases[] = {
      {"mnemonics", ListMnemonics,
       {{"ADD", ""},          {"ADDC", ""},        {"AND", ""},       {"B", "JUMP,GS"},  {"BC", "JUMP,CS"},
        {"BNC", "JUMP,CC"},   {"BR", "JUMP"},      {"BS", "JUMP,GS"}, {"BSS", "JUMP,GS"}, {"CALLS", "CALL"},
        {"CALLSS", "CALL"},   {"CLR", ""},         {"DEC", ""},       {"HOLD", "STOP"},  {"IN", "MOVE"},
        {"INC", ""},          {"LD", "MOVE"},      {"LDH", "MOVEH"},  {"LDL", "MOVEL"},  {"MOV", "MOVE"},
        {"NOP", ""},          {"OR", ""},          {"OUT", "MOVE"},   {"RET", ""},       {"SET", ""},
        {"ST", "MOVE"},       {"SUBRC", "ISUBB"},  {"TEST", ""},      {"TESTP", "MOVE"}, {"XOR", ""},
        {"BASE", ".BASE"},    {"CSEG", ".APC    0 ; CSEG"},             {"DATA", ".DATA.8"},
        {"DSEG", ".APC    1 ; DSEG"},              {"END", ".END"},   {"ORG", ".LOC"},   {"RES", ".BLK.8"}}},
      {"radix names", ListRadixNames, {{"BIN", "10'2"}, {"OCT", "10'8"}, {"DEC", "10'10"}, {"HEX", "10'16"}}},
      {"assignment words", ListAssignmentWords, {{"EQU", "="}, {"SET", "=="}}},
      {"operand names", ListOperandNames,
       {{"A", "A"},
        {"D", "D"},
        {"H", "H"},
        {"L", "L"},
        {"P", "P"},
        {"MBR", "M"},
        {"@HL", "{HL}"},
        {"CF", "C"},
        {"@DC", "{D}+DATA"}}},
      {"operand prefixes", ListOperandPrefixes, {{"#", "#"}, {"%", "$"}}},
      {"operator words", ListOperatorWords,
       {{"HIGH", ""},
        {"LOW", ""},
        {"SHL", ".SL."},
        {"SHR", ".SR."},
        {"MOD", ".MOD."},
        {"NOT", ".NOT."},
        {"AND", ".AND."},
        {"XOR", ".XOR."},
        {"OR", ".OR."}}},
  };
  // clang-format on
  for (const VocabularyCase& c : cases) {
    SCOPED_TRACE(c.list);
    heard.clear();
    c.listRows(Hear);
    EXPECT_EQ(heard, c.rows);
  }
}

}  // namespace
}  // namespace varnoske

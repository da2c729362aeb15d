/*
 * Checks a lookup from short packed names to table rows, with both indexes built at compile time.
 * The small table goes through ValueOf, which turns a found row into its value and a miss into 0;
 * the larger one is searched directly. The last test holds the two ways of packing a name to the
 * same result.
 */
#include "name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace varnoske {
namespace {

struct Row {
  std::string_view name;
  int value;
};

constexpr Row kRows[] = {
    {"A", 1}, {"LD", 2}, {"CALLSS", 3}, {"LD", 4}, {"ABCDEFG", 5}, {"@HL", 6}, {"AB", 7},
};
constexpr NameIndex kIndex(kRows);

// 0 stands for "not found", so no row of kRows may have the value 0.
int ValueOf(std::string_view name) {
  const Row* row = kIndex.Find(PackedName(name));
  return row == nullptr ? 0 : row->value;
}

TEST(NameIndex, FindsEveryRowByItsNameAndTheFirstOfTwins) {
  EXPECT_EQ(ValueOf("A"), 1);
  EXPECT_EQ(ValueOf("LD"), 2);  // the first of the two rows named LD
  EXPECT_EQ(ValueOf("CALLSS"), 3);
  EXPECT_EQ(ValueOf("ABCDEFG"), 5);
  EXPECT_EQ(ValueOf("@HL"), 6);
  EXPECT_EQ(ValueOf("AB"), 7);
}

TEST(NameIndex, FindsNoOtherName) {
  // Near misses: other case, a beginning of a row's name, one letter more. The last is given its
  // length, as a plain literal would end at the zero and equal "A".
  const std::string_view others[] = {
      "a", "ld", "L", "LDX", "CALLS", "ABC", "ABCDEF", "@H", "B", std::string_view("A\0", 2),
  };
  for (std::string_view name : others) EXPECT_EQ(ValueOf(name), 0) << name;
}

TEST(NameIndex, AFullTableFindsAllItsRows) {
  // clang-format off
  static constexpr Row kMany[] = {
      {"ADD", 1},   {"ADDC", 2},  {"AND", 3},   {"B", 4},      {"BC", 5},    {"BNC", 6},   {"BR", 7},
      {"BS", 8},    {"BSS", 9},   {"CALLS", 10}, {"CLR", 11},  {"DEC", 12},  {"HOLD", 13}, {"IN", 14},
      {"INC", 15},  {"LD", 16},   {"LDH", 17},  {"LDL", 18},   {"MOV", 19},  {"NOP", 20},  {"OR", 21},
      {"OUT", 22},  {"RET", 23},  {"SET", 24},  {"ST", 25},    {"SUBRC", 26}, {"TEST", 27}, {"TESTP", 28},
      {"XOR", 29},  {"BASE", 30}, {"CSEG", 31}, {"DATA", 32},  {"DSEG", 33}, {"END", 34},  {"ORG", 35},
  };
  // clang-format on
  static constexpr NameIndex kManyIndex(kMany);
  for (const Row& row : kMany) {
    const Row* found = kManyIndex.Find(PackedName(row.name));
    // Stops the test on a miss, since the next line reads through the pointer.
    ASSERT_NE(found, nullptr) << row.name;
    EXPECT_EQ(found->value, row.value) << row.name;
  }
  EXPECT_EQ(kManyIndex.Find(PackedName("RES")), nullptr);
}

TEST(NameIndex, PackedCharsMatchesPackedNameForEveryLength) {
  const char buffer[16] = "XCALLSSQRSTUVW";  // the name starts at buffer + 1; more follows it
  // With count 3 both sides must pack "CAL", whatever follows in the buffer; count 0 is the empty
  // name.
  for (std::size_t count = 0; count <= kLongestPackedName; ++count)
    EXPECT_EQ(PackedChars(buffer + 1, count), PackedName(std::string_view(buffer + 1, count))) << count;
}

}  // namespace
}  // namespace varnoske

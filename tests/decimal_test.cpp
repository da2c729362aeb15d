#include "decimal.h"

#include <gtest/gtest.h>

#include <climits>

namespace varnoske {
namespace {

// The ends of the range included: the most negative number has no positive
// counterpart and fills the whole room.
TEST(DecimalText, WritesEveryNumberInDecimal) {
  const struct {
    long long value;
    std::string_view text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {42, "42"},
      {-46, "-46"},
      {1000000, "1000000"},
      {LLONG_MAX, "9223372036854775807"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    char digits[kDecimalRoom];
    EXPECT_EQ(DecimalText(c.value, digits), c.text);
  }
}

}  // namespace
}  // namespace varnoske

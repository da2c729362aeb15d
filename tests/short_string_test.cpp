#include "short_string.h"

#include <gtest/gtest.h>

namespace varnoske {
namespace {

TEST(ShortString, PositionsCountFromOne) {
  ShortString<10> s;
  s.Assign("LD A,B");
  EXPECT_EQ(s.Length(), 6);
  EXPECT_EQ(s[1], 'L');
  EXPECT_EQ(s[6], 'B');
}

TEST(ShortString, InsertAndDelete) {
  ShortString<20> s;
  s.Assign("LD A,B");
  s.Delete(1, 2);
  s.Insert(1, "MOVE");
  EXPECT_EQ(s.View(), "MOVE A,B");
  s.Insert(s.Length() + 1, "!");  // just after the last character appends
  EXPECT_EQ(s.View(), "MOVE A,B!");
  s.Delete(8, 50);  // a count past the end stops there
  EXPECT_EQ(s.View(), "MOVE A,");
}

TEST(ShortString, EveryChangeKeepsTheFirstMaxCharacters) {
  ShortString<5> s;
  s.Assign("ABCDEFG");
  EXPECT_EQ(s.View(), "ABCDE");
  s.Insert(2, "xy");
  EXPECT_EQ(s.View(), "AxyBC");
  s.Append("Z");
  EXPECT_EQ(s.View(), "AxyBC");
  s.Insert(5, "123456");
  EXPECT_EQ(s.View(), "AxyB1");
}

TEST(ShortString, UpperCaseChangesOnlyAToZ) {
  ShortString<20> s;
  s.Assign("ld a,'x' {}\xe4");
  s.UpperCase();
  EXPECT_EQ(s.View(), "LD A,'X' {}\xe4");
}

}  // namespace
}  // namespace varnoske

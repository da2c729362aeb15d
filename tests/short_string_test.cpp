#include "short_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters.h"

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

// Every change keeps the first Max characters, and one that drops any
// raises TextCut; one that fits, up to the last place, leaves it down.
TEST(ShortString, EveryChangeKeepsTheFirstMaxCharacters) {
  ShortString<5> s;
  auto change = [&](auto step, std::string_view left, bool cut) {
    TextCut = false;
    step();
    EXPECT_EQ(s.View(), left);
    EXPECT_EQ(TextCut, cut) << left;
  };
  change([&] { s.Assign("ABCDEFG"); }, "ABCDE", true);
  change([&] { s.Assign("ABCD"); }, "ABCD", false);
  change([&] { s.Append('E'); }, "ABCDE", false);
  change([&] { s.Append('F'); }, "ABCDE", true);
  change([&] { s.Insert(2, "xy"); }, "AxyBC", true);
  change([&] { s.Append("Z"); }, "AxyBC", true);
  change([&] { s.Append(""); }, "AxyBC", false);
  change([&] { s.Insert(5, "123456"); }, "AxyB1", true);
  change([&] { s.Replace(2, 2, "pq"); }, "ApqB1", false);
  change([&] { s.Replace(5, 1, "rs"); }, "ApqBr", true);
  change([&] { s.Delete(1, 2); }, "qBr", false);
  change([&] { s.Append("st"); }, "qBrst", false);
  change([&] { s.Insert(7, "u"); }, "qBrst", true);  // a place beyond the end takes nothing
  change([&] { s.Delete(3, 3); }, "qB", false);
}

// Upper case, as the translator reads names, changes a to z and no other
// byte: not the braces next to the letters, nor a Latin-1 letter.
TEST(Characters, UpCaseChangesOnlyAToZ) {
  std::string text = "ld a,'x' {}`@\xe4\xff";
  for (char& c : text) c = UpCaseFast(c);
  EXPECT_EQ(text, "LD A,'X' {}`@\xe4\xff");
}

// Every length a move can have, short and long, overlapping forwards and
// backwards by every distance, against the library's own memmove.
TEST(MoveChars, MovesLikeMemmoveForEveryLengthAndOverlap) {
  for (int count = 0; count <= 40; ++count) {
    for (int shift = -20; shift <= 20; ++shift) {
      char moved[100], expected[100];
      for (int i = 0; i < 100; ++i) moved[i] = expected[i] = char('A' + i % 50);
      const int from = 30;
      MoveChars(moved + from + shift, moved + from, count);
      if (count > 0) std::memmove(expected + from + shift, expected + from, std::size_t(count));
      EXPECT_EQ(std::string_view(moved, 100), std::string_view(expected, 100)) << count << " by " << shift;
    }
  }
}

}  // namespace
}  // namespace varnoske

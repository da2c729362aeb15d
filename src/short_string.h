// A fixed-capacity text of at most Max characters, positions counted from 1.
// Assignment, appending and insertion keep the first Max characters and drop
// the rest; inserting just after the last character appends. One slot beyond
// Max is kept free so that a scan may park a sentinel after a full text.
// Whatever a short string drops is not lost without a trace: TextCut says so.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "characters.h"

namespace varnoske {

// Raised whenever a short string drops characters to stay within its
// capacity (assigned, appended or inserted text pushed past it); never
// lowered here. Whoever must know whether text was lost lowers it first and
// looks afterwards: the translation loop does so for every line.
inline bool TextCut = false;

// Moves count characters from from to to, which may overlap; nothing when
// count is 0, so an empty view's null pointer is never passed on. Most texts
// moved are a few characters long, and the rest of a line moved by a splice
// seldom more than 32: those are read whole into registers, then written,
// which costs less than a library call; all reads come before any write, so
// an overlap does no harm. The sizes are told apart shortest first, as they
// come most often.
inline void MoveChars(char* to, const char* from, int count) {
  if (count <= 0) return;
  const std::size_t n = std::size_t(count);
  if (n <= 16) {
    if (n >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    } else {
      const char first = from[0], middle = from[n / 2], last = from[n - 1];
      to[0] = first;
      to[n / 2] = middle;
      to[n - 1] = last;
    }
  } else if (n <= 32) {
    std::uint64_t head[2], tail[2];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else {
    std::memmove(to, from, n);
  }
}

template <int Max>
struct ShortString {
  static_assert(Max > 0 && Max <= 255, "a short string holds at most 255 characters");
  static constexpr int kMax = Max;

  int len = 0;          // number of characters held, 0..Max
  char chars[Max + 2];  // chars[1..len] hold the text; chars[0] is unused

  ShortString() = default;
  // Copies move only the characters held.
  ShortString(const ShortString& other) : len(other.len) { MoveChars(chars + 1, other.chars + 1, len); }
  ShortString& operator=(const ShortString& other) {
    len = other.len;
    MoveChars(chars + 1, other.chars + 1, len);
    return *this;
  }

  int Length() const { return len; }
  bool Empty() const { return len == 0; }

  // Character at a 1-based position; Max + 1 is the sentinel slot.
  char& operator[](int pos) { return chars[pos]; }
  char operator[](int pos) const { return chars[pos]; }

  std::string_view View() const { return std::string_view(chars + 1, std::size_t(len)); }

  void Clear() { len = 0; }

  void Assign(std::string_view text) {
    len = text.size() < std::size_t(Max) ? int(text.size()) : Max;
    if (text.size() > std::size_t(Max)) TextCut = true;
    MoveChars(chars + 1, text.data(), len);  // an empty view may hold no pointer: nothing is moved
  }

  void Append(std::string_view text) {
    if (text.size() <= std::size_t(Max - len)) {  // it fits: nothing to cut
      MoveChars(chars + len + 1, text.data(), int(text.size()));
      len += int(text.size());
    } else {
      Replace(len + 1, 0, text);
    }
  }
  void Append(char c) {
    if (len < Max)
      chars[++len] = c;
    else
      TextCut = true;
  }

  // Inserts text before position pos (1..len + 1); the result is cut to Max.
  void Insert(int pos, std::string_view text) { Replace(pos, 0, text); }

  // Deletes count characters from position pos on; a count past the end stops there.
  void Delete(int pos, int count) { Replace(pos, count, {}); }

  // Replaces count characters from pos on (a count past the end stops there)
  // by text, in one move of what follows; the result is cut to Max. Text
  // for a place beyond the end goes nowhere, and is cut as well. Returns how
  // many places the characters behind the replaced ones moved (negative:
  // towards the start), those that stay as well as those cut.
  int Replace(int pos, int count, std::string_view text) {
    if (pos < 1 || pos > len + 1) {
      if (!text.empty()) TextCut = true;
      return 0;
    }
    if (count < 0) count = 0;
    if (count > len - pos + 1) count = len - pos + 1;
    int room = Max - (pos - 1);
    int added = text.size() < std::size_t(room) ? int(text.size()) : room;
    if (std::size_t(added) < text.size()) TextCut = true;
    int kept = len - (pos - 1) - count;  // characters behind the replaced ones
    if (kept > room - added) {
      kept = room - added;
      TextCut = true;
    }
    if (added != count) MoveChars(chars + pos + added, chars + pos + count, kept);
    MoveChars(chars + pos, text.data(), added);  // Delete passes no pointer: nothing is moved
    len = (pos - 1) + added + kept;
    return added - count;
  }

  // Exact comparison; the texts compared are short, so a plain loop wins.
  friend bool operator==(const ShortString& a, std::string_view b) {
    if (std::size_t(a.len) != b.size()) return false;
    for (int i = 0; i < a.len; ++i)
      if (a.chars[i + 1] != b[std::size_t(i)]) return false;
    return true;
  }
};

// The line buffer and operand texts hold up to 255 characters.
using LineText = ShortString<255>;

}  // namespace varnoske

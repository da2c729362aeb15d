// A fixed-capacity text of at most Max characters, positions counted from 1.
// Assignment, appending and insertion keep the first Max characters and drop
// the rest; inserting just after the last character appends. One slot beyond
// Max is kept free so that a scan may park a sentinel after a full text.
#pragma once

#include <cstring>
#include <string_view>

namespace varnoske {

// Upper-cases a to z; no other character changes.
constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

template <int Max>
struct ShortString {
  static_assert(Max > 0 && Max <= 255, "a short string holds at most 255 characters");
  static constexpr int kMax = Max;

  int len = 0;            // number of characters held, 0..Max
  char chars[Max + 2]{};  // chars[1..len] hold the text; chars[0] is unused

  int Length() const { return len; }
  bool Empty() const { return len == 0; }

  // Character at a 1-based position; Max + 1 is the sentinel slot.
  char& operator[](int pos) { return chars[pos]; }
  char operator[](int pos) const { return chars[pos]; }

  std::string_view View() const { return std::string_view(chars + 1, std::size_t(len)); }

  void Clear() { len = 0; }

  void Assign(std::string_view text) {
    len = Fit(0, text.size());
    std::memcpy(chars + 1, text.data(), std::size_t(len));
  }

  void Append(std::string_view text) { Insert(len + 1, text); }
  void Append(char c) { Insert(len + 1, std::string_view(&c, 1)); }

  // Inserts text before position pos (1..len + 1); the result is cut to Max.
  void Insert(int pos, std::string_view text) {
    if (pos < 1 || pos > len + 1 || text.empty()) return;
    int room = Max - (pos - 1);
    if (room <= 0) return;
    int added = text.size() < std::size_t(room) ? int(text.size()) : room;
    int kept = len - (pos - 1);            // characters behind the insertion point
    if (kept > room - added) kept = room - added;
    std::memmove(chars + pos + added, chars + pos, std::size_t(kept));
    std::memcpy(chars + pos, text.data(), std::size_t(added));
    len = (pos - 1) + added + kept;
  }

  // Deletes count characters from position pos on; a count past the end stops there.
  void Delete(int pos, int count) {
    if (pos < 1 || pos > len || count <= 0) return;
    if (count > len - pos + 1) count = len - pos + 1;
    std::memmove(chars + pos, chars + pos + count, std::size_t(len - pos - count + 1));
    len -= count;
  }

  // Keeps the first n characters.
  void Truncate(int n) {
    if (n < len) len = n < 0 ? 0 : n;
  }

  void UpperCase() {
    for (int i = 1; i <= len; ++i) chars[i] = UpCase(chars[i]);
  }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

 private:
  static int Fit(int used, std::size_t n) {
    std::size_t room = std::size_t(Max - used);
    return int(n < room ? n : room);
  }
};

// The line buffer and operand texts hold up to 255 characters.
using LineText = ShortString<255>;

}  // namespace varnoske

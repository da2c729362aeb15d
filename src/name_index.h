// Finds the row of a constant table that a short name selects, in about one
// step whatever the size of the table. A name of at most seven characters is
// packed into one number with its length; the numbers of a table's names are
// spread over a small index, built at compile time, and a name is looked up
// by its number alone: a name not in the table stops at an empty slot.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace varnoske {

constexpr std::size_t kLongestPackedName = 7;  // characters that fit in a packed name beside its length

// Each character as it is written.
struct AsWritten {
  constexpr char operator()(char c) const { return c; }
};

// The characters of a name, the first in the lowest byte, and its length in
// the highest; each character as convert gives it (an upper-case form, say),
// so that a name can be packed as it is read. Names longer than
// kLongestPackedName have no packed form.
template <typename Convert = AsWritten>
constexpr std::uint64_t PackedName(std::string_view name, Convert convert = {}) {
  std::uint64_t key = std::uint64_t(name.size()) << 56;
  for (std::size_t i = 0; i < name.size() && i < kLongestPackedName; ++i)
    key |= std::uint64_t(static_cast<unsigned char>(convert(name[i]))) << (8 * i);
  return key;
}

// PackedName of the count characters at chars (count at most
// kLongestPackedName), read in one go: the eight characters from chars on
// must lie inside the buffer and have been set, as in the module-level texts
// of the scanner, which start out zeroed.
inline std::uint64_t PackedChars(const char* chars, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t key;
    std::memcpy(&key, chars, sizeof key);
    return (key & ((std::uint64_t(1) << (8 * count)) - 1)) | std::uint64_t(count) << 56;
  } else {
    return PackedName(std::string_view(chars, count));
  }
}

// Never defined: a table built at compile time that calls it does not compile.
void NameLongerThanAPackedName();

// An index of rows that have a `name` member of at most kLongestPackedName
// characters; the first row of a name is the one found.
template <typename Row, std::size_t N>
class NameIndex {
 public:
  constexpr explicit NameIndex(const Row (&rows)[N]) : rows_(rows) {
    for (unsigned char& row : row_) row = kEmpty;
    for (std::size_t i = N; i-- > 0;) {  // the first row of a name ends up nearest its slot
      if (rows[i].name.size() > kLongestPackedName) NameLongerThanAPackedName();
      std::uint64_t key = PackedName(rows[i].name);
      std::size_t slot = SlotOf(key);
      while (row_[slot] != kEmpty && key_[slot] != key) slot = (slot + 1) % kSlots;
      row_[slot] = static_cast<unsigned char>(i);
      key_[slot] = key;
    }
  }

  // The row whose name packs to key, or nullptr.
  constexpr const Row* Find(std::uint64_t key) const {
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % kSlots) {
      if (row_[slot] == kEmpty) return nullptr;
      if (key_[slot] == key) return &rows_[row_[slot]];
    }
  }

 private:
  static_assert(N < 255, "a row number fits in a byte");
  static constexpr std::size_t kSlots = std::bit_ceil(4 * N);  // at most a quarter of the slots are taken
  static constexpr unsigned char kEmpty = 255;                 // a slot that holds no row

  // Fibonacci hashing: the high bits of the product mix all the characters.
  static constexpr std::size_t SlotOf(std::uint64_t key) {
    return std::size_t((key * 0x9E3779B97F4A7C15u) >> (64 - std::countr_zero(kSlots)));
  }

  const Row* rows_;                 // the table indexed
  std::uint64_t key_[kSlots] = {};  // packed name of the row in each slot
  unsigned char row_[kSlots] = {};  // row number in each slot; kEmpty where none
};

}  // namespace varnoske

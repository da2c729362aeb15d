// Numbers as decimal text, without an allocation: for the console's counts
// and the fault numbers of the error reports.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnoske {

// Room for any long long as text: 19 digits and a sign.
constexpr std::size_t kDecimalRoom = 20;

// Writes value in decimal into the end of digits and returns that text,
// which lasts as long as digits does.
inline std::string_view DecimalText(long long value, char (&digits)[kDecimalRoom]) {
  std::size_t at = kDecimalRoom;
  unsigned long long rest = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
  do {
    digits[--at] = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[--at] = '-';
  return std::string_view(digits + at, kDecimalRoom - at);
}

}  // namespace varnoske

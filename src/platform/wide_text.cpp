/*
 * Converts text between UTF-8 and UTF-16 in buffers the caller supplies, and shapes paths for the
 * wide calls of Windows. Both conversions out of UTF-8 step through the text with DecodeUtf8 and
 * differ in what they do with bytes that do not decode: one gives up, the other asks a callback or
 * waits for more text. Room is checked before a character is stored, so no output ends in half of
 * one. Nothing is kept between calls: a conversion that may stop early returns how much it took,
 * and the caller can go on from there.
 */
#include "platform/wide_text.h"

namespace varnoske {

namespace {

constexpr char32_t kHighSurrogates = 0xD800;  // first of a pair: D800 to DBFF
constexpr char32_t kLowSurrogates = 0xDC00;   // second of a pair: DC00 to DFFF
constexpr char32_t kPastSurrogates = 0xE000;
constexpr char32_t kPastBmp = 0x10000;  // code points from here take a pair
constexpr char32_t kPastUnicode = 0x110000;

bool IsHigh(char32_t unit) { return unit >= kHighSurrogates && unit < kLowSurrogates; }
bool IsLow(char32_t unit) { return unit >= kLowSurrogates && unit < kPastSurrogates; }

// The units of code as UTF-16 into to; 1 or 2.
std::size_t PutWide(char32_t code, WideUnit* to) {
  if (code < kPastBmp) {
    to[0] = WideUnit(code);
    return 1;
  }
  // The 20 bits left are shared out, ten to each unit: U+1F600 leaves F600, which gives D83D and
  // DE00.
  code -= kPastBmp;
  to[0] = WideUnit(kHighSurrogates + (code >> 10));
  to[1] = WideUnit(kLowSurrogates + (code & 0x3FF));
  return 2;
}

std::size_t WideUnits(char32_t code) { return code < kPastBmp ? 1 : 2; }

// The bytes of code as UTF-8 into to; 1 to 4.
std::size_t PutUtf8(char32_t code, char* to) {
  if (code < 0x80) {
    to[0] = char(code);
    return 1;
  }
  if (code < 0x800) {
    to[0] = char(0xC0 | (code >> 6));
    to[1] = char(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < kPastBmp) {
    to[0] = char(0xE0 | (code >> 12));
    to[1] = char(0x80 | ((code >> 6) & 0x3F));
    to[2] = char(0x80 | (code & 0x3F));
    return 3;
  }
  to[0] = char(0xF0 | (code >> 18));
  to[1] = char(0x80 | ((code >> 12) & 0x3F));
  to[2] = char(0x80 | ((code >> 6) & 0x3F));
  to[3] = char(0x80 | (code & 0x3F));
  return 4;
}

// The bounds must stay those of PutUtf8, since room is checked with this count before PutUtf8
// writes.
std::size_t Utf8Bytes(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < kPastBmp ? 3 : 4; }

bool StartsWith(WideText text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (char16_t(text[i]) != prefix[i]) return false;
  return true;
}

// Copies the prefix, then text from its unit from on; false when room is short.
bool Join(std::u16string_view prefix, WideText text, std::size_t from, WideUnit* to, std::size_t room,
          std::size_t& length) {
  // from must not exceed the length of text, or the unsigned subtraction would go wrong.
  if (prefix.size() + text.size() - from > room) return false;
  length = 0;
  for (char16_t unit : prefix) to[length++] = WideUnit(unit);
  for (std::size_t i = from; i < text.size(); ++i) to[length++] = text[i];
  return true;
}

}  // namespace

int DecodeUtf8(std::string_view bytes, char32_t& code) {
  if (bytes.empty()) return kCutShort;
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  int length;
  char32_t least;  // the smallest code point of that length: below it the form is overlong
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    least = 0x80;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    least = 0x800;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    least = kPastBmp;
    code = lead & 0x07;
  } else {
    return kNotUtf8;  // a continuation byte, C0, C1 or F5 to FF
  }
  for (int i = 1; i < length; ++i) {
    if (std::size_t(i) == bytes.size()) {
      // What stands so far may still begin a good character: its leading bits
      // already tell an overlong form or a surrogate from the second byte on.
      if (i >= 2) {
        // The missing bits are filled with zeros, then with ones, to get the range still
        // reachable. ED A0 can only become D800 to D83F, all surrogates, so it is refused now
        // instead of waiting for a third byte.
        const char32_t shift = char32_t(6 * (length - i));
        const char32_t lowest = code << shift, highest = lowest | ((char32_t(1) << shift) - 1);
        if (highest < least || lowest >= kPastUnicode || (lowest >= kHighSurrogates && highest < kPastSurrogates))
          return kNotUtf8;
      }
      return kCutShort;
    }
    const unsigned char next = static_cast<unsigned char>(bytes[std::size_t(i)]);
    if ((next & 0xC0) != 0x80) return kNotUtf8;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code >= kPastUnicode || (code >= kHighSurrogates && code < kPastSurrogates)) return kNotUtf8;
  return length;
}

WideResult Utf8ToWide(std::string_view text, WideUnit* to, std::size_t room, std::size_t& length) {
  length = 0;
  while (!text.empty()) {
    char32_t code;
    const int n = DecodeUtf8(text, code);
    // A character cut short counts as an error here too, as no further text can complete it.
    if (n <= 0) return WideResult::kNotUtf8;
    // length never passes room, so the subtraction cannot wrap.
    if (WideUnits(code) > room - length) return WideResult::kTooLong;
    length += PutWide(code, to + length);
    text.remove_prefix(std::size_t(n));
  }
  return WideResult::kDone;
}

std::size_t WideToUtf8(WideText text, char* to, std::size_t room, std::size_t& length) {
  length = 0;
  std::size_t taken = 0;
  while (taken < text.size()) {
    char32_t code = char32_t(text[taken]) & 0xFFFF;
    std::size_t units = 1;
    if (IsHigh(code) && taken + 1 < text.size() && IsLow(char32_t(text[taken + 1]) & 0xFFFF)) {
      // Undoes the split made by PutWide: D83D DE00 gives 10000 + F400 + 200 = 1F600
      // (hexadecimal).
      code = kPastBmp + ((code - kHighSurrogates) << 10) + ((char32_t(text[taken + 1]) & 0xFFFF) - kLowSurrogates);
      units = 2;
    } else if (IsHigh(code) || IsLow(code)) {
      code = kReplacement;
    }
    // taken still points at the character that did not fit, so a pair is never half consumed.
    if (Utf8Bytes(code) > room - length) break;
    length += PutUtf8(code, to + length);
    taken += units;
  }
  return taken;
}

std::size_t ConsoleTextToWide(std::string_view text, bool more, OtherCharacter other, WideUnit* to, std::size_t room,
                              std::size_t& length) {
  length = 0;
  std::size_t taken = 0;
  WideUnit units[2];
  while (taken < text.size()) {
    const std::string_view rest = text.substr(taken);
    char32_t code;
    const int n = DecodeUtf8(rest, code);
    std::size_t bytes = 0, count = 0;
    if (n > 0) {
      bytes = std::size_t(n);
      count = PutWide(code, units);
    } else if (n == kCutShort && more) {
      break;  // the text that follows may complete it
    } else {
      // The callback sees all the remaining bytes but may set at most two units, the size of
      // units.
      bytes = other(rest, units, count);
      if (bytes == 0 && more) break;
      if (bytes == 0) {  // a character cut short for good
        // Taking one byte guarantees progress; otherwise the loop would never end.
        bytes = 1;
        count = PutWide(kReplacement, units);
      }
    }
    if (count > room - length) break;
    for (std::size_t i = 0; i < count; ++i) to[length++] = units[i];
    taken += bytes;
  }
  return taken;
}

bool PartsFit(WideText path) {
  std::size_t part = 0;
  for (WideUnit unit : path) {
    // A separator restarts the count, so 255 units between two slashes pass and the 256th fails.
    part = unit == WideUnit('\\') || unit == WideUnit('/') ? 0 : part + 1;
    if (part > kLongestPathPart) return false;
  }
  return true;
}

bool FormWidePath(WideText name, WideText full, WideUnit* to, std::size_t room, std::size_t& length) {
  // The full path decides, not the name: a short relative name may stand for a long path.
  if (full.size() <= kLongestPlainPath) return Join(u"", name, 0, to, room, length);
  // These must be tested before the share below, because they start with two backslashes as well
  // and would wrongly get the UNC prefix.
  if (StartsWith(full, u"\\\\?\\") || StartsWith(full, u"\\\\.\\")) return Join(u"", full, 0, to, room, length);
  // Skipping two units drops the share's own backslashes: \\server\share becomes
  // \\?\UNC\server\share.
  if (StartsWith(full, u"\\\\")) return Join(u"\\\\?\\UNC\\", full, 2, to, room, length);
  return Join(u"\\\\?\\", full, 0, to, room, length);
}

}  // namespace varnoske

// Text as the wide calls of Windows take it. Names and console text cross
// into the system as UTF-16 and live inside the program as UTF-8, whose
// bytes of a character other than ASCII are all 0x80 or more: none looks
// like a slash, a backslash, a point or a letter a to z. Written for any
// system, so that its rules are tried wherever the tests run; only the
// Windows system layer calls it. Every conversion works in the caller's
// fixed buffers and allocates nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace varnoske {

// One UTF-16 code unit: wchar_t where the wide calls take it.
#ifdef _WIN32
using WideUnit = wchar_t;
#else
using WideUnit = char16_t;
#endif
using WideText = std::basic_string_view<WideUnit>;

// The longest path the wide calls take, in UTF-16 units, its \\?\ prefix
// counted; a buffer for one holds a unit more, for the NUL behind it.
constexpr std::size_t kLongestWidePath = 32767;
// The longest path the calls take without that prefix: MAX_PATH (260) less
// its NUL.
constexpr std::size_t kLongestPlainPath = 259;

// The longest part of a path between two separators that a file system of
// Windows takes, in UTF-16 units.
constexpr std::size_t kLongestPathPart = 255;

// The character U+FFFD, which stands for one that cannot be told: an
// unpaired surrogate, or a character cut short for good.
constexpr char32_t kReplacement = 0xFFFD;

// What DecodeUtf8 finds at the start of its bytes, when no character.
constexpr int kNotUtf8 = 0;    // no UTF-8 character starts there
constexpr int kCutShort = -1;  // the bytes end inside what may be one
// The UTF-8 character at the start of bytes: its length (1 to 4) and code
// point. A stray continuation byte, an overlong form, an encoded surrogate, a
// value past U+10FFFF and a sequence broken by another byte give kNotUtf8;
// bytes that end inside a sequence still good so far give kCutShort.
int DecodeUtf8(std::string_view bytes, char32_t& code);

enum class WideResult {
  kDone,
  kNotUtf8,  // the text is not UTF-8 (see DecodeUtf8)
  kTooLong,  // it does not fit in room
};
// Converts UTF-8 text to UTF-16 into to, at most room units (no NUL is
// added); length receives the units written. Nothing is ever cut: text that
// does not fit gives kTooLong.
WideResult Utf8ToWide(std::string_view text, WideUnit* to, std::size_t room, std::size_t& length);

// Converts UTF-16 text to UTF-8 into to, as many whole characters as room
// bytes hold; an unpaired surrogate becomes U+FFFD. length receives the bytes
// written; returns the units taken.
std::size_t WideToUtf8(WideText text, char* to, std::size_t room, std::size_t& length);
// The bytes WideToUtf8 needs at most for units UTF-16 units.
constexpr std::size_t Utf8Room(std::size_t units) { return 3 * units; }

// Converts one character that is not UTF-8 at the start of bytes, as the
// console's own code page reads it, into to (room for two units); sets units
// and returns the bytes it took, or 0 when the bytes end inside the
// character.
using OtherCharacter = std::size_t (*)(std::string_view bytes, WideUnit* to, std::size_t& units);
// Converts text for a console into UTF-16: each UTF-8 character as itself,
// any other byte through other, so that text in the console's code page (a
// source line echoed) shows as it did before. Stops where room runs short;
// when more text may follow, also where the bytes end inside a character,
// which that text may complete, and otherwise such a last byte goes to other
// (or becomes U+FFFD when other cannot take it either). length receives the
// units written; returns the bytes taken.
std::size_t ConsoleTextToWide(std::string_view text, bool more, OtherCharacter other, WideUnit* to, std::size_t room,
                              std::size_t& length);

// The path to hand the wide calls for a name, given the full path the system
// formed for it (GetFullPathNameW). A full path the plain calls take
// (kLongestPlainPath units at most) leaves the name as it is. A longer one
// gets the prefix that lifts the limit: \\?\ in front of a drive (C:\...),
// \\?\UNC\ in place of the \\ of a share (\\server\share\...); one that
// already starts with \\?\ or \\.\ stays as it is. Writes the path into to,
// at most room units; false when it does not fit.
bool FormWidePath(WideText name, WideText full, WideUnit* to, std::size_t room, std::size_t& length);

// True when every part of path between separators (either slash) holds at
// most kLongestPathPart units: a longer part names no file anywhere, and is
// refused as too long, as other systems refuse a part past their limit.
bool PartsFit(WideText path);

}  // namespace varnoske

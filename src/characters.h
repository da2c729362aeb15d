// The character rules of the whole core, in one place: the sentinel that
// closes a line, the blank, the quote, upper case, and what an identifier is
// made of. The scanner, the expression translation and the DATA lists all
// read them from here.
#pragma once

namespace varnoske {

constexpr char kCr = 13;  // the sentinel that closes a line or a text being scanned
constexpr char kTab = 9;
constexpr char kQuote = '\'';       // opens a character literal or a text string
constexpr char kDoubleQuote = '"';  // the CALM quote

// Upper-cases a to z; no other character changes.
constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

constexpr bool IsBlankChar(char c) { return c == ' ' || c == kTab; }
constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// An identifier starts with a letter of either case and goes on over
// letters, digits, "?" and "_".
constexpr bool IsIdentStart(char c) { return IsUpperLetter(UpCase(c)); }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDecimalDigit(c) || c == '?' || c == '_'; }

// The same rules for every byte value, for the loops that run over every
// character of a line.
struct CharTable {
  bool identChar[256];  // IsIdentChar
  char upper[256];      // UpCase
};

constexpr CharTable MakeCharTable() {
  CharTable table{};
  for (int i = 0; i < 256; ++i) {
    table.identChar[i] = IsIdentChar(char(i));
    table.upper[i] = UpCase(char(i));
  }
  return table;
}

inline constexpr CharTable kChars = MakeCharTable();

inline bool IsIdentCharFast(char c) { return kChars.identChar[static_cast<unsigned char>(c)]; }
inline char UpCaseFast(char c) { return kChars.upper[static_cast<unsigned char>(c)]; }

}  // namespace varnoske

// Names and console text on their way between UTF-8 and the UTF-16 of the
// Windows calls, and the names the command line forms from them: a table of
// names in several scripts and at several lengths, each converted both ways
// and formed into a run's names. The rules run on every system; the Windows
// program calls them where names and text cross into the system.
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/set_up_files.h"

namespace varnoske {
namespace {

using WideString = std::basic_string<WideUnit>;

WideString Wide(std::u16string_view text) { return WideString(text.begin(), text.end()); }

std::string Repeat(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::u16string Repeat(std::u16string_view text, int times) {
  std::u16string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Converts all of text to UTF-16, with room to spare.
WideResult ToWide(std::string_view text, WideString& wide) {
  std::vector<WideUnit> to(text.size() + 1);
  std::size_t length = 99;
  WideResult result = Utf8ToWide(text, to.data(), to.size(), length);
  wide.assign(to.data(), length);
  return result;
}

std::string ToUtf8(const WideString& wide) {
  std::string to(Utf8Room(wide.size()), '\0');
  std::size_t length = 0;
  EXPECT_EQ(WideToUtf8(wide, to.data(), to.size(), length), wide.size());
  to.resize(length);
  return to;
}

// Twelve folders of 26 characters and a name: 333 characters.
const std::string kDeepPath = Repeat("folder_of_26_characters_ab\\", 12) + "blink.inp";

struct Name {
  const char* what;
  std::string utf8;
  std::u16string utf16;
  std::string input, output;  // the names the command line forms from it
};

const std::vector<Name>& Names() {
  static const std::vector<Name> names = {
      {"Japanese", "\u30e2\u30fc\u30bf\u30fc.asm", u"\u30e2\u30fc\u30bf\u30fc.asm", "\u30e2\u30fc\u30bf\u30fc.ASM",
       "\u30e2\u30fc\u30bf\u30fc.OUT"},
      {"Chinese", "\u6d4b\u8bd5", u"\u6d4b\u8bd5", "\u6d4b\u8bd5.INP", "\u6d4b\u8bd5.OUT"},
      // Only a to z are upper-cased: Cyrillic and accented letters stay.
      {"Cyrillic", "\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.inp",
       u"\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.inp",
       "\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.INP",
       "\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.OUT"},
      {"accented Latin and an en dash", "caf\u00e9\u2013v2.asm", u"caf\u00e9\u2013v2.asm", "CAF\u00e9\u2013V2.ASM",
       "CAF\u00e9\u2013V2.OUT"},
      // Shift-JIS writes these as 83 5C and 95 5C: each ends with a backslash.
      {"\u30bd\u8868", "\u30bd\u8868", u"\u30bd\u8868", "\u30bd\u8868.INP", "\u30bd\u8868.OUT"},
      {"in a folder", "\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc",
       u"\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc", "\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc.INP",
       "\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc.OUT"},
      {"beyond the first plane: a surrogate pair", "\U0001d11e\U0001f3b5.asm", u"\U0001d11e\U0001f3b5.asm",
       "\U0001d11e\U0001f3b5.ASM", "\U0001d11e\U0001f3b5.OUT"},
      {"254 bytes", "x" + Repeat("\u3042", 83) + ".asm", u"x" + Repeat(u"\u3042", 83) + u".asm",
       "X" + Repeat("\u3042", 83) + ".ASM", "X" + Repeat("\u3042", 83) + ".OUT"},
      {"a path of 333 characters", kDeepPath, std::u16string(kDeepPath.begin(), kDeepPath.end()),
       Repeat("FOLDER_OF_26_CHARACTERS_AB\\", 12) + "BLINK.INP",
       Repeat("FOLDER_OF_26_CHARACTERS_AB\\", 12) + "BLINK.OUT"},
  };
  return names;
}

TEST(WideText, EachNameCrossesBothWaysUnchanged) {
  for (const Name& name : Names()) {
    SCOPED_TRACE(name.what);
    WideString wide;
    ASSERT_EQ(ToWide(name.utf8, wide), WideResult::kDone);
    EXPECT_EQ(wide, Wide(name.utf16));
    EXPECT_EQ(ToUtf8(wide), name.utf8);
  }
  EXPECT_EQ(Names()[7].utf8.size(), 254u);
}

// The command line upper-cases a to z and looks for points and separators
// byte by byte: in UTF-8 no byte of another character is one of those, so
// the bytes below 0x80 are exactly the name's ASCII characters.
TEST(WideText, TheCommandLineFormsTheNamesFromEachByteOfItsOwn) {
  for (const Name& name : Names()) {
    SCOPED_TRACE(name.what);
    std::u16string ascii;
    for (char16_t unit : name.utf16)
      if (unit < 0x80) ascii += unit;
    std::u16string asciiBytes;
    for (char c : name.utf8)
      if (static_cast<unsigned char>(c) < 0x80) asciiBytes += char16_t(c);
    EXPECT_EQ(asciiBytes, ascii);
    std::string input, output;
    FormRunNames(name.utf8, input, output);
    EXPECT_EQ(input, name.input);
    EXPECT_EQ(output, name.output);
  }
}

// A name on the Windows command line may hold a surrogate without its pair:
// it becomes U+FFFD, and the rest of the name stays.
TEST(WideText, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {"a first half alone", u"a\xD834z.asm", "a" + replacement + "z.asm"},
      {"a second half alone", u"a\xDD1Ez.asm", "a" + replacement + "z.asm"},
      {"a first half last", u"name\xD834", "name" + replacement},
      {"the halves the wrong way round", u"\xDD1E\xD834.asm", replacement + replacement + ".asm"},
      {"two first halves, then a pair", u"\xD834\xD834\xDD1E", replacement + "\U0001d11e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToUtf8(Wide(c.wide)), c.utf8);
  }
}

// Bytes that are not UTF-8 are told apart, never read as some other name
// (the Windows program reads such a name, typed into a pipe by an older
// program, in the ANSI code page as before).
TEST(WideText, BytesThatAreNotUtf8AreToldApart) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Shift-JIS", "\x83\x5C\x95\x5C.asm"},
      {"Latin-1", "m\xFCller.inp"},
      {"an overlong slash",
       "a\xC0\xAF"
       "b"},
      {"an overlong form of three bytes", "\xE0\x80\xAF"},
      {"an encoded surrogate", "\xED\xA0\x80.asm"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"a character cut short at the end", "\xE3\x83"},
      {"a character broken by the next one",
       "\xE3\x83"
       "a.asm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WideString wide;
    EXPECT_EQ(ToWide(c.bytes, wide), WideResult::kNotUtf8);
  }
}

// A name is converted whole or refused as too long: never cut to fit.
TEST(WideText, ANameThatDoesNotFitIsRefusedNotCut) {
  std::vector<WideUnit> to(kLongestWidePath);
  std::size_t length = 0;
  EXPECT_EQ(Utf8ToWide(std::string(kLongestWidePath, 'a'), to.data(), to.size(), length), WideResult::kDone);
  EXPECT_EQ(length, kLongestWidePath);
  EXPECT_EQ(Utf8ToWide(std::string(kLongestWidePath + 1, 'a'), to.data(), to.size(), length), WideResult::kTooLong);
  // A pair takes two units: one unit of room left is too little.
  EXPECT_EQ(Utf8ToWide("ab\U0001d11e", to.data(), 3, length), WideResult::kTooLong);
  EXPECT_EQ(Utf8ToWide("ab\U0001d11e", to.data(), 4, length), WideResult::kDone);
  // UTF-8 takes as many whole characters as fit, and says how many units.
  char bytes[8];
  const WideString name = Wide(u"\u30e2\u30fc\u30bf\u30fc");
  EXPECT_EQ(WideToUtf8(name, bytes, sizeof bytes, length), 2u);
  EXPECT_EQ(std::string(bytes, length), "\u30e2\u30fc");
}

TEST(WideText, DecodesOneCharacterAtATime) {
  struct Case {
    std::string bytes;
    int length;
    char32_t code;
  } cases[] = {
      {"A", 1, U'A'},
      {"\u00e9x", 2, U'\u00e9'},
      {"\u30bd\u8868", 3, U'\u30bd'},
      {"\U0001d11e", 4, U'\U0001d11e'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"\x80", kNotUtf8, 0},
      {"\xC1\xBF", kNotUtf8, 0},
      {"\xE3", kCutShort, 0},
      {"\xF0\x9D\x84", kCutShort, 0},
      {"\xE0\x80", kNotUtf8, 0},  // can only end overlong
      {"\xED\xA0", kNotUtf8, 0},  // can only end a surrogate
      {"\xF4\x90", kNotUtf8, 0},  // can only end past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char32_t code = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, code), c.length);
    if (c.length > 0) {
      EXPECT_EQ(code, c.code);
    }
  }
}

// A part of a path holds at most 255 units; the 254 bytes of UTF-8 above
// are 88 of them.
TEST(WideText, APartOfAPathHoldsAt255Units) {
  const std::u16string most(kLongestPathPart, u'\u3042');
  struct Case {
    std::u16string path;
    bool fits;
  } cases[] = {
      {u"x" + Repeat(u"\u3042", 83) + u".asm", true},      {most, true},
      {u"C:\\" + most + u"\\" + most + u"/" + most, true}, {most + u"x", false},
      {u"C:\\" + most + u"\\x" + most + u"\\y", false},    {u"sub/" + most + u"x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    EXPECT_EQ(PartsFit(Wide(c.path)), c.fits);
  }
}

// A path the plain calls take stays the name given; a longer one is the
// full path with the prefix that lifts MAX_PATH.
TEST(WideText, ALongPathGetsThePrefixThatLiftsTheLimit) {
  const std::u16string deep(kDeepPath.begin(), kDeepPath.end());
  const std::u16string fits = u"C:\\" + std::u16string(kLongestPlainPath - 3, u'a');
  const std::u16string longer = fits + u"b";
  struct Case {
    const char* what;
    std::u16string name, full, path;
  } cases[] = {
      {"short: the name as given", u"sub\\x.inp", u"C:\\work\\sub\\x.inp", u"sub\\x.inp"},
      {"short: a device", u"nul.out", u"\\\\.\\nul", u"nul.out"},
      {"259 units: the name as given", u"x", fits, u"x"},
      {"260 units: the full path", u"x", longer, u"\\\\?\\" + longer},
      {"on a drive", deep, u"C:\\work\\" + deep, u"\\\\?\\C:\\work\\" + deep},
      {"on a share", deep, u"\\\\server\\share\\" + deep, u"\\\\?\\UNC\\server\\share\\" + deep},
      {"prefixed already", u"\\\\?\\C:\\" + deep, u"\\\\?\\C:\\" + deep, u"\\\\?\\C:\\" + deep},
      {"a device path", u"\\\\.\\pipe\\" + deep, u"\\\\.\\pipe\\" + deep, u"\\\\.\\pipe\\" + deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WideUnit> to(kLongestWidePath);
    std::size_t length = 0;
    ASSERT_TRUE(FormWidePath(Wide(c.name), Wide(c.full), to.data(), to.size(), length));
    EXPECT_EQ(WideString(to.data(), length), Wide(c.path));
  }
  // The prefix may not push the path past what the calls take.
  const WideString full = Wide(u"C:\\" + std::u16string(kLongestWidePath - 7, u'a'));
  std::vector<WideUnit> to(kLongestWidePath);
  std::size_t length = 0;
  EXPECT_TRUE(FormWidePath(full, full, to.data(), to.size(), length));
  EXPECT_EQ(length, kLongestWidePath);
  EXPECT_FALSE(FormWidePath(full + WideUnit('a'), full + WideUnit('a'), to.data(), to.size(), length));
}

// The console's code page, as the tests stand it in: ISO 8859-1 with one
// pair, 83 5C, that reads as the katakana so (ソ) does in Shift-JIS.
std::size_t FakeCodePage(std::string_view bytes, WideUnit* to, std::size_t& units) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  units = 1;
  if (lead != 0x83) {
    to[0] = WideUnit(lead);
    return 1;
  }
  if (bytes.size() < 2) return 0;
  to[0] = WideUnit(0x30BD);
  return 2;
}

std::u16string ConsoleText(std::string_view text, bool more, std::size_t room, std::size_t& taken) {
  std::vector<WideUnit> to(room);
  std::size_t length = 0;
  taken = ConsoleTextToWide(text, more, FakeCodePage, to.data(), room, length);
  return std::u16string(to.begin(), to.begin() + std::ptrdiff_t(length));
}

// Console text: UTF-8 as itself, anything else in the console's code page,
// as it showed before; a character cut by the end of a write waits for the
// next one.
TEST(WideText, ConsoleTextShowsUtf8AndTheConsolesCodePage) {
  constexpr std::size_t kAll = std::string::npos;
  struct Case {
    const char* what;
    std::string text;
    bool more;
    std::size_t room;
    std::u16string shown;
    std::size_t taken;  // the bytes taken; kAll: the whole text
  } cases[] = {
      {"a name in UTF-8", "Input filename:  \u30e2\u30fc\u30bf\u30fc.ASM\r\n", true, 64,
       u"Input filename:  \u30e2\u30fc\u30bf\u30fc.ASM\r\n", kAll},
      {"a source line in the code page", "; \x83\x5C caf\xE9\r\n", true, 64, u"; \u30bd caf\u00e9\r\n", 11},
      {"a character cut by the end, more to come", "ab\xE3\x83", true, 64, u"ab", 2},
      {"a code-page pair cut by the end, more to come", "ab\x83", true, 64, u"ab", 2},
      {"a character cut by the end for good", "ab\xE3\x83", false, 64, u"ab\u00e3\ufffd", 4},
      {"a code-page pair cut for good", "ab\x83", false, 64, u"ab\ufffd", 3},
      {"room for a pair's first half only", "a\U0001d11e", true, 2, u"a", 1},
      {"room for the pair", "a\U0001d11e", true, 3, u"a\U0001d11e", kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t taken = 0;
    EXPECT_EQ(ConsoleText(c.text, c.more, c.room, taken), c.shown);
    EXPECT_EQ(taken, c.taken == kAll ? c.text.size() : c.taken);
  }
}

}  // namespace
}  // namespace varnoske

#include "expressions/expression.h"

#include <string_view>

#include "characters.h"
#include "name_index.h"

namespace varnoske {

namespace {

constexpr char kSentinel = kCr;  // kept just behind the last character
constexpr std::string_view kDoubleQuoteText = "\"";
constexpr char kAsterisk = '*';
constexpr int kBinary = 2;
constexpr int kOctal = 8;
constexpr int kDecimal = 10;
constexpr int kHex = 16;
constexpr int kNoDigit = 99;              // digit value of a character that is no digit at all
constexpr int kLeadingZeroMinDigits = 2;  // a lone 0 keeps its zero in base 16

int OperandEnd = 1;  // start of the closing texts of HIGH and LOW (just behind the text while none)

// What the listener is told: the tokens of the text as given, by where they
// stood in it. Every change lies inside the token being translated, so the
// text from the scan position on is the text as given, moved by Shift.
int TellColumn = 0;  // column in the line as read of the text's first character; 0: nothing is told
int Shift = 0;       // places the characters in front of OperandEnd moved by the changes so far
int GivenStart = 0;  // where the token being translated stood in the text as given; 0: it is not told

// A radix letter, after the digits or before a quote, and what it becomes.
struct RadixLetter {
  char letter;
  int radix;
  std::string_view prefix;  // the CALM prefix, quote included
};

constexpr RadixLetter kRadixLetters[] = {
    {'B', kBinary, "2'"},   {'O', kOctal, "8'"}, {'Q', kOctal, "8'"},
    {'D', kDecimal, "10'"}, {'H', kHex, "16'"},  {'X', kHex, "16'"},
};

// How an operator word is rewritten.
enum class OperatorForm {
  kParenthesised,  // the word becomes "(" and the closing text goes behind the operand
  kReplaced,       // the word gives way to the new text
  kDotted,         // a point on either side of the word, its letters untouched
};

struct OperatorWord {
  std::string_view name;
  OperatorForm form;
  std::string_view text;  // closing text or new text
};

// The closing texts of HIGH and LOW are written in TLCS-42 notation on
// purpose: they go behind the operand, where the same scan meets them later
// and rewrites them by the rows below and the number rules (SHR becomes
// .SR., AND becomes .AND., H'FF becomes 16'FF). A closing text changed here
// must still come out right after that second look; keep the rows it relies
// on (SHR, AND) in the table.
// clang-format off
constexpr OperatorWord kOperatorWords[] = {
    // name   form                           closing text or new text
    {"HIGH",  OperatorForm::kParenthesised,  ") SHR 8"},
    {"LOW",   OperatorForm::kParenthesised,  ") AND H'FF"},
    {"SHL",   OperatorForm::kReplaced,       ".SL."},
    {"SHR",   OperatorForm::kReplaced,       ".SR."},
    {"MOD",   OperatorForm::kDotted,         ""},
    {"NOT",   OperatorForm::kDotted,         ""},
    {"AND",   OperatorForm::kDotted,         ""},
    {"XOR",   OperatorForm::kDotted,         ""},
    {"OR",    OperatorForm::kDotted,         ""},
};
// clang-format on

constexpr NameIndex kOperatorIndex(kOperatorWords);

// Characters of the longest operator name: a longer word is none of them.
constexpr std::size_t kLongestOperator = [] {
  std::size_t longest = 0;
  for (const OperatorWord& op : kOperatorWords) longest = op.name.size() > longest ? op.name.size() : longest;
  return longest;
}();
static_assert(kLongestOperator <= kLongestPackedName, "an operator name fits in a packed name");

// --- Character classes ---------------------------------------------------

// A letter of either case or a digit: after an asterisk it makes the
// asterisk a multiplication sign.
constexpr bool IsAlphanumeric(char c) { return IsDecimalDigit(c) || IsUpperLetter(c) || IsLowerLetter(c); }

// A word is made of identifier characters. The texts come upper-cased, so a
// word starts only where an upper-case letter is followed by an identifier
// character that is not a lower-case letter: a one-letter name such as L2D
// is then taken whole, not as a letter and a number.
constexpr bool IsUpperWordChar(char c) { return IsIdentChar(c) && !IsLowerLetter(c); }

// Value of a digit 0 to 9 or A to F (upper case only); kNoDigit for any other.
int DigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNoDigit;
}

bool IsHexDigit(char c) { return DigitValue(c) < kHex; }
bool IsSuffixFollower(char c) { return IsHexDigit(c) || c == 'H' || c == 'O' || c == 'Q' || c == 'X'; }

// The radix class a digit sets: the smallest base above 2 that holds it;
// 0 and 1 leave the class as it is.
int RadixClassOf(int digit, int radixClass) {
  if (digit >= kDecimal) return kHex;
  if (digit >= kOctal) return kDecimal;
  if (digit >= kBinary) return kOctal;
  return radixClass;
}

// The row of kRadixLetters for every byte value; nullptr for no radix letter.
constexpr auto kRadixLetterOf = [] {
  struct Table {
    const RadixLetter* of[256];
  } table{};
  for (const RadixLetter& r : kRadixLetters) table.of[static_cast<unsigned char>(r.letter)] = &r;
  return table;
}();

const RadixLetter* FindRadixLetter(char c) { return kRadixLetterOf.of[static_cast<unsigned char>(c)]; }

// --- Reading and editing the text ------------------------------------------

// The character at a position; a position past the end reads as the sentinel.
char Peek(const LineText& text, int pos) { return pos <= text.Length() ? text[pos] : kSentinel; }

void WriteSentinel(LineText& text) { text[text.Length() + 1] = kSentinel; }

// Inserts piece before pos; what is pushed past the last place is lost.
void InsertText(LineText& text, int pos, std::string_view piece) {
  if (pos > text.Length() + 1) return;
  text.Insert(pos, piece);
  if (pos > OperandEnd) return;
  const int room = LineText::kMax + 1 - pos;
  const int added = int(piece.size()) < room ? int(piece.size()) : room;
  OperandEnd += added;
  Shift += added;
  if (OperandEnd > text.Length() + 1) OperandEnd = text.Length() + 1;
}

void DeleteText(LineText& text, int pos, int count) {
  if (pos < OperandEnd) {
    const int taken = (count < OperandEnd - pos) ? count : OperandEnd - pos;
    OperandEnd -= taken;
    Shift -= taken;
  }
  text.Delete(pos, count);
}

// Tells the listener of the token being translated, which ends just in
// front of next (a position in the text as the token's rule left it, which
// may lie past what is left of the text as given: behind it the closing
// texts of HIGH and LOW, or nothing when the text was cut), and returns
// next.
int Told(int next, TokenKind kind) {
  if (GivenStart == 0) return next;
  const int end = (next < OperandEnd ? next : OperandEnd) - Shift;
  if (end > GivenStart) TokenListener(TellColumn + GivenStart - 1, end - GivenStart, kind);
  return next;
}

// Puts a closing text in front of those appended before, so that the
// operators nest as written.
void InsertClosingText(LineText& text, std::string_view closing) { text.Insert(OperandEnd, closing); }

// --- Numbers -------------------------------------------------------------

// Passes over the digits of a number from s on, with its radix class, and
// returns the position of the character that stopped the scan. A B (binary
// so far) or a D (decimal at most) is the radix letter behind the digits
// unless a digit or a radix letter follows it.
int ScanNumber(const LineText& text, int s, int& radixClass) {
  radixClass = kBinary;
  int p = s;
  for (;; ++p) {
    const char ch = Peek(text, p);
    if (!IsHexDigit(ch)) break;
    const bool suffixPossible = !IsSuffixFollower(text[p + 1]);  // p is in the text: at most the sentinel
    if (ch == 'B' && radixClass == kBinary && suffixPossible) break;
    if (ch == 'D' && radixClass <= kDecimal && suffixPossible) break;
    radixClass = RadixClassOf(DigitValue(ch), radixClass);
  }
  return p;
}

// A number with a radix letter after its digits (s to p - 1, the letter at p)
// gets the CALM prefix instead. Returns where the scan goes on.
int TranslateNumber(LineText& text, int s) {
  int radixClass = kBinary;
  const int p = ScanNumber(text, s, radixClass);
  const RadixLetter* suffix = FindRadixLetter(Peek(text, p));
  if (suffix == nullptr || radixClass > suffix->radix) return Told(p, TokenKind::kNumber);
  DeleteText(text, p, 1);
  InsertText(text, s, suffix->prefix);
  int resume = p + int(suffix->prefix.size());  // the character that followed the letter
  const int firstDigit = s + int(suffix->prefix.size());
  if (suffix->radix == kHex && p - s >= kLeadingZeroMinDigits && Peek(text, firstDigit) == '0') {
    DeleteText(text, firstDigit, 1);
    --resume;
  }
  return Told(resume, TokenKind::kNumber);
}

// Passes over the digits of a number written with a radix prefix, starting on
// its quote; returns the position of the first character that is no digit.
int ScanDigits(const LineText& text, int pos, int radix) {
  ++pos;
  while (pos <= text.Length() && DigitValue(UpCase(text[pos])) < radix) ++pos;
  return pos;
}

// A radix letter at s with a quote behind it and a digit of its base after
// the quote (H'FF): the letter becomes the CALM radix. Anything else is left
// to the quote, which then starts a character literal.
int TranslatePrefixedNumber(LineText& text, int s) {
  const RadixLetter* letter = FindRadixLetter(text[s]);
  if (letter == nullptr || DigitValue(UpCase(Peek(text, s + 2))) >= letter->radix) return s + 1;
  // the quote is there already
  const std::string_view base = letter->prefix.substr(0, letter->prefix.size() - 1);
  DeleteText(text, s, 1);
  InsertText(text, s, base);
  return Told(ScanDigits(text, s + int(base.size()), letter->radix), TokenKind::kNumber);
}

// --- Character literals --------------------------------------------------

// 'c' becomes "c", a double quote inside is doubled. A missing closing quote
// is supplied, so that the character behind the literal stays.
int TranslateLiteral(LineText& text, int s) {
  text[s] = kDoubleQuote;
  if (Peek(text, s + 2) == kQuote) {
    text[s + 2] = kDoubleQuote;
  } else if (s + 1 <= text.Length()) {  // a character, but no closing quote
    InsertText(text, s + 2, kDoubleQuoteText);
  }
  if (Peek(text, s + 1) != kDoubleQuote) return Told(s + 3, TokenKind::kLiteral);
  InsertText(text, s + 2, kDoubleQuoteText);
  return Told(s + 4, TokenKind::kLiteral);
}

// --- Words ---------------------------------------------------------------

// Passes over the word from s on; returns the position just behind it, and
// in key the packed upper-case form of the word, or 0 when it is longer than
// any operator name, as none can match it then.
int CollectWord(const LineText& text, int s, std::uint64_t& key) {
  const char* chars = text.chars;
  int p = s;
  while (IsIdentCharFast(chars[p])) ++p;  // the sentinel behind the text stops the scan
  key = 0;
  if (std::size_t(p - s) > kLongestOperator) return p;
  key = PackedName(std::string_view(chars + s, std::size_t(p - s)), [](char c) { return UpCaseFast(c); });
  return p;
}

// Rewrites the operator word at s; returns where the scan goes on.
int RewriteOperator(LineText& text, int s, const OperatorWord& op) {
  const int nameLength = int(op.name.size());
  switch (op.form) {
    case OperatorForm::kParenthesised:
      DeleteText(text, s, nameLength - 1);
      text[s] = '(';
      InsertClosingText(text, op.text);
      return s + 1;
    case OperatorForm::kReplaced:
      DeleteText(text, s, nameLength);
      InsertText(text, s, op.text);
      return s + int(op.text.size());
    case OperatorForm::kDotted:
      InsertText(text, s, ".");
      InsertText(text, s + 1 + nameLength, ".");
      return s + nameLength + 2;
  }
  return s + nameLength;
}

// A name passes whole; an operator word becomes its CALM form.
int TranslateWord(LineText& text, int s) {
  std::uint64_t key = 0;
  const int p = CollectWord(text, s, key);
  const OperatorWord* op = key == 0 ? nullptr : kOperatorIndex.Find(key);
  return op == nullptr ? p : Told(RewriteOperator(text, s, *op), TokenKind::kOperator);
}

// --- Location counter ----------------------------------------------------

// An asterisk is a multiplication sign when an operand stands before it:
// the nearest character that is not blank ends a name, a number, a literal
// or a parenthesised part.
bool FollowsOperand(const LineText& text, int s) {
  int p = s - 1;
  while (p >= 1 && IsBlankChar(text[p])) --p;
  if (p < 1) return false;
  const char c = text[p];
  return IsIdentChar(c) || c == ')' || c == kQuote || c == kDoubleQuote;
}

int TranslateLocationCounter(LineText& text, int s) {
  if (IsAlphanumeric(Peek(text, s + 1)) || FollowsOperand(text, s)) return Told(s + 1, TokenKind::kOperator);
  text[s] = 'A';
  InsertText(text, s + 1, "PC");
  return Told(s + 3, TokenKind::kCounter);
}

// --- Main loop -----------------------------------------------------------

// What the first character of a token makes of it.
enum TokenStart : unsigned char {
  kOtherStart,     // anything else: a radix prefix when a quote follows
  kDigitStart,     // a number
  kQuoteStart,     // a character literal
  kLetterStart,    // a word when a word character follows
  kAsteriskStart,  // the location counter or a multiplication sign
};

// TokenStart for every byte value: one lookup in place of a chain of tests.
constexpr auto kTokenStarts = [] {
  struct Table {
    TokenStart of[256];
  } table{};
  for (int i = 0; i < 256; ++i) {
    const char c = char(i);
    table.of[i] = IsDecimalDigit(c)  ? kDigitStart
                  : c == kQuote      ? kQuoteStart
                  : IsUpperLetter(c) ? kLetterStart
                  : c == kAsterisk   ? kAsteriskStart
                                     : kOtherStart;
  }
  return table;
}();

// Translates the token that starts at s; returns where the next one starts.
int TranslateToken(LineText& text, int s) {
  const char ch = text[s];
  const char next = text[s + 1];  // s is in the text: at most the sentinel
  switch (kTokenStarts.of[static_cast<unsigned char>(ch)]) {
    case kDigitStart: return TranslateNumber(text, s);
    case kQuoteStart: return TranslateLiteral(text, s);
    case kLetterStart:
      if (IsUpperWordChar(next)) return TranslateWord(text, s);
      break;
    case kAsteriskStart: return TranslateLocationCounter(text, s);
    case kOtherStart: break;
  }
  if (next == kQuote) return TranslatePrefixedNumber(text, s);
  return s + 1;
}

}  // namespace

void TranslateExpression(LineText& text, int column) {
  if (text.Empty()) return;
  WriteSentinel(text);
  OperandEnd = text.Length() + 1;
  TellColumn = TokenListener != nullptr ? column : 0;
  Shift = 0;
  for (int pos = 1; pos <= text.Length();) {
    GivenStart = TellColumn > 0 && pos < OperandEnd ? pos - Shift : 0;
    pos = TranslateToken(text, pos);
    WriteSentinel(text);
  }
}

void ListOperatorWords(VocabularyRow row) {
  for (const OperatorWord& op : kOperatorWords) {
    char dotted[kLongestOperator + 2];  // the word between two points
    std::string_view calm;
    switch (op.form) {
      case OperatorForm::kParenthesised: break;
      case OperatorForm::kReplaced: calm = op.text; break;
      case OperatorForm::kDotted:
        dotted[0] = '.';
        op.name.copy(dotted + 1, op.name.size());
        dotted[op.name.size() + 1] = '.';
        calm = std::string_view(dotted, op.name.size() + 2);
        break;
    }
    row(op.name, calm);
  }
}

}  // namespace varnoske

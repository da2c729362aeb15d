#include "statements/mnemonic_table.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine/scanner.h"
#include "statements/data_list.h"
#include "statements/operand_rewriters.h"

namespace varnoske {

namespace {

enum class OperandField {
  kNone,          // nothing is read: NOP, RET, HOLD
  kExpression,    // RewriteExpressionOperand
  kSingle,        // RewriteSingleOperand
  kJumpTarget,    // RewriteJumpTarget with the row's prefix
  kSwappedPair,   // RewriteSwappedPair
  kPair,          // RewriteOperandPair
  kBit,           // RewriteBitOperand
  kTestp,         // RewriteTestpOperand
  kRemainder,     // passed over unchanged with SkipRemainder
  kDataList,      // TranslateDataList
  kRadixName,     // the radix name of BASE
};

constexpr std::size_t kLongestName = 8;  // characters of a name that fit in a packed key

// The characters of a name of at most kLongestName characters packed into one
// number, the first in the lowest byte, so that a name is compared in one go.
constexpr std::uint64_t PackedName(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = name.size(); i-- > 0;) key = key << 8 | static_cast<unsigned char>(name[i]);
  return key;
}

struct Mnemonic {
  constexpr Mnemonic(std::string_view name, std::string_view replacement, OperandField operands,
                     std::string_view prefix = "")
      : name(name), replacement(replacement), operands(operands), prefix(prefix), key(PackedName(name)) {}

  std::string_view name;         // as Ident holds it
  std::string_view replacement;  // the CALM name; empty: the name stays as written
  OperandField operands;         // how the operand field is rewritten
  std::string_view prefix;       // put in front of a jump target
  std::uint64_t key;             // PackedName(name)
};

using enum OperandField;

// One table per length of name, so a name is compared only with names as long.
constexpr Mnemonic kLength1[] = {
    {"B", "JUMP,GS", kJumpTarget},
};
constexpr Mnemonic kLength2[] = {
    {"BC", "JUMP,CS", kJumpTarget},   {"BR", "JUMP", kJumpTarget},
    {"BS", "JUMP,GS", kJumpTarget, "10^"},
    {"IN", "MOVE", kPair},            {"LD", "MOVE", kSwappedPair},
    {"OR", "", kSwappedPair},         {"ST", "MOVE", kPair},
};
constexpr Mnemonic kLength3[] = {
    {"ADD", "", kSwappedPair},        {"AND", "", kSwappedPair},
    {"BNC", "JUMP,CC", kJumpTarget},  {"BSS", "JUMP,GS", kJumpTarget, "!"},
    {"CLR", "", kBit},                {"DEC", "", kSingle},
    {"INC", "", kSingle},             {"LDH", "MOVEH", kSwappedPair},
    {"LDL", "MOVEL", kSwappedPair},   {"MOV", "MOVE", kPair},
    {"NOP", "", kNone},               {"OUT", "MOVE", kPair},
    {"RET", "", kNone},               {"SET", "", kBit},
    {"XOR", "", kSwappedPair},        {"END", ".END", kRemainder},
    {"ORG", ".LOC", kExpression},     {"RES", ".BLK.8", kExpression},
};
constexpr Mnemonic kLength4[] = {
    {"ADDC", "", kSwappedPair},       {"HOLD", "STOP", kNone},
    {"TEST", "", kBit},               {"BASE", ".BASE", kRadixName},
    {"CSEG", ".APC    0 ; CSEG", kRemainder},
    {"DATA", ".DATA.8", kDataList},
    {"DSEG", ".APC    1 ; DSEG", kRemainder},
};
constexpr Mnemonic kLength5[] = {
    {"CALLS", "CALL", kJumpTarget},   {"SUBRC", "ISUBB", kSwappedPair},
    {"TESTP", "MOVE", kTestp},
};
constexpr Mnemonic kLength6[] = {
    {"CALLSS", "CALL", kJumpTarget, "2*"},
};

constexpr std::span<const Mnemonic> kMnemonicsByLength[] = {
    {}, kLength1, kLength2, kLength3, kLength4, kLength5, kLength6,
};

struct RadixName {
  std::string_view name;     // the operand of BASE
  std::string_view written;  // the CALM radix
};

constexpr RadixName kRadixNames[] = {
    {"BIN", "10'2"}, {"OCT", "10'8"}, {"DEC", "10'10"}, {"HEX", "10'16"},
};

static_assert(std::size(kMnemonicsByLength) - 1 < kLongestName, "every name fits in a packed key");
static_assert(sizeof Ident.chars >= kLongestName + 1, "Ident holds a whole packed key");

const Mnemonic* FindMnemonic() {
  std::size_t length = std::size_t(Ident.Length());
  if (length >= std::size(kMnemonicsByLength)) return nullptr;
  std::uint64_t key = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&key, Ident.chars + 1, kLongestName);  // PackedName of the first kLongestName characters
    key &= (std::uint64_t(1) << (8 * length)) - 1;     // length < kLongestName: the name's own
  } else {
    key = PackedName(Ident.View());
  }
  for (const Mnemonic& row : kMnemonicsByLength[length])
    if (row.key == key) return &row;
  return nullptr;
}

// Replaces the identifier behind BASE by its CALM radix, or by itself in upper case.
void RewriteRadixName() {
  ReadIdent();
  int start = IdentStart;
  OperandText.Assign(Ident.View());
  for (const RadixName& radix : kRadixNames)
    if (Ident == radix.name) OperandText.Assign(radix.written);
  SpliceOperand(start, OperandText.View());
}

}  // namespace

void TranslateInstruction() {
  SkipBlanks();
  const Mnemonic* row = FindMnemonic();
  if (row == nullptr) return;
  if (!row->replacement.empty()) ReplaceMnemonic(int(row->name.size()), row->replacement);
  switch (row->operands) {
    case kNone: break;
    case kExpression: RewriteExpressionOperand(); break;
    case kSingle: RewriteSingleOperand(); break;
    case kJumpTarget: RewriteJumpTarget(row->prefix); break;
    case kSwappedPair: RewriteSwappedPair(); break;
    case kPair: RewriteOperandPair(); break;
    case kBit: RewriteBitOperand(); break;
    case kTestp: RewriteTestpOperand(); break;
    case kRemainder: SkipRemainder(); break;
    case kDataList: TranslateDataList(); break;
    case kRadixName: RewriteRadixName(); break;
  }
}

}  // namespace varnoske

#include "statements/mnemonic_table.h"

#include "line/fault_table.h"
#include "line/scanner.h"
#include "name_index.h"
#include "statements/data_list.h"
#include "statements/operand_rewriters.h"

namespace varnoske {

namespace {

enum class OperandField {
  kNone,         // nothing is read: NOP, RET, HOLD
  kExpression,   // RewriteExpressionOperand
  kSingle,       // RewriteSingleOperand
  kJumpTarget,   // RewriteJumpTarget with the row's prefix
  kSwappedPair,  // RewriteSwappedPair
  kPair,         // RewriteOperandPair
  kBit,          // RewriteBitOperand
  kTestp,        // RewriteTestpOperand
  kRemainder,    // passed over unchanged with SkipRemainder
  kDataList,     // TranslateDataList
  kRadixName,    // the radix name of BASE
};

struct Mnemonic {
  constexpr Mnemonic(std::string_view name, std::string_view replacement, OperandField operands,
                     std::string_view prefix = "")
      : name(name), replacement(replacement), operands(operands), prefix(prefix) {}

  std::string_view name;         // as Ident holds it
  std::string_view replacement;  // the CALM name; empty: the name stays as written
  OperandField operands;         // how the operand field is rewritten
  std::string_view prefix;       // put in front of a jump target
};

using enum OperandField;

// clang-format off
constexpr Mnemonic kMnemonics[] = {
    // name     replacement            operand field   prefix
    {"ADD",     "",                    kSwappedPair},
    {"ADDC",    "",                    kSwappedPair},
    {"AND",     "",                    kSwappedPair},
    {"B",       "JUMP,GS",             kJumpTarget},
    {"BC",      "JUMP,CS",             kJumpTarget},
    {"BNC",     "JUMP,CC",             kJumpTarget},
    {"BR",      "JUMP",                kJumpTarget},
    {"BS",      "JUMP,GS",             kJumpTarget,    "10^"},
    {"BSS",     "JUMP,GS",             kJumpTarget,    "!"},
    {"CALLS",   "CALL",                kJumpTarget},
    {"CALLSS",  "CALL",                kJumpTarget,    "2*"},
    {"CLR",     "",                    kBit},
    {"DEC",     "",                    kSingle},
    {"HOLD",    "STOP",                kNone},
    {"IN",      "MOVE",                kPair},
    {"INC",     "",                    kSingle},
    {"LD",      "MOVE",                kSwappedPair},
    {"LDH",     "MOVEH",               kSwappedPair},
    {"LDL",     "MOVEL",               kSwappedPair},
    {"MOV",     "MOVE",                kPair},
    {"NOP",     "",                    kNone},
    {"OR",      "",                    kSwappedPair},
    {"OUT",     "MOVE",                kPair},
    {"RET",     "",                    kNone},
    {"SET",     "",                    kBit},
    {"ST",      "MOVE",                kPair},
    {"SUBRC",   "ISUBB",               kSwappedPair},
    {"TEST",    "",                    kBit},
    {"TESTP",   "MOVE",                kTestp},
    {"XOR",     "",                    kSwappedPair},
    // directives
    {"BASE",    ".BASE",               kRadixName},
    {"CSEG",    ".APC    0 ; CSEG",    kRemainder},
    {"DATA",    ".DATA.8",             kDataList},
    {"DSEG",    ".APC    1 ; DSEG",    kRemainder},
    {"END",     ".END",                kRemainder},
    {"ORG",     ".LOC",                kExpression},
    {"RES",     ".BLK.8",              kExpression},
};
// clang-format on

constexpr NameIndex kMnemonicIndex(kMnemonics);

// A directive is the row whose CALM name is a CALM directive: it starts with a point.
constexpr bool IsDirective(const Mnemonic& row) { return row.replacement.starts_with('.'); }

// The operand field of a pair, in the order given.
constexpr OperandField PairField(PairOrder order) { return order == PairOrder::kSwapped ? kSwappedPair : kPair; }

constexpr bool TakesPair(const Mnemonic& row) { return row.operands == kSwappedPair || row.operands == kPair; }

struct RadixName {
  std::string_view name;     // the operand of BASE
  std::string_view written;  // the CALM radix
};

constexpr RadixName kRadixNames[] = {
    {"BIN", "10'2"},
    {"OCT", "10'8"},
    {"DEC", "10'10"},
    {"HEX", "10'16"},
};

static_assert(sizeof Ident.chars >= 1 + sizeof(std::uint64_t), "PackedChars may read eight characters of Ident");

const Mnemonic* FindMnemonic() {
  if (std::size_t(Ident.Length()) > kLongestPackedName) return nullptr;
  return kMnemonicIndex.Find(PackedChars(Ident.chars + 1, std::size_t(Ident.Length())));
}

// Replaces the identifier behind BASE by its CALM radix, or by itself in upper case.
void RewriteRadixName() {
  ReadIdent();
  int start = IdentStart;
  OperandText.Assign(Ident.View());
  for (const RadixName& radix : kRadixNames) {
    if (!(Ident == radix.name)) continue;
    TellToken(IdentStart, IdentEnd, TokenKind::kOperand);
    OperandText.Assign(radix.written);
  }
  SpliceOperand(start, OperandText.View());
}

}  // namespace

void TranslateInstruction() {
  SkipBlanks();
  const Mnemonic* row = FindMnemonic();
  if (row == nullptr) return;
  TellToken(IdentStart, IdentEnd, IsDirective(*row) ? TokenKind::kDirective : TokenKind::kMnemonic);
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

void ListMnemonics(VocabularyRow row) {
  for (const Mnemonic& mnemonic : kMnemonics) row(mnemonic.name, mnemonic.replacement);
}

void ListRadixNames(VocabularyRow row) {
  for (const RadixName& radix : kRadixNames) row(radix.name, radix.written);
}

void ListOperandPairs(PairOrder order, VocabularyRow row) {
  for (const Mnemonic& mnemonic : kMnemonics)
    if (mnemonic.operands == PairField(order)) row(mnemonic.name, mnemonic.replacement);
}

void WriteFaultExplanation(int code, void (*text)(std::string_view)) {
  const FaultRow* fault = FindFault(code);
  if (fault == nullptr) return;
  text(fault->explanation);
  if (code != kMissingComma) return;
  // The names, ", " between them and " or " in front of the last.
  int left = 0;
  for (const Mnemonic& mnemonic : kMnemonics) left += TakesPair(mnemonic) ? 1 : 0;
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (!TakesPair(mnemonic)) continue;
    --left;
    text(mnemonic.name);
    if (left > 0) text(left == 1 ? " or " : ", ");
  }
}

}  // namespace varnoske

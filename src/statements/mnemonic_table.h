// The instruction and directive vocabulary.
#pragma once

#include <string_view>

#include "vocabulary.h"

namespace varnoske {

// Translates the statement whose name ReadIdent has just read into Ident:
// the name gets its CALM replacement and the operand field its CALM form.
// A name not in the table leaves the line as it is. Besides SourceLine and
// Cursor, which it leaves just behind the operand field, it sets the
// scanner's state on the way (CurrentChar, OperandText, FirstOperand,
// SecondOperand; BASE also Ident, IdentStart and IdentEnd), may report a
// fault (ReportError), raises TextCut when the line is cut, and for DATA does
// what TranslateDataList does (OutFile, CopyLine, StopAtBlank).
void TranslateInstruction();

// Each mnemonic and directive of the table, in its order, with its CALM name.
void ListMnemonics(VocabularyRow row);

// The two orders in which CALM writes the operands of a pair.
enum class PairOrder {
  kSwapped,    // a,b becomes b,a
  kAsWritten,  // a,b stays a,b
};

// Each mnemonic whose operand field is a pair with a comma between (fault
// 42 when the comma is missing) and whose operands CALM writes in the order
// given, in the table's order, with its CALM name.
void ListOperandPairs(PairOrder order, VocabularyRow row);

// Writes what a fault means at length through text: the explanation of its
// row and, for the missing comma, the names of the mnemonics that take a
// pair. Writes nothing for a number that is no fault; allocates nothing.
void WriteFaultExplanation(int code, void (*text)(std::string_view));

// The radix names BASE takes, each with the CALM radix it becomes.
void ListRadixNames(VocabularyRow row);

}  // namespace varnoske

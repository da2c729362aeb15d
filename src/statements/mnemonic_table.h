// The instruction and directive vocabulary.
#pragma once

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

// The radix names BASE takes, each with the CALM radix it becomes.
void ListRadixNames(VocabularyRow row);

}  // namespace varnoske

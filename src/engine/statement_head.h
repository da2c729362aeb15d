// The statement head: labels, EQU and SET, and the hand-over to the mnemonic table.
#pragma once

#include "vocabulary.h"

namespace varnoske {

// Translates the statement of SourceLine from Cursor (on its first non-blank
// character) and checks that nothing is left over behind it. It changes all
// that a statement's translation changes: SourceLine and Cursor, the
// scanner's state (CurrentChar, Ident, IdentStart, IdentEnd, OperandText,
// FirstOperand, SecondOperand), the line's fault (ReportError) and TextCut;
// a DATA list also writes OutFile and clears CopyLine. StopAtBlank is set
// again when it returns.
void TranslateStatement();

// The words that, second on a line, make it an assignment (EQU, SET), each
// with its CALM form.
void ListAssignmentWords(VocabularyRow row);

}  // namespace varnoske

// The statement head: labels, EQU and SET, and the hand-over to the mnemonic table.
#pragma once

#include "vocabulary.h"

namespace varnoske {

// Translates the statement of SourceLine from Cursor (on its first non-blank
// character) and checks that nothing is left over behind it.
void TranslateStatement();

// The words that, second on a line, make it an assignment (EQU, SET), each
// with its CALM form.
void ListAssignmentWords(VocabularyRow row);

}  // namespace varnoske

// Expression translation: one operand text from TLCS-42 into CALM notation.
#pragma once

#include "short_string.h"
#include "vocabulary.h"

namespace varnoske {

// Rewrites the text in place in one pass from left to right: radix numbers,
// character literals, word operators and the location counter. The text
// keeps at most 255 characters; what a rewrite pushes past is lost. Leaves a
// CR just behind the last character (not part of the text); an empty text
// is left alone. Changes text only, and raises TextCut when it is cut.
void TranslateExpression(LineText& text);

// Each word operator with the CALM operator it becomes; HIGH and LOW, which
// become a parenthesis and a shift or mask behind the operand, with none.
void ListOperatorWords(VocabularyRow row);

}  // namespace varnoske

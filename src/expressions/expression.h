// Expression translation: one operand text from TLCS-42 into CALM notation.
#pragma once

#include "short_string.h"
#include "tokens.h"
#include "vocabulary.h"

namespace varnoske {

// Rewrites the text in place in one pass from left to right: radix numbers,
// character literals, word operators and the location counter. The text
// keeps at most 255 characters; what a rewrite pushes past is lost. Leaves a
// CR just behind the last character (not part of the text); an empty text
// is left alone. Changes text only, and raises TextCut when it is cut.
// column: where the text's first character stood in the line as read; each
// token of the text as given is told to TokenListener with its column there
// (the closing texts of HIGH and LOW are not). 0: the text stands in no
// line, and nothing is told.
void TranslateExpression(LineText& text, int column = 0);

// Each word operator with the CALM operator it becomes; HIGH and LOW, which
// become a parenthesis and a shift or mask behind the operand, with none.
void ListOperatorWords(VocabularyRow row);

}  // namespace varnoske

// Register and memory operand names.
#pragma once

#include "short_string.h"
#include "vocabulary.h"

namespace varnoske {

// Rewrites one operand in place into its CALM form: a register or memory
// name from the table, "#" or "%" in front of an expression, or an expression.
// The first eight characters of text's buffer are read whole (PackedChars):
// they must have been set, as in the scanner's texts, which start out zeroed.
// Changes text only, and raises TextCut when text is cut. column: where the
// operand stood in the line as read, for the tokens told to TokenListener
// (see TranslateExpression); 0: nothing is told.
void TranslateOperandName(LineText& text, int column = 0);

// Each register and memory operand name with its CALM form.
void ListOperandNames(VocabularyRow row);

// Each sign in front of an operand ("#", "%") with what it becomes.
void ListOperandPrefixes(VocabularyRow row);

}  // namespace varnoske

// The operand-field rewriters. Each starts with Cursor on the first character
// of the operand field, replaces the field's source text in SourceLine by its
// CALM form, and leaves Cursor just behind the text it put there.
#pragma once

#include <string_view>

namespace varnoske {

void RewriteExpressionOperand();                    // one expression: ORG, RES
void RewriteSingleOperand();                        // one operand name: DEC, INC
void RewriteJumpTarget(std::string_view prefix);    // prefix and an expression: jumps and calls
void RewriteSwappedPair();                          // a,b becomes b,a
void RewriteOperandPair();                          // a,b stays a,b
void RewriteBitOperand();                           // a,n becomes a:#n; a stays a
void RewriteTestpOperand();                         // whatever stands there becomes C,G

}  // namespace varnoske

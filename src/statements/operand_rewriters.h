// The operand-field rewriters. Each starts with Cursor on the first character
// of the operand field, replaces the field's source text in SourceLine by its
// CALM form, and leaves Cursor just behind the text it put there. On the way
// each sets CurrentChar and OperandText (ReadOperand) and raises TextCut when
// the line or an operand is cut; what else one sets is said at it.
#pragma once

#include <string_view>

namespace varnoske {

void RewriteExpressionOperand();                  // one expression: ORG, RES
void RewriteSingleOperand();                      // one operand name: DEC, INC
void RewriteJumpTarget(std::string_view prefix);  // prefix and an expression: jumps and calls
// a,b becomes b,a. Sets FirstOperand and SecondOperand; a missing comma is
// error 42 (ReportError).
void RewriteSwappedPair();
// a,b stays a,b. Sets FirstOperand and SecondOperand; a missing comma is
// error 42 (ReportError).
void RewriteOperandPair();
// a,n becomes a:#n; a stays a. Sets FirstOperand, and SecondOperand when a
// comma follows.
void RewriteBitOperand();
void RewriteTestpOperand();  // whatever stands there becomes C,G

}  // namespace varnoske

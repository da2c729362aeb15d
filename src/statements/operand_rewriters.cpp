#include "statements/operand_rewriters.h"

#include "expressions/expression.h"
#include "line/scanner.h"
#include "statements/operand_name.h"

namespace varnoske {

namespace {

// Reads the first operand, a required comma and the second operand, each
// operand translated as a name.
void ReadOperandPair() {
  ReadOperand();
  FirstOperand = OperandText;
  TranslateOperandName(FirstOperand, OperandColumn);
  ExpectComma();
  ReadOperand();
  SecondOperand = OperandText;
  TranslateOperandName(SecondOperand, OperandColumn);
}

// Splices left, a separator and right in place of the field from start on.
// left is done with once spliced, so the whole text is put together in it.
void SpliceJoined(int start, LineText& left, std::string_view separator, const LineText& right) {
  left.Append(separator);
  left.Append(right.View());
  SpliceOperand(start, left.View());
}

}  // namespace

void RewriteExpressionOperand() {
  int start = Cursor;
  ReadOperand();
  TranslateExpression(OperandText, OperandColumn);
  SpliceOperand(start, OperandText.View());
}

void RewriteSingleOperand() {
  int start = Cursor;
  ReadOperand();
  TranslateOperandName(OperandText, OperandColumn);
  SpliceOperand(start, OperandText.View());
}

void RewriteJumpTarget(std::string_view prefix) {
  int start = Cursor;
  ReadOperand();
  TranslateExpression(OperandText, OperandColumn);
  if (!prefix.empty()) OperandText.Insert(1, prefix);  // the same cut as the prefix followed by the target
  SpliceOperand(start, OperandText.View());
}

void RewriteSwappedPair() {
  int start = Cursor;
  ReadOperandPair();
  SpliceJoined(start, SecondOperand, ",", FirstOperand);
}

void RewriteOperandPair() {
  int start = Cursor;
  ReadOperandPair();
  SpliceJoined(start, FirstOperand, ",", SecondOperand);
}

void RewriteBitOperand() {
  int start = Cursor;
  ReadOperand();
  FirstOperand = OperandText;
  TranslateOperandName(FirstOperand, OperandColumn);
  if (!AcceptComma()) {
    SpliceOperand(start, FirstOperand.View());
    return;
  }
  ReadOperand();
  SecondOperand = OperandText;
  TranslateExpression(SecondOperand, OperandColumn);
  SpliceJoined(start, FirstOperand, ":#", SecondOperand);
}

void RewriteTestpOperand() {
  int start = Cursor;
  ReadOperand();
  OperandText.Assign("C,G");
  SpliceOperand(start, OperandText.View());
}

}  // namespace varnoske

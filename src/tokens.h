// The kinds of token in a source line, as the translation reads it, and the
// listener it tells them to: the browser page colours the source with them,
// so that no second reader of the source has rules of its own. The scanner,
// the statement head, the mnemonic table, the operand rewriters, the DATA
// lists and the expression translation each tell the tokens they take in.
#pragma once

#include <string_view>

namespace varnoske {

enum class TokenKind : unsigned char {
  kLabel,      // a label with its colon; the name an EQU or SET gives a value
  kMnemonic,   // the name of an instruction of the mnemonic table
  kDirective,  // the name of a directive of the mnemonic table, EQU and SET
  kOperand,    // a register or memory name, the # or % in front of an operand, a radix name behind BASE
  kNumber,     // a number, with its radix letter in front or behind when it has one
  kLiteral,    // a character literal, a text string of a DATA list
  kOperator,   // a word operator, an asterisk that multiplies
  kCounter,    // the asterisk of the location counter
  kComment,    // from the semicolon that ends the statement to the line end
  kMarker,     // in the output only: the marker line under a faulty line
};

// The kinds by name, in their order: the page's classes tk-NAME and its
// colours --tk-NAME.
struct TokenKindRow {
  TokenKind kind;
  std::string_view name;
};

inline constexpr TokenKindRow kTokenKinds[] = {
    {TokenKind::kLabel, "label"},       {TokenKind::kMnemonic, "mnemonic"}, {TokenKind::kDirective, "directive"},
    {TokenKind::kOperand, "operand"},   {TokenKind::kNumber, "number"},     {TokenKind::kLiteral, "literal"},
    {TokenKind::kOperator, "operator"}, {TokenKind::kCounter, "counter"},   {TokenKind::kComment, "comment"},
    {TokenKind::kMarker, "marker"},
};

// Told of every token the translation takes in, from left to right: the
// column of its first character in the line as read (from 1), its length
// and its kind. A token the translation does not read, such as the rest of
// a line after a fault, is not told. Null: nobody listens, and no column is
// worked out.
inline void (*TokenListener)(int column, int length, TokenKind kind) = nullptr;

}  // namespace varnoske

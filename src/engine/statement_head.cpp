#include "engine/statement_head.h"

#include "expressions/expression.h"
#include "line/scanner.h"
#include "statements/mnemonic_table.h"

namespace varnoske {

namespace {

struct Assignment {
  std::string_view word;         // the second word of the statement
  std::string_view replacement;  // its CALM form
};

constexpr Assignment kAssignments[] = {
    {"EQU", "="},
    {"SET", "=="},
};

const Assignment* FindAssignment() {
  for (const Assignment& row : kAssignments)
    if (Ident == row.word) return &row;
  return nullptr;
}

// True when the word at Cursor may be one of kAssignments: it starts with
// the first letter of one. Most statements are let through on this alone.
bool MayBeAssignment() {
  const char first = UpCase(LineChar(Cursor));
  for (const Assignment& row : kAssignments)
    if (first == row.word[0]) return true;
  return false;
}

// Rewrites the directive word and the expression behind it, which runs over
// blanks up to a comma, the comment or the line end.
void TranslateAssignment(const Assignment& assignment) {
  ReplaceMnemonic(int(assignment.word.size()), assignment.replacement);
  SkipBlanks();
  int start = Cursor;
  StopAtBlank = false;
  ReadOperand();
  StopAtBlank = true;
  TranslateExpression(OperandText, OperandColumn);
  SpliceOperand(start, OperandText.View());
}

}  // namespace

void TranslateStatement() {
  if (AtStatementEnd()) {  // an empty or comment line stays untouched
    TellComment();
    return;
  }
  ReadIdent();
  if (!Ident.Empty()) {
    if (Accept(':')) {  // a label needs its colon right behind it
      TellToken(IdentStart, Cursor, TokenKind::kLabel);
      SkipBlanks();
      ReadIdent();
    } else {
      SkipBlanks();
      if (MayBeAssignment()) {
        ShortString<32> firstWord = Ident;
        int firstStart = IdentStart;
        int firstEnd = IdentEnd;
        ReadIdent();
        if (const Assignment* assignment = FindAssignment()) {
          TellToken(firstStart, firstEnd, TokenKind::kLabel);
          TellToken(IdentStart, IdentEnd, TokenKind::kDirective);
          TranslateAssignment(*assignment);
          Ident.Clear();
        } else {
          Ident = firstWord;
          IdentStart = firstStart;
          IdentEnd = firstEnd;
          Cursor = firstEnd;
        }
      }
    }
    if (!Ident.Empty()) TranslateInstruction();
  }
  CheckStatementEnd();
}

void ListAssignmentWords(VocabularyRow row) {
  for (const Assignment& assignment : kAssignments) row(assignment.word, assignment.replacement);
}

}  // namespace varnoske

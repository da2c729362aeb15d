// The faults and warnings a translation reports, and their words: the one
// home of what each means, for standard error, the console's report, the
// browser page and the README's table, which `make docs-check` compares with
// this one.
#pragma once

#include <string_view>

namespace varnoske {

// The faults the translation finds; the numbers are the ones reported.
enum FaultCode : int {
  kQuoteAtLineEnd = 2,  // END, CSEG or DSEG: a quote stands last before the line end
  kMissingComma = 42,   // the comma between the two operands of a pair is missing
  kLeftOver = 46,       // text left over after the statement
};

// One row of the fault table.
struct FaultRow {
  FaultCode code;
  std::string_view meaning;  // in short: the error line on standard error, the page's fault list
  // At more length: the README's table, the page on pointing. The mnemonic
  // table writes it (WriteFaultExplanation), and goes on after the missing
  // comma's with the names of the mnemonics that take a pair.
  std::string_view explanation;
};

inline constexpr FaultRow kFaults[] = {
    {kQuoteAtLineEnd, "quote at the end of an END, CSEG or DSEG statement",
     "in the rest of an END, CSEG or DSEG statement a quote stands last before the line end"},
    {kMissingComma, "comma missing between the two operands", "the comma is missing between the two operands of "},
    {kLeftOver, "text left over after the statement",
     "text left over after the statement (an operand after an unknown name, a label without its colon, a blank "
     "inside an operand, a third operand, ...)"},
};

// The row of a fault code; null for a number that is no fault.
constexpr const FaultRow* FindFault(int code) {
  for (const FaultRow& row : kFaults)
    if (row.code == code) return &row;
  return nullptr;
}

// What a fault code means in short; empty for a number that is no fault.
constexpr std::string_view FaultMeaning(int code) {
  const FaultRow* row = FindFault(code);
  return row != nullptr ? row->meaning : std::string_view();
}

// The warnings, each about one source line; standard error gives them as
// "NAME:LINE: warning: WORDS".
enum class WarningKind : int {
  kLongLine = 1,  // the line was longer than a line holds as read: its end was dropped
  kCutLine = 2,   // the line's translation grew past what a line or an operand holds: its end was dropped
};

// The kinds of warning by name, for the browser page.
struct WarningKindRow {
  WarningKind kind;
  std::string_view name;
};

inline constexpr WarningKindRow kWarningKinds[] = {
    {WarningKind::kLongLine, "long-line"},
    {WarningKind::kCutLine, "cut-line"},
};

// Writes the words of a warning through text and number, which take the
// fixed words and the count of characters dropped (a long line's). Writes
// nothing else; it allocates nothing.
void WriteWarningWords(WarningKind kind, long long dropped, void (*text)(std::string_view), void (*number)(long long));

}  // namespace varnoske

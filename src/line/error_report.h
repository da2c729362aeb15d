// Where faults in the source are reported: the error record of the current
// line and the report on the console. Only the first fault of a line is
// recorded, counted and shown; the translation of the line always goes on.
#pragma once

#include <string_view>

#include "line/fault_table.h"
#include "short_string.h"

namespace varnoske {

// What a marker line starts with, on the console and in the output: in
// front of the caret, which points at the fault and is followed by its
// number ("^ 42"), and of a failed DATA statement's text that a marker line
// repeats.
constexpr std::string_view kMarkerLead = "^ ";

extern LineText ErrorLine;       // the line as it stood at its first fault, without the sentinel
extern int ErrorPos;             // Cursor at the line's first fault; 0: no fault so far
extern int ErrorCode;            // number of the line's first fault
extern long long ErrorCount;     // faults reported in the run (lines with a fault); never wraps
extern bool ConsoleAtLineStart;  // the console cursor stands at the start of a line

// Records, counts and shows the first fault of the current line at Cursor:
// when ErrorPos is 0, sets ErrorLine, ErrorPos, ErrorCode, adds one to
// ErrorCount and writes the line and its caret line on the console (ending a
// line of progress stars first, see EndProgressLine). A later fault of the
// same line changes nothing.
void ReportError(FaultCode code);
// Ends a console line of progress stars, if one is open, and sets
// ConsoleAtLineStart.
void EndProgressLine();

// The indent of a caret line that points at position pos of line: TABs
// stay TABs, anything else becomes a blank. The text lasts until the next
// call, which writes over it.
std::string_view CaretIndent(std::string_view line, int pos);

// The number of a fault code as text, without an allocation. The text lasts
// until the next call, which writes over it.
std::string_view FaultNumber(int code);

}  // namespace varnoske

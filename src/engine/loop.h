// The line-by-line translation loop, the error record and the error reports.
#pragma once

#include "short_string.h"

namespace varnoske {

extern long long LineCount;      // lines read so far, every line counted; never wraps
extern int ProgressCount;        // lines read since the last progress star, 0..99 between lines
extern bool CopyLine;            // the loop writes the translated line; cleared when a DATA list wrote it
extern bool ConsoleAtLineStart;  // the console cursor stands at the start of a line
extern LineText ErrorLine;       // the line as it stood at its first fault, without the sentinel
extern int ErrorPos;             // Cursor at the line's first fault; 0: no fault so far
extern int ErrorCode;            // number of the line's first fault
extern long long ErrorCount;     // faults reported in the run (lines with a fault); never wraps

// Told of every fault that ReportError counts: the number of the line, the
// column of the caret (ErrorPos, in the line as it stood then) and the code.
// Null: nobody listens. The browser page lists the faults with it.
extern void (*FaultListener)(long long line, int column, int code);

// Writes the header line, then translates InFile line by line into OutFile.
void TranslateSource();
// Records, counts and shows the first fault of the current line.
void ReportError(int code);
// Ends a console line of progress stars, if one is open.
void EndProgressLine();

}  // namespace varnoske

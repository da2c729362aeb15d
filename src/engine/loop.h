// The line-by-line translation loop over the run's state (line/run_state.h).
#pragma once

#include "line/fault_table.h"
#include "line/run_state.h"

namespace varnoske {

// A fresh run: counters at zero, flags as at the start, echo off. Sets
// EchoLines, LineCount, ProgressCount, CopyLine, ErrorPos, ErrorCount,
// ConsoleAtLineStart and StopAtBlank; the files are left as they are.
void ResetRun();

// Told of every fault that ReportError counts, once its line is translated:
// the number of the line, the column of the caret (ErrorPos, in the line as
// it stood then) and the code. Null: nobody listens. The browser page lists
// the faults with it.
extern void (*FaultListener)(long long line, int column, int code);

// Told of every warning as standard error gets it: the number of the line,
// the kind and, for a line too long as read, how many characters were
// dropped (0 for the other kind). WriteWarningWords gives its words. Null:
// nobody listens. The browser page lists the warnings with it.
extern void (*WarningListener)(long long line, WarningKind kind, long long dropped);

// Told of every source line once it is translated: its number, the number
// of the first output line it gave (the header line is line 1) and how many
// output lines it gave (the translated line, DATA lines, marker lines). Null:
// nobody listens. The browser page pairs the lines of its two panes with it.
extern void (*LineListener)(long long line, long long firstOutputLine, long long outputLines);

// Told as often as the console gets a progress star (every 100 lines read),
// with /D too: the number of lines read so far. Null: nobody listens. The
// browser page shows a long translation's progress with it.
extern void (*ProgressListener)(long long lines);

// Translates the line closed in SourceLine (CloseSourceLine) as the loop
// translates each line it reads: Cursor from the start, no fault yet,
// CopyLine set, and the statement (TranslateStatement) translated. Writes
// only what the statement writes itself: a DATA list's lines to OutFile, a
// fault's report to the console. The loop's counters are the caller's.
void TranslateLine();

// Writes the header line, then translates InFile line by line into OutFile:
// reads each line into SourceLine, counts it (LineCount, ProgressCount),
// echoes it or shows a star on the console, translates it (see
// TranslateStatement) and writes it with its marker lines; warnings and
// error lines go to standard error, and the listeners are told. Leaves the
// last line's state behind (SourceLine, Cursor, the error record, the
// scanner's state); TextCut is lowered after each line.
void TranslateSource();

}  // namespace varnoske

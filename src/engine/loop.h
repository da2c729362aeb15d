// The line-by-line translation loop and the state of one run: its two files,
// the echo setting and the counters. The driver opens the files and sets
// the echo; everything else here is the loop's.
#pragma once

#include "platform/text_file.h"

namespace varnoske {

extern TextInput InFile;    // the TLCS-42 source, open for reading during the translation
extern TextOutput OutFile;  // the CALM output, created before the translation
extern bool EchoLines;      // /D: every source line is echoed, no progress stars
extern long long LineCount; // lines read so far, every line counted; never wraps
extern int ProgressCount;   // lines read since the last progress star, 0..99 between lines
extern bool CopyLine;       // the loop writes the translated line; cleared when a DATA list wrote it

// A fresh run: counters at zero, flags as at the start, echo off. The files
// are left as they are.
void ResetRun();

// Told of every fault that ReportError counts, once its line is translated:
// the number of the line, the column of the caret (ErrorPos, in the line as
// it stood then) and the code. Null: nobody listens. The browser page lists
// the faults with it.
extern void (*FaultListener)(long long line, int column, int code);

// Told of every source line once it is translated: its number, the number
// of the first output line it gave (the header line is line 1) and how many
// output lines it gave (the translated line, DATA lines, marker lines). Null:
// nobody listens. The browser page pairs the lines of its two panes with it.
extern void (*LineListener)(long long line, long long firstOutputLine, long long outputLines);

// Writes the header line, then translates InFile line by line into OutFile.
void TranslateSource();

}  // namespace varnoske

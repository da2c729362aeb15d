// The state of one run that lasts from line to line: its two files, the echo
// setting, the counters and whether the loop writes the translated line. The
// driver opens the files and sets the echo; the loop reads and writes the
// rest, and a DATA list writes its lines into OutFile and clears CopyLine.
#pragma once

#include "platform/text_file.h"

namespace varnoske {

extern TextInput InFile;     // the TLCS-42 source, open for reading during the translation
extern TextOutput OutFile;   // the CALM output, created before the translation
extern bool EchoLines;       // /D: every source line is echoed, no progress stars
extern long long LineCount;  // lines read so far, every line counted; never wraps
extern int ProgressCount;    // lines read since the last progress star, 0..99 between lines
extern bool CopyLine;        // the loop writes the translated line; cleared when a DATA list wrote it

}  // namespace varnoske

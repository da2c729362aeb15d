// The console: standard output for text, standard input for replies, and
// standard error for warnings and error lines. Output is held in blocks and
// written out in few calls, so that a run with many faults or with /D stays
// fast; a person at a terminal still sees each line as it comes, and a report
// stays next to its error line when both streams are one file. A console that
// cannot be written or read stops the run at once, as a fatal I/O fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnoske {

// Prepares the process's standard streams and signals (see SystemStart).
void ConsoleStart();

void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(char c);
void ConsoleWriteInt(long long value);
// Writes a line end; on a terminal the line is written out at once.
void ConsoleWriteLineEnd();
// Writes out everything held, the console's and standard error's.
void ConsoleFlush();
// Writes out everything held when a person watches the console (a
// terminal), as after a progress star.
void ConsoleFlushIfWatched();

// Flushes what it can and ignores any fault; for the way out of a fatal fault.
void ConsoleFlushQuietly();

// Bytes of a reply that are kept; no file name is longer.
constexpr std::size_t kLongestReply = 4096;

// Reads one line without its line end ("\n", or "\r\n"); an exhausted input
// reads as an empty line. Of a longer line the first kLongestReply bytes are
// kept and the rest, up to its line end, is read and dropped, so memory
// stays flat whatever standard input holds. Returns false when the input
// was exhausted.
bool ConsoleReadLine(std::string& line);

// Standard error, for warnings and error lines, held in a block unless a
// person watches it (see console.cpp). A fault there is ignored, as there
// is nowhere left to tell of it.
void DiagnosticWrite(std::string_view text);
void DiagnosticWriteInt(long long value);
void DiagnosticWriteLineEnd();

// Tests, fuzzers and the browser page capture the console and the
// diagnostics in strings instead of the standard streams. Null: the real ones.
extern std::string* ConsoleCapture;     // receives console output when set
extern std::string* DiagnosticCapture;  // receives diagnostics when set

}  // namespace varnoske

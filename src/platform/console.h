// The console: standard output for text, standard input for replies, and
// standard error for diagnostics. Console text is written out at every line
// end, every prompt and every progress star (ConsoleFlush), so a fault there
// stops the run at once: a failed write or read is a fatal I/O fault.
#pragma once

#include <string>
#include <string_view>

namespace varnoske {

// Prepares the process's standard streams and signals (see SystemStart).
void ConsoleStart();

void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(char c);
void ConsoleWriteInt(long long value);
// Writes a line end and then the whole line.
void ConsoleWriteLineEnd();
void ConsoleFlush();

// Flushes what it can and ignores any fault; for the way out of a fatal fault.
void ConsoleFlushQuietly();

// Reads one line without its line end ("\n", or "\r\n"); an exhausted input
// reads as an empty line. Returns false when the input was exhausted.
bool ConsoleReadLine(std::string& line);

// Standard error, for warnings: each line is written out at its end. A fault
// there is ignored, as there is nowhere left to tell of it.
void DiagnosticWrite(std::string_view text);
void DiagnosticWriteInt(long long value);
void DiagnosticWriteLineEnd();

// Tests, fuzzers and the browser page capture the console and the
// diagnostics in strings instead of the standard streams. Null: the real ones.
extern std::string* ConsoleCapture;     // receives console output when set
extern std::string* DiagnosticCapture;  // receives diagnostics when set

}  // namespace varnoske

// The console: standard output for text, standard input for replies.
// Output is buffered and flushed before every prompt, after every progress
// star and at the end; a failed write or read is a fatal I/O fault.
#pragma once

#include <string>
#include <string_view>

namespace varnoske {

// Makes sure descriptors 0 to 2 are taken, so that no file opened later can
// land on them; a console descriptor that was closed stays unusable (EBADF).
// Also turns SIGPIPE into an EPIPE write error.
void ConsoleStart();

void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(char c);
void ConsoleWriteInt(long long value);
void ConsoleWriteLineEnd();
void ConsoleFlush();

// Flushes what it can and ignores any fault; for the way out of a fatal fault.
void ConsoleFlushQuietly();

// Reads one line without its line end ("\n", or "\r\n"); an exhausted input
// reads as an empty line. Returns false when the input was exhausted.
bool ConsoleReadLine(std::string& line);

// Tests and fuzzers capture the console in a string instead of standard
// output. Null: the real console.
extern std::string* ConsoleCapture;  // receives console output when set

}  // namespace varnoske

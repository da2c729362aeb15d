#include "platform/console.h"

#include <cerrno>
#include <cstring>

#include "decimal.h"
#include "platform/fatal.h"
#include "platform/system.h"

namespace varnoske {

std::string* ConsoleCapture = nullptr;
std::string* DiagnosticCapture = nullptr;

namespace {

constexpr int kBufferSize = 1 << 16;            // as large as an output block
constexpr int kInputSize = int(kLongestReply);  // read ahead a whole reply as kept at once

// Text for one standard stream, held until it is written out.
struct OutStream {
  int fd;                    // the standard descriptor written to
  std::string** capture;     // where the text goes instead, when set
  char buffer[kBufferSize];  // text not yet written
  int used;                  // bytes held in buffer
};

// Console text is written out (ConsoleFlush) after the banner, at every
// prompt, before the output file is closed, at the end and when the block is
// full; on a terminal also at every line end and every progress star.
OutStream console = {kStandardOutput, &ConsoleCapture, {}, 0};
OutStream diagnostics = {kStandardError, &DiagnosticCapture, {}, 0};

bool consoleWatched = false;  // standard output is a terminal: every line is written out at its end

// How lines on standard error reach it. A person who watches them sees each
// at its end. When standard error is the same file or pipe as standard
// output (`> log 2>&1`), its lines go into the console's block in their
// place, so every report stays next to its error line; when the system
// cannot tell, the console is written out before each of them instead.
// Otherwise they have a block of their own, written out when it is full and
// wherever the console is flushed: before every prompt, before a fatal
// report and at the end.
enum class ErrorLines {
  kAtOnce,          // each at its end: a person watches (a terminal), or the streams are not known yet
  kInConsoleBlock,  // into the console's block, in their place: both streams are one file or pipe
  kAfterConsole,    // each at its end, the console written out first: the streams may be one
  kInOwnBlock,      // held in a block of their own: standard error is a file or pipe apart
};
ErrorLines errorLines = ErrorLines::kAtOnce;

char inBuffer[kInputSize];  // console input read ahead
int inPos = 0;              // next unread byte in inBuffer
int inEnd = 0;              // bytes held in inBuffer
bool inExhausted = false;   // standard input has reached its end

// Writes everything held; returns 0 or the error number.
int WriteHeld(OutStream& stream) {
  int err = SystemWrite(stream.fd, stream.buffer, std::size_t(stream.used));
  stream.used = 0;
  return err;
}

void Write(OutStream& stream, std::string_view text) {
  if (*stream.capture != nullptr) {
    (*stream.capture)->append(text);
    return;
  }
  while (!text.empty()) {
    if (stream.used == kBufferSize) {
      int err = WriteHeld(stream);
      if (err != 0 && &stream == &console) FatalIoError(err, "writing", "the console");
    }
    std::size_t room = std::size_t(kBufferSize - stream.used);
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(stream.buffer + stream.used, text.data(), n);
    stream.used += int(n);
    text.remove_prefix(n);
  }
}

void WriteInt(OutStream& stream, long long value) {
  char digits[kDecimalRoom];
  Write(stream, DecimalText(value, digits));
}

// Reads the next block of standard input; false at its end.
bool FillInput() {
  if (inExhausted) return false;
  std::size_t got = 0;
  if (int err = SystemRead(kStandardInput, inBuffer, kInputSize, got)) FatalIoError(err, "reading", "the console");
  inPos = 0;
  inEnd = int(got);
  if (got == 0) inExhausted = true;
  return got > 0;
}

// Where the text of a line on standard error goes: into its own block, or
// into the console's when both streams are one (unless a capture takes it).
OutStream& ErrorTextStream() {
  return errorLines == ErrorLines::kInConsoleBlock && DiagnosticCapture == nullptr ? console : diagnostics;
}

}  // namespace

void ConsoleStart() {
  SystemStart();
  consoleWatched = SystemIsTerminal(kStandardOutput);
  if (SystemIsTerminal(kStandardError)) {
    errorLines = ErrorLines::kAtOnce;
  } else {
    switch (SystemSameStream(kStandardOutput, kStandardError)) {
      case Sameness::kSame: errorLines = ErrorLines::kInConsoleBlock; break;
      case Sameness::kMaybeSame: errorLines = ErrorLines::kAfterConsole; break;
      case Sameness::kApart: errorLines = ErrorLines::kInOwnBlock; break;
    }
  }
}

void ConsoleWrite(std::string_view text) { Write(console, text); }

void ConsoleWriteChar(char c) { Write(console, std::string_view(&c, 1)); }

void ConsoleWriteInt(long long value) { WriteInt(console, value); }

void ConsoleWriteLineEnd() {
  ConsoleWrite(SystemLineEnd());
  ConsoleFlushIfWatched();
}

void ConsoleFlushIfWatched() {
  if (consoleWatched) ConsoleFlush();
}

void ConsoleFlush() {
  int err = WriteHeld(console);
  if (err != 0) FatalIoError(err, "writing", "the console");
  WriteHeld(diagnostics);
}

void ConsoleFlushQuietly() {
  WriteHeld(console);
  WriteHeld(diagnostics);
}

bool ConsoleReadLine(std::string& line) {
  line.clear();
  bool got = false;
  bool lastKept = true;  // the byte before the line end was kept, not dropped
  for (;;) {
    if (inPos == inEnd && !FillInput()) break;
    got = true;
    char c = inBuffer[inPos++];
    if (c == '\n') break;
    lastKept = line.size() < kLongestReply;
    if (lastKept) line.push_back(c);
  }
  // A CR before the line end belongs to it, whether or not it was kept.
  if (lastKept && !line.empty() && line.back() == '\r') line.pop_back();
  return got;
}

void DiagnosticWrite(std::string_view text) { Write(ErrorTextStream(), text); }

void DiagnosticWriteInt(long long value) { WriteInt(ErrorTextStream(), value); }

void DiagnosticWriteLineEnd() {
  Write(ErrorTextStream(), SystemLineEnd());
  switch (errorLines) {
    case ErrorLines::kAtOnce: WriteHeld(diagnostics); break;
    case ErrorLines::kAfterConsole:
      ConsoleFlush();  // writes out the line too
      break;
    case ErrorLines::kInConsoleBlock:
    case ErrorLines::kInOwnBlock: break;
  }
}

}  // namespace varnoske

#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fatal.h"

namespace varnoske {

std::string* ConsoleCapture = nullptr;

namespace {

constexpr int kBufferSize = 4096;
char outBuffer[kBufferSize];    // console text not yet written
int outUsed = 0;                // bytes held in outBuffer
bool outClosed = false;         // standard output was closed at start
bool inClosed = false;          // standard input was closed at start
char inBuffer[kBufferSize];     // console input read ahead
int inPos = 0;                  // next unread byte in inBuffer
int inEnd = 0;                  // bytes held in inBuffer
bool inExhausted = false;       // standard input has reached its end

// Writes everything held; returns 0 or the error number.
int WriteHeld() {
  int done = 0;
  int err = 0;
  while (done < outUsed) {
    if (outClosed) { err = EBADF; break; }
    ssize_t n = write(STDOUT_FILENO, outBuffer + done, std::size_t(outUsed - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += int(n);
  }
  outUsed = 0;
  return err;
}

// Reads the next block of standard input; false at its end.
bool FillInput() {
  if (inExhausted) return false;
  for (;;) {
    ssize_t n = inClosed ? (errno = EBADF, -1) : read(STDIN_FILENO, inBuffer, kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FatalIoError(errno, "reading", "the console");
    inPos = 0;
    inEnd = int(n);
    if (n == 0) inExhausted = true;
    return n > 0;
  }
}

// Occupies a closed standard descriptor with /dev/null; true when it was closed.
bool Occupy(int fd, int mode) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  int got = open("/dev/null", mode);
  if (got >= 0 && got != fd) close(got);
  return true;
}

}  // namespace

void ConsoleStart() {
  inClosed = Occupy(STDIN_FILENO, O_RDONLY);
  outClosed = Occupy(STDOUT_FILENO, O_WRONLY);
  Occupy(STDERR_FILENO, O_WRONLY);
  signal(SIGPIPE, SIG_IGN);
}

void ConsoleWrite(std::string_view text) {
  if (ConsoleCapture != nullptr) {
    ConsoleCapture->append(text);
    return;
  }
  while (!text.empty()) {
    if (outUsed == kBufferSize) ConsoleFlush();
    std::size_t room = std::size_t(kBufferSize - outUsed);
    std::size_t n = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < n; ++i) outBuffer[outUsed + int(i)] = text[i];
    outUsed += int(n);
    text.remove_prefix(n);
  }
}

void ConsoleWriteChar(char c) { ConsoleWrite(std::string_view(&c, 1)); }

void ConsoleWriteInt(long long value) {
  char digits[24];
  int n = 0;
  unsigned long long v = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) digits[n++] = '-';
  while (n > 0) ConsoleWriteChar(digits[--n]);
}

void ConsoleWriteLineEnd() { ConsoleWriteChar('\n'); }

void ConsoleFlush() {
  int err = WriteHeld();
  if (err != 0) FatalIoError(err, "writing", "the console");
}

void ConsoleFlushQuietly() { WriteHeld(); }

bool ConsoleReadLine(std::string& line) {
  line.clear();
  bool got = false;
  for (;;) {
    if (inPos == inEnd && !FillInput()) break;
    got = true;
    char c = inBuffer[inPos++];
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return got;
}

}  // namespace varnoske

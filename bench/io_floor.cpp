// The I/O floor: the translator's read-cut-write loop with the translation
// left out. It opens the files as the program does, writes the header line,
// then reads every line into the line buffer, cuts and closes it as the loop
// does, shows a progress star every hundred lines, and writes the line back
// unchanged. What the translator takes beyond this program's time is the
// cost of translating.
// Usage: varnoske_io_floor INPUT OUTPUT; prints the stars and "lines <n>".

#include <cstdio>
#include <cstring>
#include <string>

#include "line/scanner.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace {

varnoske::TextInput input;  // static: each holds a 64 KiB block
varnoske::TextOutput output;

}  // namespace

int main(int argc, char** argv) {
  using namespace varnoske;
  ConsoleStart();
  if (argc != 3) {
    std::fputs("usage: varnoske_io_floor INPUT OUTPUT\n", stderr);
    return 2;
  }
  if (int err = OpenTextInput(input, argv[1]); err != 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], std::strerror(err));
    return 1;
  }
  if (int err = CreateTextOutput(output, argv[2], &input); err != 0) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[2], std::strerror(err));
    return 1;
  }
  WriteText(output, "\t.PROC\tTLCS42");
  WriteLineEnd(output);
  long long lines = 0;
  int sinceStar = 0;
  while (!AtEndOfText(input)) {
    ReadTextLine(input, SourceLine);
    CloseSourceLine();
    ++lines;
    if (++sinceStar == 100) {
      sinceStar = 0;
      ConsoleWriteChar('*');
      ConsoleFlushIfWatched();
    }
    std::string_view text = SourceLine.View();
    text.remove_suffix(1);  // the sentinel
    WriteText(output, text);
    WriteLineEnd(output);
  }
  CloseTextInput(input);
  if (int err = CloseTextOutput(output); err != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], std::strerror(err));
    return 1;
  }
  ConsoleWriteLineEnd();
  ConsoleWrite("lines " + std::to_string(lines));
  ConsoleWriteLineEnd();
  ConsoleFlush();
  return 0;
}

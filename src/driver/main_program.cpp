#include "driver/main_program.h"

#include <initializer_list>
#include <string_view>

#include "driver/set_up_files.h"
#include "engine/loop.h"
#include "line/error_report.h"
#include "line/run_state.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/text_file.h"

namespace varnoske {

namespace {

void WriteLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    ConsoleWrite(line);
    ConsoleWriteLineEnd();
  }
}

void WriteUsage() {
  WriteLines({
      "Usage: varnoske [input_file [output_file]] [/D]",
      "       varnoske --help | --version",
      "",
      "Translates a TLCS-42 Toshiba source to a TLCS-42 CALM source, line by line.",
      "",
      "  input_file   the TLCS-42 source; \".INP\" is added to a name without a point",
      "  output_file  the CALM output, created or replaced; \".OUT\" is added likewise;",
      "               every word after the input name belongs to it",
      "  /D           show every source line instead of a star per 100 lines; it counts",
      "               where it ends a word (prog/d, /d prog), not inside a name",
      "               (src/demo.asm)",
      "",
      "A name not given is asked for at a prompt; an empty reply ends the run.",
      "Names from the command line are upper-cased, and every file is found",
      "ignoring letter case; a backslash separates folders like a slash.",
      "Source lines end at CR LF, at CR or at LF; output lines end with CR LF.",
      "A source line holds at most 254 characters: the rest is dropped, with a",
      "warning on standard error; so is the end of a line its translation makes",
      "longer than that. An output the run cannot finish is removed.",
      "",
      "Faults (errors 2, 42 and 46) are shown on the console with a caret under",
      "the column and marked in the output; each is also listed on standard",
      "error as NAME:LINE: error: MEANING (error CODE), the form editors and",
      "build logs jump to; NAME is the path the source was opened by (t.inp",
      "for a file t.inp given as t), not the upper-cased name the console",
      "confirms. A reply to a prompt keeps its first 4096 bytes.",
      "",
      "Exit status: 0 after a run, whatever faults the source had; otherwise the",
      "system's error number (2 no such file, 13 access denied, 28 disk full).",
      "",
      "The manual: man varnoske (docs/varnoske.1 in the sources).",
  });
}

// A command line of exactly --help or --version is answered at once; any
// other word is a file name.
bool AnswerInformationRequest(int argc, const char* const* argv) {
  if (argc != 2) return false;
  std::string_view word = argv[1];
  if (word == "--help") {
    WriteUsage();
  } else if (word == "--version") {
    ConsoleWrite("varnoske " VARNOSKE_VERSION);
    ConsoleWriteLineEnd();
  } else {
    return false;
  }
  return true;
}

int commandCount = 0;  // the command line of the run
const char* const* commandWords = nullptr;

// The files named on the command line or at the prompts, opened; false when
// a prompt was answered with an empty line.
bool OpenNamedFiles() {
  SetUpFiles(commandCount, commandWords);
  return !AbortRun;
}

// The lines the program shows first, before it asks for any name.
void WriteBanner() {
  WriteLines({
      "",
      "VARNOSKE   23-IV-1990",
      "",
      "Translates a TLCS-42 Toshiba source to a TLCS-42 CALM source.",
      "VARNOSKE input_file output_file",
      "",
  });
}

// The line end after the translation's console and the summary line
// "Source lines / errors: N / M" with its line end.
void WriteSummary() {
  ConsoleWriteLineEnd();
  ConsoleWrite("Source lines / errors: ");
  ConsoleWriteInt(LineCount);
  ConsoleWrite(" / ");
  ConsoleWriteInt(ErrorCount);
  ConsoleWriteLineEnd();
}

}  // namespace

bool RunInOrder(bool (*openFiles)()) {
  WriteBanner();
  ConsoleFlush();  // a console that fails does so before any file is touched
  if (!openFiles()) return false;
  TranslateSource();
  WriteSummary();
  ConsoleFlush();  // the whole report stands before the output is declared done
  return true;
}

int RunProgram(int argc, const char* const* argv) {
  if (AnswerInformationRequest(argc, argv)) return 0;
  commandCount = argc;
  commandWords = argv;
  if (!RunInOrder(OpenNamedFiles)) return LastFileError;
  int exitCode = 0;
  if (CloseTextInput(InFile) != 0) {
    ConsoleWrite("Cannot close input");
    ConsoleWriteLineEnd();
  }
  if (int err = CloseTextOutput(OutFile); err != 0) {
    ConsoleWrite("Cannot close output");
    ConsoleWriteLineEnd();
    RemoveIncompleteOutput();
    exitCode = err;  // the output is incomplete: no success
  }
  return exitCode;
}

}  // namespace varnoske

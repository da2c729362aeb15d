#include "driver/main_program.h"

#include "driver/files.h"
#include "driver/set_up_files.h"
#include "engine/loop.h"
#include "platform/console.h"

namespace varnoske {

void WriteBanner() {
  static const char* const kBanner[] = {
      "",
      "VARNOSKE   23-IV-1990",
      "",
      "Translates a TLCS-42 Toshiba source to a TLCS-42 CALM source.",
      "VARNOSKE input_file output_file",
      "",
  };
  for (const char* line : kBanner) {
    ConsoleWrite(line);
    ConsoleWriteLineEnd();
  }
}

void WriteSummary() {
  ConsoleWriteLineEnd();
  ConsoleWrite("Source lines / errors: ");
  ConsoleWriteInt(LineCount);
  ConsoleWrite(" / ");
  ConsoleWriteInt(ErrorCount);
  ConsoleWriteLineEnd();
}

int RunProgram(int argc, const char* const* argv) {
  WriteBanner();
  SetUpFiles(argc, argv);
  if (AbortRun) return LastFileError;
  TranslateSource();
  WriteSummary();
  int exitCode = 0;
  if (CloseTextInput(InFile) != 0) {
    ConsoleWrite("Cannot close input");
    ConsoleWriteLineEnd();
  }
  if (int err = CloseTextOutput(OutFile); err != 0) {
    ConsoleWrite("Cannot close output");
    ConsoleWriteLineEnd();
    exitCode = err;  // the output is incomplete: no success
  }
  return exitCode;
}

}  // namespace varnoske

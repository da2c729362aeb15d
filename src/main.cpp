/*
 * Runs the program and makes its result the exit code.
 */
#include "driver/main_program.h"
#include "platform/console.h"
#include "platform/exit_program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  varnoske::ConsoleStart();
  // A separate pointer, because SystemArguments may point it at other words.
  const char* const* words = argv;
  varnoske::SystemArguments(argc, words);
  varnoske::ExitProgram(varnoske::RunProgram(argc, words));
}

#include "driver/main_program.h"
#include "platform/console.h"
#include "platform/exit_program.h"

int main(int argc, char** argv) {
  varnoske::ConsoleStart();
  varnoske::ExitProgram(varnoske::RunProgram(argc, argv));
}

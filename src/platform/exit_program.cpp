/*
 * Ends the run, flushing first because SystemExit drops held text.
 */
#include "platform/exit_program.h"

#include "platform/console.h"
#include "platform/system.h"

namespace varnoske {

void ExitProgram(int code) {
  ConsoleFlush();
  SystemExit(code);
}

}  // namespace varnoske

// The normal end of the program.
#pragma once

namespace varnoske {

// Writes out what the console still holds and ends the process with the
// given code; a console that fails then is a fatal fault like any other.
[[noreturn]] void ExitProgram(int code);

}  // namespace varnoske

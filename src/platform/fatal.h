// A fatal I/O fault: reported in one line, and the end of the run.
#pragma once

#include <string_view>

namespace varnoske {

// Writes "varnoske: I/O error N <action> <what>: <reason>" to standard error,
// removes an output file the run had not finished, and ends the process with
// the error number as exit code. err is the fault's own number, never 0:
// every caller calls only once a system call has reported a fault.
[[noreturn]] void FatalIoError(int err, std::string_view action, std::string_view what);

}  // namespace varnoske

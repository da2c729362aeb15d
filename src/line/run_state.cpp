/*
 * Defines the run's state as it stands before any line.
 */
#include "line/run_state.h"

namespace varnoske {

TextInput InFile;
TextOutput OutFile;
bool EchoLines = false;
long long LineCount = 0;
int ProgressCount = 0;
bool CopyLine = true;

}  // namespace varnoske

// The main program: banner, set-up, translation, summary, closing.
#pragma once

namespace varnoske {

// Runs the whole program and returns its exit code.
int RunProgram(int argc, const char* const* argv);

}  // namespace varnoske

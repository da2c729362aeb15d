// The main program: banner, set-up, translation, summary, closing.
#pragma once

namespace varnoske {

// The lines the program shows first, before it asks for any name.
void WriteBanner();

// The line end after the translation's console and the summary line
// "Source lines / errors: N / M" with its line end.
void WriteSummary();

// Runs the whole program and returns its exit code.
int RunProgram(int argc, const char* const* argv);

}  // namespace varnoske

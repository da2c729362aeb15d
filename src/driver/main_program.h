// The main program: banner, set-up, translation, summary, closing.
#pragma once

namespace varnoske {

// The lines the program shows first, before it asks for any name.
void WriteBanner();

// The line end after the translation's console and the summary line
// "Source lines / errors: N / M" with its line end.
void WriteSummary();

// The order of every run, on files or in memory: the banner, the two files
// opened and their names confirmed (openFiles, which gives false when the
// run ends untranslated), the translation and the summary. The console is
// written out after the banner and after the summary. Returns what
// openFiles gave.
bool RunInOrder(bool (*openFiles)());

// Runs the whole program and returns its exit code.
int RunProgram(int argc, const char* const* argv);

}  // namespace varnoske

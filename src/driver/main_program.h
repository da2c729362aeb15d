// The main program: banner, set-up, translation, summary, closing.
#pragma once

namespace varnoske {

// The order of every run, on files or in memory: the banner, the two files
// opened and their names confirmed (openFiles, which gives false when the
// run ends untranslated), the translation and the summary. The console is
// written out after the banner and after the summary. Returns what
// openFiles gave.
bool RunInOrder(bool (*openFiles)());

// Runs the whole program and returns its exit code.
int RunProgram(int argc, const char* const* argv);

}  // namespace varnoske

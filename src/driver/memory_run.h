// One whole run of the program over a source held in memory, as
// `varnoske NAME.EXT NAME.OUT` (with /D when the echo is asked for) runs it
// over files: the banner, the confirmation of the two names, the
// translation and the summary, all written by the program's own code. The
// browser page, the fuzz target, the loop's tests and the benchmark run the
// translator through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "line/fault_table.h"
#include "tokens.h"

namespace varnoske {

// What one run gave.
struct MemoryRun {
  struct Fault {
    long long line;  // the source line
    int column;      // the caret's column (ErrorPos, in the line as it stood at the fault)
    int code;        // the fault's number (FaultCode)
  };
  struct Warning {
    long long line;     // the source line
    WarningKind kind;   // what is wrong with it
    long long dropped;  // characters dropped of a line too long as read; 0 for the other kind
  };
  struct OutputLines {
    long long first;  // the number of the first output line a source line gave (the header is line 1)
    long long count;  // how many output lines it gave
  };

  std::string inputName;           // the name given, formed as the command line forms it
  std::string outputName;          // NAME.OUT, named after the input
  std::string output;              // the output file's bytes
  std::string console;             // the console's text
  std::string diagnostics;         // what went to standard error
  std::vector<Fault> faults;       // each fault counted, in order
  std::vector<Warning> warnings;   // each warning, in order
  std::vector<OutputLines> lines;  // for each source line in order, its output lines
  long long lineCount = 0;         // the summary's counts
  long long errorCount = 0;
};

// Runs the program over source under the name given (upper-cased; ".INP"
// added to a name without a point) with /D when echo is set, and puts what
// it gave into run, whose texts and lists are emptied first (their room is
// kept, so a run again allocates nothing more than the results need). The
// translation itself allocates nothing: only the results grow. Leaves the
// state of the run behind as the program does (LineCount, the error record
// and the rest); the console and standard error are the real ones again
// afterwards, and no listener is set.
void TranslateInMemory(std::string_view source, std::string_view name, bool echo, MemoryRun& run);

// The words of a warning, as standard error gives them behind "warning: ".
std::string WarningWords(const MemoryRun::Warning& warning);

// Reads one source line (its bytes without the line end; as in a run, only
// the first 254 count) as a run translates it, and tells listen of every
// token the translation takes in (TokenListener), from left to right. What
// a run would write for the line, to the output or the console, goes
// nowhere. It uses the state of a run (the line, the error record, the
// files): not to be called while a run goes on. Allocates nothing after
// its first call.
void ReadLineTokens(std::string_view line, void (*listen)(int column, int length, TokenKind kind));

}  // namespace varnoske

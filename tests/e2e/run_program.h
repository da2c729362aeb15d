// Runs the built program in a fresh temporary folder and collects what it did.
#pragma once

#include <string>
#include <vector>

namespace varnoske::e2e {

struct RunResult {
  int exitCode = -1;  // the exit status, or -1 when the program did not exit normally
  int signal = 0;     // the signal that ended the program, 0 when it exited
  std::string out;    // standard output
  std::string err;    // standard error
  long peakKb = 0;    // the program's peak resident memory, in KiB
};

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Runs the program in folder dir with the arguments, standard input fed from
// input (or closed when closeStdin is set).
RunResult RunProgram(const std::string& dir, const std::vector<std::string>& args, const std::string& input = "",
                     bool closeStdin = false);

// Where the program's standard output goes.
enum class StandardOutput {
  kFile,         // a file, collected in RunResult::out
  kClosed,       // descriptor 1 closed
  kBrokenPipe,   // a pipe whose reading end is closed
  kFullDisk,     // /dev/full: every write fails with ENOSPC
  kStalledPipe,  // a pipe nobody reads: once it is full, the program waits
  kTerminal,     // a pseudo-terminal, read with ReadShownUntil
};

struct RunSetup {
  std::string input;                              // fed to standard input
  bool closeStdin = false;                        // descriptor 0 closed instead
  StandardOutput output = StandardOutput::kFile;  // where standard output goes
  long long fileSizeLimit = -1;                   // RLIMIT_FSIZE of the program, when not negative
  std::string inputFile = {};                     // a file fed to standard input instead of input
  bool errorsToOutput = false;                    // standard error goes where standard output goes (2>&1)
  bool errorsToTerminal = false;                  // standard error is a pseudo-terminal, read with ReadShownUntil
  bool closeStderr = false;                       // descriptor 2 closed (2>&-)
  bool errorsToFullDisk = false;                  // standard error is /dev/full (2>/dev/full): every write fails
  int ignoredSignal = 0;                          // a signal the caller ignores (trap '' INT, nohup); 0: none
  bool holdInput = false;                         // standard input a pipe the tests hold open (WriteInput)
  bool inputFromTerminal = false;                 // standard input the terminal of a kTerminal output (WriteInput)
  bool nativeProgram = false;                     // the program built beside the tests, even with a launcher set
};

// Runs the program in folder dir as the setup says. Under Wine a run that
// Wine itself failed on, not the program, is made again (at most twice).
RunResult RunProgramWith(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup);

// A program started and not yet waited for.
struct StartedProgram {
  int pid = -1;
  std::string dir;       // the folder it runs in, where its standard streams are kept
  int stalledPipe = -1;  // the reading end of a kStalledPipe output, kept open unread
  int terminal = -1;     // the master side of a kTerminal output or of errorsToTerminal
  int input = -1;        // the writing end of a held-open standard input
  std::string shown;     // what the terminal or the stalled pipe has shown so far
  bool windows = false;  // the Windows program, whose console lines end with CR LF
};

// Starts the program as RunProgramWith does, without waiting for it.
StartedProgram StartProgram(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup);
// Starts the program as StartProgram does, with A.INP in dir a named pipe,
// and writes first into it once the program has opened it. Returns the
// pipe's writing end (the program then waits for more of the source until
// it is closed), or -1 when that failed.
int StartOnNamedPipe(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup,
                     const std::string& first, StartedProgram& program);
// Reads a kTerminal output, or the reading end of a kStalledPipe, until it
// has shown text (or seconds pass); true when it has. The terminal shows each
// line end as CR LF.
bool ReadShownUntil(StartedProgram& program, const std::string& text, int seconds);
// Writes text to a held-open standard input, or types it at the terminal
// that is standard input.
void WriteInput(const StartedProgram& program, const std::string& text);
// Closes a held-open standard input: the program then meets its end.
void CloseInput(StartedProgram& program);
// True while the program has not ended.
bool StillRunning(const StartedProgram& program);
// Closes the reading end of a kStalledPipe output: the reader goes away.
void CloseStalledPipe(StartedProgram& program);
// What the program has written to standard output so far.
std::string OutputSoFar(const StartedProgram& program);
// Waits for the program to end and collects what it did.
RunResult FinishProgram(StartedProgram& program);
// Interrupts the program as Ctrl-C does: SIGINT, which Wine hands to the
// Windows program as a Ctrl-C.
void InterruptProgram(const StartedProgram& program);

// When the environment variable VARNOSKE_TEST_WRAPPER holds a command (words
// separated by blanks, such as a valgrind call), every run starts the program
// through it.

// When the environment variable VARNOSKE_TEST_LAUNCHER holds a command (words
// separated by blanks, such as "wine build-windows/varnoske.exe"), every run
// starts the Windows program through it instead of the program built beside
// the tests (unless the setup asks for that one: nativeProgram). Its console and standard error end lines with CR LF:
// RunResult holds them with LF alone, as the tests spell them, and a line end without its CR fails the test. Fixtures
// only a POSIX system has are skipped then.
bool WindowsProgram();

// The banner every run starts with.
extern const std::string kBanner;
// The header line every output file starts with.
extern const std::string kHeader;

// A name as the program confirms it: a to z upper-cased, every other byte as it stands.
std::string Upper(std::string text);

// The line on standard error for a counted fault: "NAME:LINE: error: MEANING (error CODE)".
std::string ErrorLine(const std::string& name, long long line, int code);

}  // namespace varnoske::e2e

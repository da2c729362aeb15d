// The program under hostile conditions: files and consoles that fail, and
// sources nobody would write by hand. Whatever happens, nothing may be lost
// silently: the exit code and the console tell what became of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

const std::string kInputPrompt = "Input filename (.INP):  ";
const std::string kOutputPrompt = "Output filename (.OUT): ";
const std::string kConfirmed = "Input filename:  A.INP\nOutput filename: B.OUT\n";

std::string Summary(long long lines, long long errors) {
  return "\nSource lines / errors: " + std::to_string(lines) + " / " + std::to_string(errors) + "\n";
}

std::string Repeat(const std::string& text, int count) {
  std::string all;
  all.reserve(text.size() * std::size_t(count));
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// ---- Files that cannot be opened, created or written ----------------------

struct FileFaultCase {
  const char* what;
  void (*prepare)(const TempDir& dir);  // lays out the folder after A.INP is written
  std::vector<std::string> args;
  std::string console;  // after the banner
  int exitCode;
  std::string err;  // standard error
};

void NoPreparation(const TempDir&) {}
void InputIsAFolder(const TempDir& dir) { ASSERT_EQ(mkdir(dir.File("C.INP").c_str(), 0755), 0); }
void OutputOnAFullDisk(const TempDir& dir) { ASSERT_EQ(symlink("/dev/full", dir.File("B.OUT").c_str()), 0); }

TEST(FaultInjection, FilesThatFail) {
  // clang-format off
  const FileFaultCase cases[] = {
      {"an input that is a folder", InputIsAFolder, {"c", "b"},
       "Cannot open C.INP\n" + kInputPrompt, EISDIR, ""},
      {"an output folder that does not exist", NoPreparation, {"a", "nowhere/b"},
       "Cannot create NOWHERE/B.OUT\n" + kOutputPrompt, ENOENT, ""},
      {"an output on a full disk, found at the close", OutputOnAFullDisk, {"a", "b"},
       kConfirmed + Summary(1, 0) + "Cannot close output\n", ENOSPC, ""},
  };
  // clang-format on
  for (const FileFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("A.INP", "; x\r\n");
    c.prepare(dir);
    RunResult r = RunProgram(dir.Path(), c.args);  // the prompt then meets the end of the input
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, kBanner + c.console);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(FaultInjection, AFullDiskStopsTheRunAtOnce) {
  TempDir dir;
  // Text lines of DATA statements, written by the list translation itself,
  // fill the output buffer long before the end.
  dir.Write("A.INP", Repeat("MSG:\tDATA\t'a text line that goes out on its own'\r\n", 20000));
  OutputOnAFullDisk(dir);
  RunResult r = RunProgram(dir.Path(), {"a", "b", "/d"});
  EXPECT_EQ(r.exitCode, ENOSPC);
  EXPECT_EQ(r.err, "varnoske: I/O error 28 writing B.OUT: No space left on device\n");
  EXPECT_EQ(r.out.find("Source lines"), std::string::npos);
  EXPECT_EQ(r.out.rfind(kBanner + kConfirmed + "MSG:\tDATA\t'a text", 0), 0u);  // the echo had begun
}

// ---- No incomplete output is left behind --------------------------------

const std::string kRemoved = "varnoske: removed incomplete B.OUT\n";

struct IncompleteOutputCase {
  const char* what;
  int lines;                // lines of source
  long long fileSizeLimit;  // for the program, its console files included
  std::string console;      // after the banner: all of it, or its start when the run stopped
  std::string err;
};

// A regular output the run cannot finish, on a fault found mid-run or at the
// close, is removed and the removal is told; the exit code stays the error.
TEST(FaultInjection, AnOutputPastTheFileSizeLimitIsRemoved) {
  if (WindowsProgram()) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is a POSIX fixture";
  const std::string tooLarge = "varnoske: I/O error 27 writing B.OUT: File too large\n";
  const IncompleteOutputCase cases[] = {
      {"found while writing", 20000, 100000, kConfirmed, tooLarge + kRemoved},
      {"found at the close", 100, 4096, kConfirmed + "*" + Summary(100, 0) + "Cannot close output\n", kRemoved},
  };
  for (const IncompleteOutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("A.INP", Repeat("; a line long enough to fill the output buffer soon\n", c.lines));
    RunSetup setup;
    setup.fileSizeLimit = c.fileSizeLimit;
    RunResult r = RunProgramWith(dir.Path(), {"a", "b"}, setup);
    EXPECT_EQ(r.exitCode, EFBIG);
    if (c.err == kRemoved) {
      EXPECT_EQ(r.out, kBanner + c.console);
    } else {
      EXPECT_EQ(r.out.rfind(kBanner + c.console, 0), 0u);
      EXPECT_EQ(r.out.find("Source lines"), std::string::npos);  // no summary after a fatal fault
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(dir.Exists("B.OUT"));
  }
}

// What the output name leads to is only removed when it is a regular file
// the run created: a link to a device stays, and so does the device.
TEST(FaultInjection, ALinkToAFullDiskIsLeftAlone) {
  TempDir dir;
  dir.Write("A.INP", Repeat("; a line long enough to fill the output buffer soon\r\n", 20000));
  OutputOnAFullDisk(dir);
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, ENOSPC);
  EXPECT_EQ(r.err, "varnoske: I/O error 28 writing B.OUT: No space left on device\n");
  char target[64] = {};
  EXPECT_EQ(readlink(dir.File("B.OUT").c_str(), target, sizeof target - 1), 9);
  EXPECT_STREQ(target, "/dev/full");
}

// Starts `varnoske a b` on A.INP, a named pipe, writes lines into it and
// waits until the output exists: once it does, the lines are translated, and
// the program waits for more of the source. Returns the pipe's writing end,
// or -1 when the program never got that far.
int StartWaitingForSource(const TempDir& dir, const RunSetup& setup, const std::string& lines,
                          StartedProgram& program) {
  int writer = StartOnNamedPipe(dir.Path(), {"a", "b"}, setup, lines, program);
  if (writer < 0) return -1;
  for (int wait = 0; wait < 2000 && !dir.Exists("B.OUT"); ++wait) usleep(10000);
  if (!dir.Exists("B.OUT")) {
    close(writer);
    return -1;
  }
  usleep(200000);
  return writer;
}

// An interrupt while the source is still coming in removes the output, then
// ends the program as the signal would have.
TEST(FaultInjection, AnInterruptRemovesTheOutput) {
  // Windows.CtrlCRemovesTheUnfinishedOutput is the Windows program's case.
  if (WindowsProgram()) GTEST_SKIP() << "a named pipe and SIGTERM or SIGHUP are POSIX fixtures";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    StartedProgram program;
    int writer = StartWaitingForSource(dir, RunSetup{}, Repeat("\tNOP\r\n", 150), program);
    ASSERT_GE(writer, 0);
    kill(program.pid, signal);
    RunResult r = FinishProgram(program);
    close(writer);
    EXPECT_EQ(r.signal, signal);
    // Into a file the console goes in blocks: the banner went out before any
    // file was touched, the rest was still held when the signal came.
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, kRemoved);
    EXPECT_FALSE(dir.Exists("B.OUT"));
  }
}

// An interrupt after the output stopped being the run's own: moved away
// under another name, with another file put in its place, or in a folder
// made read-only so that it cannot be removed. Every file stays, and no
// removal is told.
struct KeptOutputCase {
  const char* what;
  void (*change)(const TempDir& dir);  // done while the run waits for more source
  const char* kept;                    // the name the output is then found under
};

const std::string kAnotherFile = "another file under the output's name\r\n";

void MoveTheOutputAway(const TempDir& dir) {
  ASSERT_EQ(rename(dir.File("B.OUT").c_str(), dir.File("C.OUT").c_str()), 0);
  dir.Write("B.OUT", kAnotherFile);
}
void MakeTheFolderReadOnly(const TempDir& dir) { ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0); }

TEST(FaultInjection, AnInterruptLeavesAnOutputItCannotRemove) {
  if (WindowsProgram()) GTEST_SKIP() << "a named pipe and SIGTERM are POSIX fixtures";
  const KeptOutputCase cases[] = {
      {"moved away", MoveTheOutputAway, "C.OUT"},
      {"in a read-only folder", MakeTheFolderReadOnly, "B.OUT"},
  };
  for (const KeptOutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.change == MakeTheFolderReadOnly && geteuid() == 0) {
      std::cout << "left out: " << c.what << " (the superuser removes files from a read-only folder)\n";
      continue;
    }
    TempDir dir;
    StartedProgram program;
    int writer = StartWaitingForSource(dir, RunSetup{}, Repeat("\tNOP\r\n", 150), program);
    ASSERT_GE(writer, 0);
    c.change(dir);
    kill(program.pid, SIGTERM);
    RunResult r = FinishProgram(program);
    close(writer);
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Exists(c.kept));
    if (c.change == MoveTheOutputAway) {
      EXPECT_EQ(dir.Read("B.OUT"), kAnotherFile);
    }
  }
}

// A fault while the source is read (here the program's own memory, which
// cannot be read from its start) ends the run with the system's report; the
// output is removed, unless its name is a symbolic link: a link is never
// removed, nor the file it leads to.
struct ReadFaultCase {
  const char* what;
  void (*prepare)(const TempDir& dir);
  std::string err;
};

void OutputIsALink(const TempDir& dir) { ASSERT_EQ(symlink("t", dir.File("B.OUT").c_str()), 0); }

TEST(FaultInjection, AReadFaultOfTheInput) {
  if (WindowsProgram()) GTEST_SKIP() << "/proc/self/mem is a Linux fixture";
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem to read";
  const std::string fault = "varnoske: I/O error 5 reading /PROC/SELF/./MEM: Input/output error\n";
  const ReadFaultCase cases[] = {
      {"a regular output", NoPreparation, fault + kRemoved},
      {"an output name that is a symbolic link", OutputIsALink, fault},
  };
  for (const ReadFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    // The point in the name keeps .INP away; the name is upper-cased, then found ignoring case.
    RunResult r = RunProgram(dir.Path(), {"/proc/self/./mem", "b"});
    EXPECT_EQ(r.exitCode, EIO);
    EXPECT_EQ(r.out, kBanner + "Input filename:  /PROC/SELF/./MEM\nOutput filename: B.OUT\n");
    EXPECT_EQ(r.err, c.err);
    if (c.prepare == OutputIsALink) {
      char target[8] = {};
      EXPECT_EQ(readlink(dir.File("B.OUT").c_str(), target, sizeof target - 1), 1);
      EXPECT_STREQ(target, "t");
      EXPECT_TRUE(dir.Exists("t"));
    } else {
      EXPECT_FALSE(dir.Exists("B.OUT"));
    }
  }
}

// An interrupt the caller chose to ignore (trap '' INT, nohup for SIGHUP)
// stays ignored: it neither stops the run nor removes the output.
TEST(FaultInjection, AnIgnoredInterruptStaysIgnored) {
  if (WindowsProgram()) GTEST_SKIP() << "an ignored signal and a named pipe are POSIX fixtures";
  for (int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    RunSetup setup;
    setup.ignoredSignal = signal;
    StartedProgram program;
    const std::string lines = Repeat("\tNOP\r\n", 150);
    int writer = StartWaitingForSource(dir, setup, lines, program);
    ASSERT_GE(writer, 0);
    kill(program.pid, signal);
    usleep(200000);
    EXPECT_TRUE(StillRunning(program));
    ASSERT_EQ(write(writer, lines.data(), lines.size()), ssize_t(lines.size()));
    close(writer);
    RunResult r = FinishProgram(program);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kBanner + kConfirmed + "***" + Summary(300, 0));
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + Repeat("\tNOP\r\n", 300));
  }
}

// With standard error closed (2>&-) or on a full disk (2>/dev/full), the
// warnings and error lines have nowhere to go; nothing else is lost: the
// output, the console and the exit status are those of a run with standard
// error open. The error lines fill many blocks, each of which fails to be
// written while the run goes on.
TEST(FaultInjection, AStandardErrorThatFailsLosesNothingElse) {
  if (WindowsProgram()) GTEST_SKIP() << "a closed standard descriptor and /dev/full are POSIX fixtures";
  TempDir dir;
  const std::string source = "\tLD\tA B\r\n;" + std::string(300, 'x') + "\r\nLOOP LD A,1\r\n\tORG\t" +
                             Repeat("0FFH+", 49) + "\r\n\tNOP\r\n" + Repeat(" LD A B\r\n", 3000);
  dir.Write("A.INP", source);
  RunResult open = RunProgram(dir.Path(), {"a", "b"});
  ASSERT_EQ(open.exitCode, 0);
  ASSERT_GT(open.err.size(), 65536u);  // faults, a line too long, a line cut: more than a block
  const std::string output = dir.Read("B.OUT");
  RunSetup closed;
  closed.closeStderr = true;
  RunSetup full;
  full.errorsToFullDisk = true;
  for (const RunSetup& setup : {closed, full}) {
    SCOPED_TRACE(setup.closeStderr ? "closed" : "full disk");
    RunResult r = RunProgramWith(dir.Path(), {"a", "b"}, setup);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.out == open.out) << "the console differs";
    EXPECT_TRUE(dir.Read("B.OUT") == output) << "the output differs";
    EXPECT_NE(r.out.find("Source lines / errors: 3005 / 3002"), std::string::npos);
  }
}

TEST(FaultInjection, AnUnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  TempDir dir;
  dir.Write("A.INP", "; x\r\n");
  ASSERT_EQ(chmod(dir.File("A.INP").c_str(), 0), 0);
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, EACCES);
  EXPECT_EQ(r.out, kBanner + "Cannot open A.INP\n" + kInputPrompt);
  EXPECT_FALSE(dir.Exists("B.OUT"));
}

struct ExhaustedInputCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;    // what standard input holds before its end
  std::string console;  // after the banner
  int exitCode;
};

// Each run ends at a prompt without translating: the console as given, no
// report on standard error, and no output file.
template <std::size_t N>
void CheckRunsEndingAtAPrompt(const ExhaustedInputCase (&cases)[N]) {
  for (const ExhaustedInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("A.INP", "; x\r\n");
    RunResult r = RunProgram(dir.Path(), c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, kBanner + c.console);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.Exists("B.OUT"));
  }
}

// A reply may hold any byte, but no file name holds a NUL: taking the name as
// cut there would open or replace another file than the one named.
TEST(FaultInjection, ANulByteInATypedName) {
  const std::string nul(1, '\0');
  // clang-format off
  const ExhaustedInputCase cases[] = {
      {"input name", {}, "A.INP" + nul + "X\n", kInputPrompt + "Cannot open A.INP" + nul + "X\n" + kInputPrompt,
       EINVAL},
      {"output name", {"a"}, "B.OUT" + nul + "X\n",
       kOutputPrompt + "Cannot create B.OUT" + nul + "X\n" + kOutputPrompt, EINVAL},
  };
  // clang-format on
  CheckRunsEndingAtAPrompt(cases);
}

// ---- A console that fails -------------------------------------------------

struct ConsoleFaultCase {
  const char* what;
  std::vector<std::string> args;
  RunSetup setup;
  int exitCode;
  std::string err;
};

// The console is written out at every line end, so a console that fails
// stops the run at the banner's first line: an output file of the same name
// that was there before stays as it was.
TEST(FaultInjection, AConsoleThatFails) {
  const std::string badOutput = "varnoske: I/O error 9 writing the console: Bad file descriptor\n";
  const std::string brokenPipe = "varnoske: I/O error 32 writing the console: Broken pipe\n";
  const std::string fullDisk = "varnoske: I/O error 28 writing the console: No space left on device\n";
  const std::string badInput = "varnoske: I/O error 9 reading the console: Bad file descriptor\n";
  // clang-format off
  const ConsoleFaultCase cases[] = {
      {"output closed, names given", {"a", "b"}, {"", false, StandardOutput::kClosed}, EBADF, badOutput},
      {"output closed, at the prompt", {}, {"a\nb\n", false, StandardOutput::kClosed}, EBADF, badOutput},
      {"output on a full disk, names given", {"a", "b"}, {"", false, StandardOutput::kFullDisk}, ENOSPC,
       fullDisk},
      {"output on a full disk, /D", {"a", "b", "/d"}, {"", false, StandardOutput::kFullDisk}, ENOSPC, fullDisk},
      {"broken pipe, names given", {"a", "b"}, {"", false, StandardOutput::kBrokenPipe}, EPIPE, brokenPipe},
      {"broken pipe, at the prompt", {}, {"a\nb\n", false, StandardOutput::kBrokenPipe}, EPIPE, brokenPipe},
      {"input closed, at the prompt", {}, {"", true, StandardOutput::kFile}, EBADF, badInput},
      {"input closed, at the second prompt", {"a"}, {"", true, StandardOutput::kFile}, EBADF, badInput},
  };
  // clang-format on
  for (const ConsoleFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A closed standard descriptor is a POSIX fixture: under Wine a file of
    // the loader's own takes its place before the program starts.
    if (WindowsProgram() && (c.setup.closeStdin || c.setup.output == StandardOutput::kClosed)) {
      std::cout << "left out under Windows: " << c.what << " (a closed standard descriptor)\n";
      continue;
    }
    TempDir dir;
    dir.Write("A.INP", "; x\r\n");
    dir.Write("B.OUT", "the output of an earlier run\r\n");
    RunResult r = RunProgramWith(dir.Path(), c.args, c.setup);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.Read("B.OUT"), "the output of an earlier run\r\n");
  }
}

TEST(FaultInjection, ProgressStarsIntoABrokenPipe) {
  TempDir dir;
  dir.Write("A.INP", Repeat(";\r\n", 1000));
  RunResult r = RunProgramWith(dir.Path(), {"a", "b"}, {"", false, StandardOutput::kBrokenPipe});
  EXPECT_EQ(r.exitCode, EPIPE);  // the first star is flushed at line 100
  EXPECT_EQ(r.err, "varnoske: I/O error 32 writing the console: Broken pipe\n");
}

TEST(FaultInjection, InputExhaustedAtAPrompt) {
  // clang-format off
  const ExhaustedInputCase cases[] = {
      {"at the first prompt", {}, "", kInputPrompt, 0},
      {"at the second prompt", {}, "a\n", kInputPrompt + kOutputPrompt, 0},
      {"within a reply without its line end", {}, "zz", kInputPrompt + "Cannot open zz.INP\n" + kInputPrompt,
       ENOENT},
      {"after a missing input", {"missing", "b"}, "", "Cannot open MISSING.INP\n" + kInputPrompt, ENOENT},
  };
  // clang-format on
  CheckRunsEndingAtAPrompt(cases);
}

// ---- Sources nobody writes by hand ----------------------------------------

// Runs a source from A.INP into B.OUT with the given arguments; checks that
// the run ended well, with the warnings given on standard error, and returns it.
RunResult Translate(const TempDir& dir, const std::string& source, std::vector<std::string> args = {"a", "b"},
                    const std::string& warnings = "") {
  dir.Write("A.INP", source);
  RunResult r = RunProgram(dir.Path(), args);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, warnings);
  return r;
}

std::string LongLineWarning(long long line, long long dropped) {
  return "A.INP:" + std::to_string(line) + ": warning: line longer than 254 characters; " + std::to_string(dropped) +
         " characters dropped\n";
}

struct LineEndCase {
  const char* what;
  std::string source;
  std::string output;  // after the header
  long long lines;
};

TEST(FaultInjection, LineEnds) {
  const LineEndCase cases[] = {
      {"only a Ctrl-Z", "\x1a", "", 0},
      {"Ctrl-Z, then more", "\x1a; never read\r\n", "", 0},
      {"a CR alone", "\r", "\r\n", 1},
      {"CR CR LF", "\r\r\n", "\r\n\r\n", 2},
      {"LF CR after a comment", ";\n\r", ";\r\n\r\n", 2},
      {"LFs only", "\n\n\n", "\r\n\r\n\r\n", 3},
      {"CRs only", "\r\r\r\r\r", "\r\n\r\n\r\n\r\n\r\n", 5},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult r = Translate(dir, c.source);
    EXPECT_EQ(r.out, kBanner + kConfirmed + Summary(c.lines, 0));
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + c.output);
  }
}

TEST(FaultInjection, ATenMegabyteLine) {
  const std::string huge = ";" + std::string(10 << 20, 'x');
  struct Case {
    const char* what;
    std::string source, output;
  } cases[] = {
      {"with its line end", huge + "\r\n\tNOP\r\n", huge.substr(0, 254) + "\r\n\tNOP\r\n"},
      {"at the physical end", huge, huge.substr(0, 254) + "\r\n"},
      {"with Ctrl-Z behind", huge + "\x1a\tNOP\r\n", huge.substr(0, 254) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Translate(dir, c.source, {"a", "b"}, LongLineWarning(1, (long long)huge.size() - 254));
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + c.output);
  }
}

TEST(FaultInjection, ATenMegabyteLineOfStatementText) {
  TempDir dir;
  // No comment protects it: the 254 characters kept are translated, and the
  // longer operand field pushes the last commas out of the line, which is
  // said once more after the error line.
  std::string line = "\tLD\tA,@HL" + std::string(10 << 20, ',');
  RunResult r = Translate(dir, line + "\r\n", {"a", "b", "/d"},
                          LongLineWarning(1, (long long)line.size() - 254) + ErrorLine("A.INP", 1, 46) +
                              "A.INP:1: warning: translated line longer than 254 characters; its end was dropped\n");
  std::string kept = "\tMOVE\t{HL},A" + std::string(254 - 12, ',');
  std::string caret = "\t    \t      ^ 46";
  EXPECT_EQ(dir.Read("B.OUT"), kHeader + kept + "\r\n" + caret + "\r\n");
  EXPECT_EQ(r.out, kBanner + kConfirmed + line.substr(0, 255) + "\n" + kept + "\n" + caret + "\n" + Summary(1, 1));
}

TEST(FaultInjection, TwoHundredThousandLines) {
  TempDir dir;
  // Every thousandth line holds a fault.
  std::string block = Repeat("LOOP:\tLD\tA,@HL ; load\r\n", 999) + "\tLD\tA B\r\n";
  std::string caret = "\t    \t  ^ 42";
  std::string translated = Repeat("LOOP:\tMOVE\t{HL},A ; load\r\n", 999) + "\tMOVE\tB,A\r\n" + caret + "\r\n";
  std::string errors;
  for (int n = 1; n <= 200; ++n) errors += ErrorLine("A.INP", n * 1000LL, 42);
  RunResult r = Translate(dir, Repeat(block, 200), {"a", "b"}, errors);
  EXPECT_EQ(dir.Read("B.OUT"), kHeader + Repeat(translated, 200));
  // Ten stars, the last for the faulty line itself, then its report.
  std::string console = Repeat(std::string(10, '*') + "\n\tMOVE\tA B\n" + caret + "\n", 200);
  EXPECT_EQ(r.out, kBanner + kConfirmed + console + Summary(200000, 200));
}

// The bytes that end a line or the input have cases of their own.
bool EndsLineOrInput(int byte) { return byte == '\r' || byte == '\n' || byte == '\x1a'; }

TEST(FaultInjection, EveryByteInACommentAndAString) {
  std::string source;
  std::string output;
  for (int b = 0; b < 256; ++b) {
    if (EndsLineOrInput(b)) continue;
    const std::string byte(1, char(b));
    source += "; <" + byte + ">\r\n";
    output += "; <" + byte + ">\r\n";
    if (b == '\'') continue;  // a quote would end the string
    source += "\tDATA\t'<" + byte + ">'\r\n";
    output += "\t.ASCII\t\"<" + byte + (b == '"' ? byte : "") + ">\"\r\n";
  }
  TempDir dir;
  Translate(dir, source);
  EXPECT_EQ(dir.Read("B.OUT"), kHeader + output);
}

TEST(FaultInjection, EveryByteInEveryPlaceOfAStatement) {
  const std::string statement = "LOOP:\tLD\tA,'x' ; y";
  std::string source;
  long long lines = 0;
  for (int b = 0; b < 256; ++b) {
    if (EndsLineOrInput(b)) continue;
    for (std::size_t at = 0; at <= statement.size(); ++at, ++lines)
      source += statement.substr(0, at) + char(b) + statement.substr(at) + "\r\n";
  }
  TempDir dir;
  dir.Write("A.INP", source);
  RunResult first = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(first.exitCode, 0);
  std::string output = dir.Read("B.OUT");
  // One error line on standard error for every fault counted.
  std::size_t errorLines = 0;
  for (std::size_t at = first.err.find(": error: "); at != std::string::npos; at = first.err.find(": error: ", at + 1))
    ++errorLines;
  EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), std::ptrdiff_t(errorLines));
  EXPECT_NE(
      first.out.find("Source lines / errors: " + std::to_string(lines) + " / " + std::to_string(errorLines) + "\n"),
      std::string::npos);
  ASSERT_EQ(output.rfind(kHeader, 0), 0u);
  EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
  std::size_t outputLines = 0;
  for (std::size_t at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at + 2)) ++outputLines;
  EXPECT_GE(outputLines, std::size_t(lines) + 1);
  RunResult second = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);
  EXPECT_EQ(dir.Read("B.OUT"), output);
}

}  // namespace
}  // namespace varnoske::e2e

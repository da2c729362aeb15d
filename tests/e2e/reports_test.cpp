// What a run reports and when: one error line on standard error for every
// fault counted, in the form editors and build logs jump to, and a console
// written in blocks that still keeps every report next to its error line,
// stops at a console that fails and shows a terminal its progress at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

const std::string kConfirmed = "Input filename:  A.INP\nOutput filename: B.OUT\n";

std::string Summary(long long lines, long long errors) {
  return "\nSource lines / errors: " + std::to_string(lines) + " / " + std::to_string(errors) + "\n";
}

std::string Repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

std::string Warning(const std::string& name, long long line, long long dropped) {
  return name + ":" + std::to_string(line) + ": warning: line longer than 254 characters; " + std::to_string(dropped) +
         " characters dropped\n";
}

std::string CutWarning(const std::string& name, long long line) {
  return name + ":" + std::to_string(line) +
         ": warning: translated line longer than 254 characters; its end was dropped\n";
}

// ---- Error lines on standard error -----------------------------------------

struct ErrorLineCase {
  const char* what;
  std::vector<std::string> args;
  std::string file;  // where the source is stored
  std::string source;
  std::string replies;  // typed at the prompts
  std::string err;      // standard error
};

TEST(Reports, EveryCountedFaultHasOneErrorLine) {
  const std::string longLine = "\tLD\tA,@HL" + std::string(300, ',');  // 254 kept; the commas are left over
  // 246 and 249 characters; each number grows by two characters, or by one
  const std::string grown = "\tLD\tA,#1FH" + Repeat("+1FH", 59) + "\r\n\tORG\t0FFH" + Repeat("+0FFH", 48) + "\r\n";
  // clang-format off
  const ErrorLineCase cases[] = {
      {"error 2", {"a", "b"}, "A.INP", "\tEND\t'\r\n", "", ErrorLine("A.INP", 1, 2)},
      {"error 42", {"a", "b"}, "A.INP", "; start\r\n\tLD\tA B\r\n", "", ErrorLine("A.INP", 2, 42)},
      {"error 46", {"a", "b"}, "A.INP", "LOOP LD A,1\r\n", "", ErrorLine("A.INP", 1, 46)},
      {"two faults on a line give one", {"a", "b"}, "A.INP", "\tLD\tA B C\r\n", "", ErrorLine("A.INP", 1, 42)},
      {"a fault in a DATA list", {"a", "b"}, "A.INP", "\tDATA\t'ABC' 1\r\n", "", ErrorLine("A.INP", 1, 46)},
      {"/D changes nothing", {"a", "b", "/d"}, "A.INP", "\tNOP\r\nLOOP LD A,1\r\n", "", ErrorLine("A.INP", 2, 46)},
      {"LF line ends", {"a", "b"}, "A.INP", "; a\n\tLD A B\nX 1\n", "",
       ErrorLine("A.INP", 2, 42) + ErrorLine("A.INP", 3, 46)},
      {"a long faulty line that grows: its warning, its error, then its cut", {"a", "b"}, "A.INP",
       "\tNOP\r\n" + longLine + "\r\n", "",
       Warning("A.INP", 2, (long long)longLine.size() - 254) + ErrorLine("A.INP", 2, 46) + CutWarning("A.INP", 2)},
      {"lines that grow past 254 characters: cut, each with a warning", {"a", "b"}, "A.INP", grown, "",
       CutWarning("A.INP", 1) + CutWarning("A.INP", 2)},
      {"the same with /D", {"a", "b", "/d"}, "A.INP", grown, "", CutWarning("A.INP", 1) + CutWarning("A.INP", 2)},
      {"the name as the command line forms it", {"sub/t", "b"}, "SUB/T.INP", "X 1\r\n", "",
       ErrorLine("SUB/T.INP", 1, 46)},
      {"the name as typed at the prompt", {}, "sub/t.INP", "X 1\r\n", "sub/t\nb\n", ErrorLine("sub/t.INP", 1, 46)},
      {"a clean source writes nothing there", {"a", "b"}, "A.INP", "\tNOP\r\n; fine\r\n\tLD\tA,@HL\r\n", "", ""},
  };
  // clang-format on
  for (const ErrorLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("SUB").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    dir.Write(c.file, c.source);
    RunResult r = RunProgram(dir.Path(), c.args, c.replies);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.err);
  }
}

// The lines on standard error name the file that was opened, so that an
// editor jumping to them opens it: the name the program formed is
// upper-cased and, where letter case matters, names no file. The console
// keeps the name as formed. The Windows program gives the name it passed to
// the system, which finds files ignoring letter case.
TEST(Reports, ErrorLinesNameTheFileThatWasOpened) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string replies;  // typed at the prompts
    std::string file;     // where the source is stored
    std::string formed;   // the name the console confirms
    std::string named;    // the name on standard error
    std::string namedOnWindows;
    // clang-format off
  } cases[] = {
      {"t.inp given as t.inp", {"t.inp", "b"}, "", "t.inp", "T.INP", "t.inp", "T.INP"},
      {"t.inp given as t", {"t", "b"}, "", "t.inp", "T.INP", "t.inp", "T.INP"},
      {"each folder matched too", {"src/demo", "b"}, "", "Src/Demo.Inp", "SRC/DEMO.INP", "Src/Demo.Inp", "SRC/DEMO.INP"},
      {"a backslash opened as a slash", {"sub\\t", "b"}, "", "sub/t.inp", "SUB\\T.INP", "sub/t.inp", "SUB\\T.INP"},
      {"typed T.INP, found as t.inp", {}, "T.INP\nb\n", "t.inp", "T.INP", "t.inp", "T.INP"},
      {"typed t.inp", {}, "t.inp\nb\n", "t.inp", "t.inp", "t.inp", "t.inp"},
      {"a file under the name as formed", {"sub/t", "b"}, "", "SUB/T.INP", "SUB/T.INP", "SUB/T.INP", "SUB/T.INP"},
  };
  // clang-format on
  const std::string source = "X 1\r\n;" + std::string(300, 'x') + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (std::size_t slash = c.file.find('/'); slash != std::string::npos) {
      ASSERT_EQ(mkdir(dir.File(c.file.substr(0, slash)).c_str(), 0755), 0);
    }
    dir.Write(c.file, source);
    RunResult r = RunProgram(dir.Path(), c.args, c.replies);
    EXPECT_EQ(r.exitCode, 0);
    const std::string& named = WindowsProgram() ? c.namedOnWindows : c.named;
    EXPECT_EQ(r.err, ErrorLine(named, 1, 46) + Warning(named, 2, 301 - 254));
    EXPECT_NE(r.out.find("Input filename:  " + c.formed + "\n"), std::string::npos) << r.out;
  }
}

// ---- The console in blocks -------------------------------------------------

// A console that fails in the middle of a long run ends it: the fatal
// report, the incomplete output removed, the error number as exit code.
// (One that fails at the banner ends the run before any file is touched:
// FaultInjection.AConsoleThatFails.)

// With standard output and standard error in one file (`> log 2>&1`), each
// report stands right before its error line, each echo before its warning.
TEST(Reports, OneFileForBothStreamsKeepsTheirOrder) {
  const std::string source = "\tNOP\r\n\tLD\tA B\r\n;" + std::string(300, 'x') + "\r\nLOOP LD A,1\r\n";
  const std::string report42 = "\tMOVE\tA B\n\t    \t  ^ 42\n" + ErrorLine("A.INP", 2, 42);
  const std::string warning = Warning("A.INP", 3, 301 - 254);
  const std::string report46 = "LOOP LD A,1\n     ^ 46\n" + ErrorLine("A.INP", 4, 46);
  struct Case {
    std::vector<std::string> args;
    std::string log;
    // clang-format off
  } cases[] = {
      {{"a", "b"}, kBanner + kConfirmed + report42 + warning + report46 + Summary(4, 2)},
      {{"a", "b", "/d"}, kBanner + kConfirmed + "\tNOP\n\tLD\tA B\n" + report42 + ";" + std::string(254, 'x') +
                             "\n" + warning + "LOOP LD A,1\n" + report46 + Summary(4, 2)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    TempDir dir;
    dir.Write("A.INP", source);
    RunSetup setup;
    setup.errorsToOutput = true;
    RunResult r = RunProgramWith(dir.Path(), c.args, setup);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.log);
  }
}

// Many faults, into one file: the order holds over many console blocks too.
TEST(Reports, OneFileForBothStreamsOverManyBlocks) {
  TempDir dir;
  dir.Write("A.INP", Repeat("\tNOP\r\nX 1\r\n", 20000));
  RunSetup setup;
  setup.errorsToOutput = true;
  RunResult r = RunProgramWith(dir.Path(), {"a", "b"}, setup);
  EXPECT_EQ(r.exitCode, 0);
  std::string log = kBanner + kConfirmed;
  for (int line = 2; line <= 40000; line += 2) {
    if (line % 100 == 0) log += "*\n";  // the star of the NOP line before, ended by the report
    log += "X 1\n  ^ 46\n" + ErrorLine("A.INP", line, 46);
  }
  EXPECT_TRUE(r.out == log + Summary(40000, 20000)) << "the log differs from the expected one";
}

// Standard error a file of its own, held in blocks: every error line of a
// run with many faults arrives, in order.
TEST(Reports, AFileOfItsOwnGetsEveryErrorLineInOrder) {
  TempDir dir;
  dir.Write("A.INP", Repeat("\tNOP\r\nX 1\r\n\tLD\tA B\r\n", 10000));
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, 0);
  std::string err;
  for (int line = 2; line <= 30000; line += 3) err += ErrorLine("A.INP", line, 46) + ErrorLine("A.INP", line + 1, 42);
  EXPECT_TRUE(r.err == err) << "standard error differs: " << r.err.size() << " bytes, not " << err.size();
}

// Nobody watches a file: its error lines wait in their block while the run
// waits for more of the source (through a named pipe), and all come at the end.
TEST(Reports, AFileOfItsOwnHoldsItsErrorLinesInABlock) {
  if (WindowsProgram()) GTEST_SKIP() << "a named pipe is a POSIX fixture";
  TempDir dir;
  StartedProgram program;
  int writer = StartOnNamedPipe(dir.Path(), {"a", "b"}, RunSetup{}, "X 1\r\n\tLD\tA B\r\n", program);
  ASSERT_GE(writer, 0);
  for (int wait = 0; wait < 2000 && !dir.Exists("B.OUT"); ++wait) usleep(10000);
  usleep(300000);  // the two lines read and translated meanwhile
  EXPECT_TRUE(StillRunning(program));
  EXPECT_EQ(dir.Read(".stderr"), "");
  close(writer);
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, ErrorLine("A.INP", 1, 46) + ErrorLine("A.INP", 2, 42));
}

// A fatal fault after faults were found: the error lines held so far come
// out first, then the fatal report and the removal notice. The console is
// written out before the report too, so each fault reported there has its
// error line.
TEST(Reports, AFatalFaultComesAfterTheErrorLinesHeld) {
  if (WindowsProgram()) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is a POSIX fixture";
  // Clean lines make the output grow far faster than the console and
  // standard error, which hold a few reports and error lines meanwhile.
  TempDir dir;
  dir.Write("A.INP", Repeat("X 1\r\n" + Repeat("; a clean line that makes the output grow fast\r\n", 19), 2000));
  RunSetup setup;
  setup.fileSizeLimit = 300000;
  RunResult r = RunProgramWith(dir.Path(), {"a", "b"}, setup);
  EXPECT_EQ(r.exitCode, EFBIG);
  std::size_t reported = 0;
  for (std::size_t at = r.out.find("^ 46"); at != std::string::npos; at = r.out.find("^ 46", at + 1)) ++reported;
  EXPECT_GT(reported, 100u);
  std::string err;
  for (std::size_t fault = 0; fault < reported; ++fault) err += ErrorLine("A.INP", 1 + 20 * (long long)fault, 46);
  EXPECT_EQ(r.err, err +
                       "varnoske: I/O error 27 writing B.OUT: File too large\n"
                       "varnoske: removed incomplete B.OUT\n");
  EXPECT_FALSE(dir.Exists("B.OUT"));
}

// On a terminal a person watches standard error too: each error line
// arrives as its fault is found, while the run waits for the rest of the
// source (through a named pipe).
TEST(Reports, ATerminalSeesEachErrorLineAtOnce) {
  if (WindowsProgram()) GTEST_SKIP() << "a pseudo-terminal and a named pipe are POSIX fixtures";
  TempDir dir;
  RunSetup setup;
  setup.errorsToTerminal = true;
  StartedProgram program;
  int writer = StartOnNamedPipe(dir.Path(), {"a", "b"}, setup, "X 1\r\n\tNOP\r\n\tLD\tA B\r\n", program);
  ASSERT_GE(writer, 0);
  std::string shown = ErrorLine("A.INP", 1, 46) + ErrorLine("A.INP", 3, 42);
  for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 2))
    shown.insert(at, "\r");
  EXPECT_TRUE(ReadShownUntil(program, shown, 20)) << "shown so far: " << program.shown;
  EXPECT_TRUE(StillRunning(program));
  close(writer);
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + kConfirmed + "X 1\n  ^ 46\n\tMOVE\tA B\n\t    \t  ^ 42\n" + Summary(3, 2));
}

TEST(Reports, AConsoleFilePastTheFileSizeLimitEndsTheRun) {
  if (WindowsProgram()) GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is a POSIX fixture";
  // The echo of "X EQU 1" is longer than its output line "X = 1", so the
  // console passes the limit before the output does.
  TempDir dir;
  dir.Write("A.INP", Repeat("X\tEQU\t1\r\n", 100000));
  RunSetup setup;
  setup.fileSizeLimit = 200000;
  RunResult r = RunProgramWith(dir.Path(), {"a", "b", "/d"}, setup);
  EXPECT_EQ(r.exitCode, EFBIG);
  EXPECT_EQ(r.err,
            "varnoske: I/O error 27 writing the console: File too large\n"
            "varnoske: removed incomplete B.OUT\n");
  EXPECT_FALSE(dir.Exists("B.OUT"));
}

// Into a file the console goes in blocks of 64 KiB, and so does the output:
// while a run waits for more of its source (through a named pipe), the
// console file holds the banner, written before any file was touched, and
// every full block of the echo, nothing of the block being filled; the
// output file every full block of the translation.
TEST(Reports, TheConsoleAndTheOutputGoToFilesInBlocksOf64KiB) {
  if (WindowsProgram()) GTEST_SKIP() << "a named pipe is a POSIX fixture";
  const std::string line = "; a line of the source that the echo shows";
  const std::string source = Repeat(line + "\r\n", 2600);
  const std::string echo = kConfirmed + Repeat(line + "\n", 2600);
  ASSERT_GT(echo.size(), 3u << 15);  // past one and a half blocks: blocks of 32 KiB would show two
  ASSERT_LT(echo.size(), 2u << 16);
  TempDir dir;
  StartedProgram program;
  int writer = StartOnNamedPipe(dir.Path(), {"a", "b", "/d"}, RunSetup{}, source, program);
  ASSERT_GE(writer, 0);
  // Once the pipe is empty the program has read all of the source; the
  // console file then stops growing.
  int unread = 1;
  for (int wait = 0; wait < 2000 && unread > 0; ++wait) {
    if (ioctl(writer, FIONREAD, &unread) != 0) unread = 0;
    if (unread > 0) usleep(10000);
  }
  std::size_t shown = 0;
  for (int steady = 0, wait = 0; steady < 10 && wait < 200; ++wait) {
    usleep(100000);
    std::size_t now = OutputSoFar(program).size();
    steady = now == shown ? steady + 1 : 0;
    shown = now;
  }
  EXPECT_TRUE(StillRunning(program));
  std::string soFar = OutputSoFar(program);
  EXPECT_EQ(soFar.size(), kBanner.size() + (1u << 16));
  EXPECT_TRUE(soFar == kBanner + echo.substr(0, 1u << 16)) << "the console so far differs";
  const std::string output = kHeader + source;  // comment lines stay as they are
  ASSERT_GT(output.size(), 3u << 15);
  ASSERT_LT(output.size(), 2u << 16);
  std::string written = dir.Read("B.OUT");
  EXPECT_EQ(written.size(), 1u << 16);
  EXPECT_TRUE(written == output.substr(0, 1u << 16)) << "the output so far differs";
  close(writer);
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out == kBanner + echo + Summary(2600, 0)) << "the console differs";
  EXPECT_TRUE(dir.Read("B.OUT") == output) << "the output differs";
}

// With faults found before: their error lines, held meanwhile, come first.
TEST(Reports, AConsolePipeWhoseReaderGoesAwayEndsTheRun) {
  TempDir dir;
  dir.Write("A.INP",
            Repeat(Repeat("; a line the echo shows in a pipe whose reader goes away\r\n", 9) + "X 1\r\n", 5000));
  RunSetup setup;
  setup.output = StandardOutput::kStalledPipe;
  StartedProgram program = StartProgram(dir.Path(), {"a", "b", "/d"}, setup);
  // The pipe fills at the first block; the program then waits with B.OUT open.
  for (int wait = 0; wait < 2000 && !dir.Exists("B.OUT"); ++wait) usleep(10000);
  ASSERT_TRUE(dir.Exists("B.OUT"));
  usleep(200000);
  EXPECT_TRUE(StillRunning(program));
  CloseStalledPipe(program);
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, EPIPE);
  const std::string fatal =
      "varnoske: I/O error 32 writing the console: Broken pipe\n"
      "varnoske: removed incomplete B.OUT\n";
  ASSERT_GT(r.err.size(), fatal.size());
  EXPECT_EQ(r.err.substr(r.err.size() - fatal.size()), fatal);
  std::string errorLines;
  for (long long line = 10; errorLines.size() < r.err.size() - fatal.size(); line += 10)
    errorLines += ErrorLine("A.INP", line, 46);
  EXPECT_GT(errorLines.size(), 0u);
  EXPECT_EQ(r.err, errorLines + fatal);
  EXPECT_FALSE(dir.Exists("B.OUT"));
}

// On a terminal a person watches the run: the stars and the echo arrive
// while the run goes on, not at its end. The source comes through a named
// pipe, so the run waits for the rest of it meanwhile.
TEST(Reports, ATerminalSeesTheProgressAtOnce) {
  if (WindowsProgram()) GTEST_SKIP() << "a pseudo-terminal and a named pipe are POSIX fixtures";
  struct Case {
    std::vector<std::string> args;
    std::string first;  // the source's first lines
    std::string shown;  // what the terminal shows of them before the rest comes
  } cases[] = {
      {{"a", "b"}, Repeat("\tNOP\r\n", 250), "Output filename: B.OUT\r\n**"},
      {{"a", "b", "/d"}, "; first\r\n\tLD\tA B\r\n", "; first\r\n\tLD\tA B\r\n\tMOVE\tA B\r\n\t    \t  ^ 42\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    TempDir dir;
    RunSetup setup;
    setup.output = StandardOutput::kTerminal;
    StartedProgram program;
    int writer = StartOnNamedPipe(dir.Path(), c.args, setup, c.first, program);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(ReadShownUntil(program, c.shown, 20)) << "shown so far: " << program.shown;
    EXPECT_TRUE(StillRunning(program));
    close(writer);
    EXPECT_TRUE(ReadShownUntil(program, "Source lines / errors: ", 20));
    RunResult r = FinishProgram(program);
    EXPECT_EQ(r.exitCode, 0);
  }
}

// A prompt reaches the person before the reply is read: on a terminal and
// on a pipe, with standard input a pipe held open, each prompt must arrive
// while the program waits for its reply. Held in the console's block, it
// would arrive only after the reply, and the person would type blind.
TEST(Reports, APromptArrivesBeforeItsReplyIsRead) {
  if (WindowsProgram()) GTEST_SKIP() << "a pseudo-terminal and a held-open pipe are fixtures tried on POSIX only";
  const std::string inputPrompt = "Input filename (.INP):  ";
  const std::string outputPrompt = "Output filename (.OUT): ";
  for (StandardOutput output : {StandardOutput::kTerminal, StandardOutput::kStalledPipe}) {
    SCOPED_TRACE(output == StandardOutput::kTerminal ? "a terminal" : "a pipe");
    TempDir dir;
    dir.Write("a.INP", "; x\r\n");
    RunSetup setup;
    setup.output = output;
    setup.holdInput = true;
    StartedProgram program = StartProgram(dir.Path(), {}, setup);
    EXPECT_TRUE(ReadShownUntil(program, inputPrompt, 20)) << "shown so far: " << program.shown;
    EXPECT_TRUE(StillRunning(program));  // waiting for the reply
    WriteInput(program, "a\n");
    EXPECT_TRUE(ReadShownUntil(program, inputPrompt + outputPrompt, 20)) << "shown so far: " << program.shown;
    EXPECT_TRUE(StillRunning(program));
    WriteInput(program, "b\n");
    RunResult r = FinishProgram(program);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.Read("b.OUT"), "\t.PROC\tTLCS42\r\n; x\r\n");
  }
}

}  // namespace
}  // namespace varnoske::e2e

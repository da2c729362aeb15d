// Where Windows differs: names in its own forms, its devices, its read-only
// files and its Ctrl-C. The cases that mean the same on a POSIX system run
// there too; the Windows program runs through VARNOSKE_TEST_LAUNCHER (see
// run_program.h), under Wine on the project's machines.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

const std::string kOutputPrompt = "Output filename (.OUT): ";
const std::string kSource = "; one\r\n";
const std::string kOutput = kHeader + "; one\r\n";

std::string Confirmed(const std::string& in, const std::string& out) {
  return "Input filename:  " + in + "\nOutput filename: " + out + "\n";
}

std::string Summary(long long lines, long long errors) {
  return "\nSource lines / errors: " + std::to_string(lines) + " / " + std::to_string(errors) + "\n";
}

// The Windows name of a folder under Wine, whose drive Z: is the POSIX root.
std::string WineName(const std::string& path) {
  std::string name = "Z:" + path;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

struct NameCase {
  std::string what;
  std::vector<std::string> args;
  std::string input, output;  // the names as the program confirms them
  std::string outputFile;     // where the output must land, from the folder of the run
};

TEST(Windows, NamesInDosForms) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  dir.Write("sub/x.inp", kSource);
  dir.Write("x", kSource);
  std::vector<NameCase> cases = {
      // The point of "." counts: no extension is added.
      {"relative to the current folder", {".\\sub\\x.inp", ".\\sub\\y"}, ".\\SUB\\X.INP", ".\\SUB\\Y", "sub/Y"},
      {"both separators, and a point only in the folder part",
       {"sub/..\\x", "sub\\../y"},
       "SUB/..\\X",
       "SUB\\../Y",
       "Y"},
  };
  if (WindowsProgram()) {
    const std::string full = WineName(dir.Path());
    cases.push_back({"a full name with its drive",
                     {full + "\\sub\\x", full + "\\z"},
                     Upper(full) + "\\SUB\\X.INP",
                     Upper(full) + "\\Z.OUT",
                     "Z.OUT"});
    cases.push_back({"relative to the current folder of a drive",
                     {"z:sub\\x", "z:sub\\z"},
                     "Z:SUB\\X.INP",
                     "Z:SUB\\Z.OUT",
                     "sub/Z.OUT"});
  }
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = RunProgram(dir.Path(), c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + Confirmed(c.input, c.output) + Summary(1, 0));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read(c.outputFile), kOutput);
  }
}

// NUL is a device in every folder, whatever follows its point: the output
// goes nowhere, no file is made, and the run is a normal one.
TEST(Windows, TheNulDevice) {
  if (!WindowsProgram()) GTEST_SKIP() << "NUL is a device name on Windows only";
  TempDir dir;
  dir.Write("A.INP", kSource);
  RunResult r = RunProgram(dir.Path(), {"a", "nul"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "NUL.OUT") + Summary(1, 0));
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(dir.Exists("NUL.OUT"));
}

TEST(Windows, AReadOnlyOutputIsRefused) {
  // Wine leaves the check to the POSIX permissions, which bind no superuser.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
  TempDir dir;
  dir.Write("A.INP", kSource);
  dir.Write("B.OUT", "kept\r\n");
  ASSERT_EQ(chmod(dir.File("B.OUT").c_str(), 0444), 0);
  RunResult r = RunProgram(dir.Path(), {"a", "b"});  // the prompt then meets the end of the input
  EXPECT_EQ(r.exitCode, EACCES);
  EXPECT_EQ(r.out, kBanner + "Cannot create B.OUT\n" + kOutputPrompt);
  EXPECT_EQ(dir.Read("B.OUT"), "kept\r\n");
}

// Polls for a file the program creates; false after the time given.
bool AppearsWithin(const TempDir& dir, const std::string& name, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!dir.Exists(name)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Ctrl-C while the output is open: the echo fills a console nobody reads, so
// the run waits with B.OUT created and unfinished until the interrupt comes.
TEST(Windows, CtrlCRemovesTheUnfinishedOutput) {
  TempDir dir;
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "; a line the echo shows on a console nobody reads\r\n";
  dir.Write("A.INP", source);
  RunSetup setup;
  setup.output = StandardOutput::kStalledPipe;
  StartedProgram program = StartProgram(dir.Path(), {"a", "b", "/d"}, setup);
  bool created = AppearsWithin(dir, "B.OUT", std::chrono::seconds(60));
  if (created) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the translation
    InterruptProgram(program);
  }
  RunResult r = FinishProgram(program);
  ASSERT_TRUE(created) << "the run never created B.OUT";
  if (WindowsProgram()) {
    EXPECT_EQ(r.exitCode, 0x3A);  // STATUS_CONTROL_C_EXIT (0xC000013A), as Wine passes it on
  } else {
    EXPECT_EQ(r.signal, SIGINT);
  }
  EXPECT_EQ(r.err, "varnoske: removed incomplete B.OUT\n");
  EXPECT_FALSE(dir.Exists("B.OUT"));
  EXPECT_EQ(dir.Read("A.INP"), source);
}

}  // namespace
}  // namespace varnoske::e2e

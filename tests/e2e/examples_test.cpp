// The bundled examples translate exactly to their checked-in expected output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the program on each .inp file of the examples folder, in a temporary directory of its own,
// and compares the output with the .expected file beside it. A second test pins the full console
// text for one example. Files are read in binary, so line ends count in the comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Examples, EveryExampleGivesItsExpectedOutput) {
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(VARNOSKE_SOURCE_DIR "/examples")) {
    fs::path source = entry.path();
    if (source.extension() != ".inp") continue;
    // replace_extension changes the path in place, so it works on a copy: blink.inp gives
    // blink.expected.
    fs::path expected = fs::path(source).replace_extension(".expected");
    SCOPED_TRACE(source.string());
    ASSERT_TRUE(fs::exists(expected)) << "no expected output beside the example";
    TempDir dir;
    dir.Write("SOURCE.INP", ReadFile(source));
    RunResult run = RunProgram(dir.Path(), {"source", "result"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("\nSource lines / errors: "), std::string::npos);
    // The space before the zero matters: a count of 10 gives " / 10", which does not match.
    EXPECT_NE(run.out.find(" / 0\n"), std::string::npos) << "an example raises no error";
    EXPECT_EQ(dir.Read("RESULT.OUT"), ReadFile(expected));
    ++checked;
  }
  // Without a minimum, a folder with no examples would pass unchecked.
  EXPECT_GE(checked, 2);  // the blink demo and the longer program
}

TEST(Examples, TheBlinkDemoOnTheConsole) {
  TempDir dir;
  dir.Write("blink.inp", ReadFile(VARNOSKE_SOURCE_DIR "/examples/blink.inp"));
  RunResult run = RunProgram(dir.Path(), {"blink", "blink"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kBanner +
                         "Input filename:  BLINK.INP\n"
                         "Output filename: BLINK.OUT\n"
                         "\n"
                         "Source lines / errors: 17 / 0\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace varnoske::e2e

// File names in any language and at any depth: Japanese, Chinese, Cyrillic,
// accented Latin, names whose Shift-JIS bytes hold a backslash, folders, a
// name of 254 bytes and a path of more than 300 characters, each on the
// command line and typed at the prompts. The program opens the file named,
// creates its output under the name it formed, and shows the names in UTF-8
// on a console redirected to a file and on standard error. The Windows
// program (VARNOSKE_TEST_LAUNCHER) must besides do exactly what the program
// for this system does: the same console, the same files under the same
// names, the same bytes in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

const std::string kSource = "; a name in any language\r\n LD A B\r\n";
const std::string kOutput = kHeader + "; a name in any language\r\n MOVE B,A\r\n        ^ 42\r\n";
const std::string kReports = " MOVE A B\n        ^ 42\n\nSource lines / errors: 2 / 1\n";
const std::string kInputPrompt = "Input filename (.INP):  ";
const std::string kOutputPrompt = "Output filename (.OUT): ";

std::string Confirmed(const std::string& in, const std::string& out) {
  return "Input filename:  " + in + "\nOutput filename: " + out + "\n";
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Twelve folders of 26 characters each, one inside the other, joined by sep.
std::string DeepFolders(char sep) {
  std::string path;
  for (int i = 1; i <= 12; ++i) {
    path += "folder_" + std::string(1, char('0' + i / 10)) + std::string(1, char('0' + i % 10)) + "_abcdefghijklmnop";
    path += sep;
  }
  return path;
}

// A name and how the program must treat it.
struct NameCase {
  std::string what;
  std::string source;             // the source's path from the folder of the run (folders made first)
  std::vector<std::string> args;  // the command line
  std::string input, output;      // the names it forms, as the console confirms them
  std::string outputFile;         // where its output lands
  std::string typedOutput;        // the output name typed at the prompt (the source's is typed as it stands)
};

// The 254 bytes of UTF-8 stand in one name: x, 83 characters of three bytes and .asm.
const std::string kLongStem = "x" + Repeat("\u3042", 83);

std::vector<NameCase> NameCases() {
  const std::string deep = DeepFolders('/');
  const std::string deepGiven = DeepFolders('\\');
  return {
      {"Japanese",
       "\u30e2\u30fc\u30bf\u30fc.asm",
       {"\u30e2\u30fc\u30bf\u30fc.asm", "\u30e2\u30fc\u30bf\u30fc"},
       "\u30e2\u30fc\u30bf\u30fc.ASM",
       "\u30e2\u30fc\u30bf\u30fc.OUT",
       "\u30e2\u30fc\u30bf\u30fc.OUT",
       "\u30e2\u30fc\u30bf\u30fc.clm"},
      {"Chinese",
       "\u6d4b\u8bd5.inp",
       {"\u6d4b\u8bd5", "\u8f93\u51fa"},
       "\u6d4b\u8bd5.INP",
       "\u8f93\u51fa.OUT",
       "\u8f93\u51fa.OUT",
       "\u8f93\u51fa"},
      // Only a to z are upper-cased: Cyrillic and accented letters stay.
      {"Cyrillic",
       "\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.asm",
       {"\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.asm", "\u043c\u043e\u0442\u043e\u0440"},
       "\u0434\u0432\u0438\u0433\u0430\u0442\u0435\u043b\u044c.ASM",
       "\u043c\u043e\u0442\u043e\u0440.OUT",
       "\u043c\u043e\u0442\u043e\u0440.OUT",
       "\u041c\u043e\u0442\u043e\u0440.out"},
      {"accented Latin and an en dash",
       "caf\u00e9\u2013v2.asm",
       {"caf\u00e9\u2013v2.asm", "m\u00fcller"},
       "CAF\u00e9\u2013V2.ASM",
       "M\u00fcLLER.OUT",
       "M\u00fcLLER.OUT",
       "m\u00fcller.out"},
      // In Shift-JIS each of these characters ends with the byte of a backslash.
      {"\u30bd\u8868, whose Shift-JIS bytes hold backslashes",
       "\u30bd\u8868.asm",
       {"\u30bd\u8868.asm", "\u30bd\u8868"},
       "\u30bd\u8868.ASM",
       "\u30bd\u8868.OUT",
       "\u30bd\u8868.OUT",
       "\u30bd\u8868\u51fa\u529b"},
      {"in a folder, either separator",
       "\u30d5\u30a9\u30eb\u30c0/\u30e2\u30fc\u30bf\u30fc.asm",
       {"\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc.asm", "\u30d5\u30a9\u30eb\u30c0/\u51fa\u529b"},
       "\u30d5\u30a9\u30eb\u30c0\\\u30e2\u30fc\u30bf\u30fc.ASM",
       "\u30d5\u30a9\u30eb\u30c0/\u51fa\u529b.OUT",
       "\u30d5\u30a9\u30eb\u30c0/\u51fa\u529b.OUT",
       "\u30d5\u30a9\u30eb\u30c0/\u51fa\u529b"},
      {"a name of 254 bytes",
       kLongStem + ".asm",
       {kLongStem + ".asm", kLongStem},
       Upper(kLongStem) + ".ASM",
       Upper(kLongStem) + ".OUT",
       Upper(kLongStem) + ".OUT",
       kLongStem + ".out"},
      {"a path of more than 300 characters",
       deep + "blink.inp",
       {deepGiven + "blink", deepGiven + "blink"},
       Upper(deepGiven) + "BLINK.INP",
       Upper(deepGiven) + "BLINK.OUT",
       deep + "BLINK.OUT",
       deep + "blink.out"},
  };
}

// The files under dir, each by its path from there, in order.
std::vector<std::string> FilesUnder(const TempDir& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), dir.Path()).string());
  std::sort(files.begin(), files.end());
  return files;
}

// What one run left: its console, its standard error and every file.
struct Outcome {
  RunResult run;
  std::vector<std::string> files;     // by their paths from the folder of the run, in order
  std::vector<std::string> contents;  // the bytes of each
};

// Runs in a folder of its own that holds the source, with the command line
// args and the replies typed; native: the program for this system, even
// under a launcher.
Outcome RunOnSource(const NameCase& c, const std::vector<std::string>& args, const std::string& typed, bool native) {
  TempDir dir;
  std::filesystem::create_directories(std::filesystem::path(dir.File(c.source)).parent_path());
  dir.Write(c.source, kSource);
  RunSetup setup;
  setup.input = typed;
  setup.nativeProgram = native;
  Outcome outcome;
  outcome.run = RunProgramWith(dir.Path(), args, setup);
  outcome.files = FilesUnder(dir);
  for (const std::string& file : outcome.files) outcome.contents.push_back(dir.Read(file));
  return outcome;
}

// The source and the output the run must have left, and nothing else.
void ExpectFiles(const Outcome& o, const std::string& source, const std::string& output) {
  std::vector<std::string> files = {source, output};
  std::sort(files.begin(), files.end());
  ASSERT_EQ(o.files, files);
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(o.contents[i], files[i] == source ? kSource : kOutput);
}

// Under Wine, the Windows program does what the program for this system
// does: its console as the tests spell it, its files and their bytes.
void ExpectSameAsNative(const Outcome& windows, const NameCase& c, const std::vector<std::string>& args,
                        const std::string& typed) {
  if (!WindowsProgram()) return;
  Outcome native = RunOnSource(c, args, typed, true);
  EXPECT_EQ(windows.run.exitCode, native.run.exitCode);
  EXPECT_EQ(windows.run.out, native.run.out);
  EXPECT_EQ(windows.files, native.files);
  EXPECT_EQ(windows.contents, native.contents);
}

TEST(Names, OnTheCommandLine) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.what);
    Outcome o = RunOnSource(c, c.args, "", false);
    EXPECT_EQ(o.run.exitCode, 0);
    EXPECT_EQ(o.run.out, kBanner + Confirmed(c.input, c.output) + kReports);
    // Windows opens the name as formed; here the file is found ignoring letter case.
    EXPECT_EQ(o.run.err, ErrorLine(WindowsProgram() ? c.input : c.source, 2, 42));
    ExpectFiles(o, c.source, c.outputFile);
    ExpectSameAsNative(o, c, c.args, "");
  }
}

// Typed names are used as typed: neither upper-cased nor cut.
TEST(Names, TypedAtThePrompts) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.what);
    const std::string output = c.typedOutput + (c.typedOutput.find('.') == std::string::npos ? ".OUT" : "");
    const std::string typed = c.source + "\n" + c.typedOutput + "\n";
    Outcome o = RunOnSource(c, {}, typed, false);
    EXPECT_EQ(o.run.exitCode, 0);
    EXPECT_EQ(o.run.out, kBanner + kInputPrompt + kOutputPrompt + Confirmed(c.source, output) + kReports);
    EXPECT_EQ(o.run.err, ErrorLine(c.source, 2, 42));
    ExpectFiles(o, c.source, output);
    ExpectSameAsNative(o, c, {}, typed);
  }
}

// A name that opens nothing is shown as it was given, and the run goes on
// with the name typed next, or ends with "no such file" at the end of the
// replies.
TEST(Names, ANameThatOpensNothingIsShownAsGiven) {
  const NameCase c = NameCases()[1];  // a source 测试.inp
  struct Case {
    std::string typed;
    int exitCode;
    std::string shown;  // after "Cannot open 测试.ASM" and the prompt
  } cases[] = {
      {"", 2, ""},
      {"\u6d4b\u8bd5.inp\n", 0, Confirmed("\u6d4b\u8bd5.inp", "\u8f93\u51fa.OUT") + kReports},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.exitCode);
    const std::vector<std::string> args = {"\u6d4b\u8bd5.asm", "\u8f93\u51fa"};
    Outcome o = RunOnSource(c, args, k.typed, false);
    EXPECT_EQ(o.run.exitCode, k.exitCode);
    EXPECT_EQ(o.run.out, kBanner + "Cannot open \u6d4b\u8bd5.ASM\n" + kInputPrompt + k.shown);
    ExpectSameAsNative(o, c, args, k.typed);
  }
}

// At a console the names are typed and shown in the person's own script:
// standard input and output are one terminal (under Wine, a Windows
// console, read with ReadConsoleW and written with WriteConsoleW).
TEST(Names, TypedAndShownAtATerminal) {
  const NameCase c = NameCases()[0];  // a source モーター.asm
  TempDir dir;
  dir.Write(c.source, kSource);
  RunSetup setup;
  setup.output = StandardOutput::kTerminal;
  setup.inputFromTerminal = true;
  StartedProgram program = StartProgram(dir.Path(), {}, setup);
  // A terminal under Wine shows a prompt's last blanks as a move of the cursor.
  ASSERT_TRUE(ReadShownUntil(program, "Input filename (.INP):", 20)) << "shown so far: " << program.shown;
  WriteInput(program, c.source + "\r");
  ASSERT_TRUE(ReadShownUntil(program, "Output filename (.OUT):", 20)) << "shown so far: " << program.shown;
  WriteInput(program, c.typedOutput + "\r");
  EXPECT_TRUE(ReadShownUntil(program, "Source lines / errors: 2 / 1", 20)) << "shown so far: " << program.shown;
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, 0);
  for (const std::string& line : {"Input filename:  " + c.source, "Output filename: " + c.typedOutput})
    EXPECT_NE(program.shown.find(line), std::string::npos) << line << " not in: " << program.shown;
  EXPECT_EQ(r.err, ErrorLine(c.source, 2, 42));
  EXPECT_EQ(dir.Read(c.typedOutput), kOutput);
}

// On a terminal, text in UTF-8 shows as itself and any other byte as the
// console's code page shows it, as before: a source written in that code
// page is echoed as it was. A Windows console under Wine has code page 437,
// where 0x82 is e acute; a terminal here shows the bytes as they are.
TEST(Names, ATerminalShowsUtf8AndTheCodePagesText) {
  TempDir dir;
  dir.Write("A.INP", "; caf\x82 \u30e2\u30fc\u30bf\u30fc\r\n");
  RunSetup setup;
  setup.output = StandardOutput::kTerminal;
  StartedProgram program = StartProgram(dir.Path(), {"a", "\u51fa\u529b", "/d"}, setup);
  const std::string echo = WindowsProgram() ? "; caf\u00e9 \u30e2\u30fc\u30bf\u30fc"
                                            : "; caf\x82 \u30e2\u30fc\u30bf\u30fc";
  EXPECT_TRUE(ReadShownUntil(program, "Source lines / errors: 1 / 0", 20)) << "shown so far: " << program.shown;
  RunResult r = FinishProgram(program);
  EXPECT_EQ(r.exitCode, 0);
  for (const std::string& line : {std::string("Output filename: \u51fa\u529b.OUT"), echo})
    EXPECT_NE(program.shown.find(line), std::string::npos) << line << " not in: " << program.shown;
  EXPECT_EQ(dir.Read("\u51fa\u529b.OUT"), kHeader + "; caf\x82 \u30e2\u30fc\u30bf\u30fc\r\n");
}

}  // namespace
}  // namespace varnoske::e2e

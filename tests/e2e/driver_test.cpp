// The program as a user meets it: command line, prompts, files, console,
// exit codes. Each case runs the built program in a fresh folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

const std::string kInputPrompt = "Input filename (.INP):  ";
const std::string kOutputPrompt = "Output filename (.OUT): ";

std::string Confirmed(const std::string& in, const std::string& out) {
  return "Input filename:  " + in + "\nOutput filename: " + out + "\n";
}

std::string Summary(long long lines, long long errors) {
  return "\nSource lines / errors: " + std::to_string(lines) + " / " + std::to_string(errors) + "\n";
}

const std::string kSource = "; one\r\n";
const std::string kOutput = kHeader + "; one\r\n";

std::string Lines(int count, const std::string& line, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + end;
  return text;
}

struct NamingCase {
  const char* what;
  std::vector<std::string> args;         // {dir} stands for the case's folder
  std::string input;                     // typed replies
  std::string source;                    // the file the source is stored in
  std::string console;                   // after the banner; {DIR} stands for the case's folder upper-cased
  std::string output;                    // the file the output must land in
  std::vector<std::string> others = {};  // files beside them, each holding kOther, left as they are
  bool posixOnly = false;                // a rule of the POSIX lookup; on Windows the system finds names itself
};

const std::string kOther = "; another file\r\n";

// Every spelling of name in either case but the first in byte order (all
// upper case), each followed by tail: the files a name found ignoring case
// must not be taken from.
std::vector<std::string> LaterSpellings(const std::string& name, const std::string& tail) {
  std::vector<std::string> spellings;
  for (unsigned mask = 1; mask < (1u << name.size()); ++mask) {
    std::string spelling = name;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (mask & (1u << i)) spelling[i] = char(std::tolower(static_cast<unsigned char>(spelling[i])));
    spellings.push_back(spelling + tail);
  }
  return spellings;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// text with each {dir} replaced by dir, and each {DIR} by dir upper-cased.
std::string WithFolder(std::string text, const std::string& dir) {
  std::string upper = dir;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [mark, folder] : {std::pair{"{dir}", dir}, std::pair{"{DIR}", upper}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + folder.size()))
      text.replace(at, std::string_view(mark).size(), folder);
  }
  return text;
}

TEST(Driver, FileNamesFromTheCommandLineAndThePrompts) {
  // clang-format off
  const NamingCase cases[] = {
      {"no arguments", {}, "x\ny\n", "x.INP",
       kInputPrompt + kOutputPrompt + Confirmed("x.INP", "y.OUT") + Summary(1, 0), "y.OUT"},
      {"two names, found ignoring case", {"a", "b"}, "", "a.inp",
       Confirmed("A.INP", "B.OUT") + Summary(1, 0), "B.OUT"},
      {"a name with a point gets no extension", {"prog.asm"}, "out\n", "PROG.ASM",
       kOutputPrompt + Confirmed("PROG.ASM", "out.OUT") + Summary(1, 0), "out.OUT"},
      {"/d between the names", {"src", "/d", "out"}, "", "SRC.INP",
       Confirmed("SRC.INP", "OUT.OUT") + "; one\n" + Summary(1, 0), "OUT.OUT"},
      {"a third word joins the output name", {"a", "b", "c"}, "", "A.INP",
       Confirmed("A.INP", "B C.OUT") + Summary(1, 0), "B C.OUT"},
      {"tabs and blanks inside one argument separate words", {" a\tb "}, "", "A.INP",
       Confirmed("A.INP", "B.OUT") + Summary(1, 0), "B.OUT"},
      {"a typed name keeps its case", {}, "src.txt\nOut.Txt\n", "src.txt",
       kInputPrompt + kOutputPrompt + Confirmed("src.txt", "Out.Txt") + Summary(1, 0), "Out.Txt"},
      {"a missing input prompts, the output name stays", {"nope", "b"}, "a\n", "a.INP",
       "Cannot open NOPE.INP\n" + kInputPrompt + Confirmed("a.INP", "B.OUT") + Summary(1, 0),
       "B.OUT"},
      {"a backslash separates folders", {"sub\\a", "sub\\b"}, "", "sub/a.inp",
       Confirmed("SUB\\A.INP", "SUB\\B.OUT") + Summary(1, 0), "sub/B.OUT"},
      {"an absolute name, found ignoring case from the root", {"{dir}/sub/a", "{dir}/sub/b"}, "", "sub/a.inp",
       Confirmed("{DIR}/SUB/A.INP", "{DIR}/SUB/B.OUT") + Summary(1, 0), "sub/B.OUT", {}, true},
      {"doubled separators", {"sub//a", "sub\\\\b"}, "", "sub/a.inp",
       Confirmed("SUB//A.INP", "SUB\\\\B.OUT") + Summary(1, 0), "sub/B.OUT"},
      {"names that differ only in case: the first in byte order", {"abcd", "cd"}, "", "ABCD.inp",
       Confirmed("ABCD.INP", "CD.OUT") + Summary(1, 0), "Cd.out",
       Joined(LaterSpellings("ABCD", ".inp"), {"cD.out", "Cd.out"}), true},
      {"a typed name spelt as a file is: that file, not the first in byte order", {}, "a\nout.txt\n", "a.INP",
       kInputPrompt + kOutputPrompt + Confirmed("a.INP", "out.txt") + Summary(1, 0), "out.txt",
       {"OUT.TXT", "Out.txt", "out.txt"}, true},
  };
  // clang-format on
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (WindowsProgram() && c.posixOnly) {
      std::cout << "left out under Windows: " << c.what << " (the POSIX lookup's rule)\n";
      continue;
    }
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    // The input taken is written first, the output last: whichever way a
    // folder lists its entries, one of them is not the first listed.
    dir.Write(c.source, kSource);
    for (const std::string& other : c.others) dir.Write(other, kOther);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(WithFolder(arg, dir.Path()));
    RunResult r = RunProgram(dir.Path(), args, c.input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + WithFolder(c.console, dir.Path()));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read(c.output), kOutput);
    for (const std::string& other : c.others) {
      if (other != c.output) {
        EXPECT_EQ(dir.Read(other), kOther) << other;
      }
    }
  }
}

struct EchoOptionCase {
  const char* what;
  std::vector<std::string> args;
  std::string source;  // where the source is stored; folders a, lib/d and src exist
  std::string input;   // the name the program confirms
  bool echo;
};

// /D is the option only where it ends a word; inside a name it is part of a path.
TEST(Driver, TheEchoOptionEndsAWord) {
  const EchoOptionCase cases[] = {
      {"at the end of the input name", {"prog/d", "o"}, "prog.inp", "PROG.INP", true},
      {"after both names", {"prog", "o", "/D"}, "prog.inp", "PROG.INP", true},
      {"in front of the names", {"/d", "prog", "o"}, "prog.inp", "PROG.INP", true},
      {"a folder that starts with d", {"src/demo.asm", "o"}, "src/demo.asm", "SRC/DEMO.ASM", false},
      {"a file that starts with d", {"a/db", "o"}, "a/db.inp", "A/DB.INP", false},
      {"a folder named d", {"lib/d/x", "o"}, "lib/d/x.inp", "LIB/D/X.INP", false},
  };
  for (const EchoOptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const char* folder : {"a", "lib", "lib/d", "src"}) ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    dir.Write(c.source, kSource);
    RunResult r = RunProgram(dir.Path(), c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + Confirmed(c.input, "O.OUT") + (c.echo ? "; one\n" : "") + Summary(1, 0));
    EXPECT_EQ(dir.Read("O.OUT"), kOutput);
  }
}

// A backslash is a folder separator before the name is first tried, so a
// file whose name holds the backslash itself is never taken instead.
TEST(Driver, ABackslashIsAlwaysAFolderSeparator) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  dir.Write("sub/x.inp", kSource);
  dir.Write("SUB\\X.INP", "; the wrong file\r\n");
  RunResult r = RunProgram(dir.Path(), {"sub\\x.inp", "o"});
  EXPECT_EQ(r.out, kBanner + Confirmed("SUB\\X.INP", "O.OUT") + Summary(1, 0));
  EXPECT_EQ(dir.Read("O.OUT"), kOutput);
}

// Sources as Unix editors and git write them: LF alone ends a line, in any mix
// with CR LF and CR; stars and the echo count such lines like any other.
TEST(Driver, UnixLineEnds) {
  struct Case {
    const char* what;
    std::string source;
    std::string echo;    // what /D shows
    std::string output;  // after the header
    long long lines;
  } cases[] = {
      {"LF only", Lines(150, "\tNOP", "\n"), Lines(150, "\tNOP", "\n"), Lines(150, "\tNOP"), 150},
      {"mixed", "\tNOP\r\n; b\n\tHOLD\r; d", "\tNOP\n; b\n\tHOLD\n; d\n", "\tNOP\r\n; b\r\n\tSTOP\r\n; d\r\n", 4},
      {"LF CR is two line ends", "; a\n\r; b\n\r", "; a\n\n; b\n\n", "; a\r\n\r\n; b\r\n\r\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("A.INP", c.source);
    RunResult r = RunProgram(dir.Path(), {"a", "b"});
    std::string stars(std::size_t(c.lines / 100), '*');
    EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + stars + Summary(c.lines, 0));
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + c.output);
    r = RunProgram(dir.Path(), {"a", "b", "/d"});
    EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + c.echo + Summary(c.lines, 0));
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + c.output);
  }
}

// LF line ends as the output writes them, CR LF.
std::string Crlf(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

constexpr std::size_t kBlock = 65536;  // the bytes read from a file, and written to one, at a time

// Lines the buffer cannot hold whole are cut as before, with one warning each
// on standard error; nothing else changes, also for a last line without a
// line end that the end of a block read cuts in two.
TEST(Driver, ALongLineIsCutWithAWarning) {
  const std::string fill = Lines(655, ";" + std::string(98, 'f'),
                                 "\n");  // the line starts 36 bytes before the block's end
  struct Case {
    const char* what;
    std::string before;  // the lines in front of it
    std::size_t length;
    std::string end;    // its line end, if any
    std::string after;  // the lines behind it
    long long lines;
    std::string warning;
  } cases[] = {
      {"254 characters", "\tNOP\n", 254, "\n", "\tNOP\n", 3, ""},
      {"255", "\tNOP\n", 255, "\n", "\tNOP\n", 3,
       "A.INP:2: warning: line longer than 254 characters; 1 characters dropped\n"},
      {"300", "\tNOP\n", 300, "\n", "\tNOP\n", 3,
       "A.INP:2: warning: line longer than 254 characters; 46 characters dropped\n"},
      {"the last line, without its end, across the end of a block", fill, 300, "", "", 656,
       "A.INP:656: warning: line longer than 254 characters; 46 characters dropped\n"},
  };
  ASSERT_LT(fill.size(), kBlock);
  ASSERT_GT(fill.size() + 300, kBlock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string line = ";" + std::string(c.length - 1, 'x');
    dir.Write("A.INP", c.before + line + c.end + c.after);
    RunResult r = RunProgram(dir.Path(), {"a", "b"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + std::string(std::size_t(c.lines / 100), '*') +
                         Summary(c.lines, 0));
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(dir.Read("B.OUT"), kHeader + Crlf(c.before) + line.substr(0, 254) + "\r\n" + Crlf(c.after));
  }
}

// An output a little longer than one block: the block is written out whole
// and the rest follows, whether a line's text, its line end, or nothing
// crosses the block's end. (A fault here would otherwise show only in a run
// of many thousand lines.)
TEST(Driver, AnOutputAcrossTheEndOfABlock) {
  struct Case {
    const char* what;
    std::size_t first;  // characters of the first line, which sets where the others fall
    std::size_t crAt;   // where the CR of line 656 falls in the output
  } cases[] = {
      {"a line's text across", 40, kBlock + 19},
      {"its CR at the block's end, its LF in the next", 20, kBlock - 1},
      {"the block just full", 19, kBlock - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // the header, the first line, then lines of 100 bytes each in the output
    const std::string source = ";" + std::string(c.first - 1, 'a') + "\n" +
                               Lines(665, ";" + std::string(97, 'o'), "\n");
    ASSERT_EQ(kHeader.size() + c.first + 2 + 654 * 100 + 98, c.crAt);
    TempDir dir;
    dir.Write("A.INP", source);
    RunResult r = RunProgram(dir.Path(), {"a", "b"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + "******" + Summary(666, 0));
    const std::string output = dir.Read("B.OUT");
    EXPECT_GT(output.size(), kBlock);
    EXPECT_TRUE(output == kHeader + Crlf(source)) << "the output differs from the source with CR LF line ends";
  }
}

// --help and --version, each the only word as typed, answer without the
// banner and touch no file; any other word is a file name.
TEST(Driver, HelpAndVersion) {
  TempDir dir;
  RunResult r = RunProgram(dir.Path(), {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "varnoske " VARNOSKE_VERSION "\n");
  EXPECT_EQ(r.err, "");

  r = RunProgram(dir.Path(), {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("Usage: varnoske [input_file [output_file]] [/D]\n", 0), 0u);
  for (const char* told :
       {"/D", ".INP", ".OUT", "prompt", "LF", "254", "its translation", "Exit status", "man varnoske"})
    EXPECT_NE(r.out.find(told), std::string::npos) << told;
  EXPECT_EQ(r.out.find("VARNOSKE   23-IV-1990"), std::string::npos);
  EXPECT_EQ(r.err, "");

  for (const std::vector<std::string>& args : {std::vector<std::string>{"--HELP"}, {"--help", "b"}}) {
    r = RunProgram(dir.Path(), args);
    EXPECT_EQ(r.out.rfind(kBanner + "Cannot open --HELP.INP\n", 0), 0u);
  }
  DIR* folder = opendir(dir.Path().c_str());
  ASSERT_NE(folder, nullptr);
  int entries = 0;
  while (const dirent* entry = readdir(folder)) entries += entry->d_name[0] != '.';
  closedir(folder);
  EXPECT_EQ(entries, 0);  // nothing was created
}

TEST(Driver, ARelativeFolderInATypedName) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("work").c_str(), 0755), 0);
  dir.Write("x.inp", kSource);
  RunResult r = RunProgram(dir.File("work"), {}, "..\\x.inp\n..\\y\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(dir.Read("y"), kOutput);  // the point of ".." counts: no extension is added
}

struct EndCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  int exitCode;
  std::string console;           // after the banner
  const char* source = "a.inp";  // the one file in the folder
};

// The error number of a path that leads through a file: the Windows C
// runtime takes it for a missing file.
int NotAFolder() { return WindowsProgram() ? ENOENT : ENOTDIR; }

TEST(Driver, RunsThatEndWithoutTranslating) {
  // clang-format off
  const EndCase cases[] = {
      {"empty reply to the input prompt", {}, "\n", 0, kInputPrompt},
      {"console input exhausted", {}, "", 0, kInputPrompt},
      {"empty reply to the output prompt", {"a"}, "\n", 0, kOutputPrompt},
      {"a missing input, then the end of the console input", {"nope"}, "", ENOENT,
       "Cannot open NOPE.INP\n" + kInputPrompt},
      {"an output that cannot be created, then an empty reply", {"a", "nodir/b"}, "\n", ENOENT,
       "Cannot create NODIR/B.OUT\n" + kOutputPrompt},
      {"the output would replace the input", {"a", "a.inp"}, "\n", EEXIST,
       "Cannot create A.INP\n" + kOutputPrompt},
      {"an input path through a file", {"a.inp/y"}, "", NotAFolder(), "Cannot open A.INP/Y\n" + kInputPrompt},
      // found as formed, then tried once more ignoring case: through the same file
      {"an input path through a file named as formed", {"a.inp/y"}, "", NotAFolder(),
       "Cannot open A.INP/Y\n" + kInputPrompt, "A.INP"},
      {"an output path through a file", {"a", "a.inp/b"}, "\n", NotAFolder(),
       "Cannot create A.INP/B\n" + kOutputPrompt},  // the point counts: no extension
  };
  // clang-format on
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.source, kSource);
    RunResult r = RunProgram(dir.Path(), c.args, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, kBanner + c.console);
    EXPECT_EQ(dir.Read(c.source), kSource);  // the input is never touched
    EXPECT_FALSE(dir.Exists("B.OUT"));
  }
}

// The error number of a name too long for any file: the Windows C runtime
// numbers it 38.
int NameTooLong() { return WindowsProgram() ? 38 : ENAMETOOLONG; }

// A reply keeps its first 4,096 bytes (after the CR before its LF goes); the
// rest, up to the LF, is read and dropped. No file has such a name: the
// program says so with the bytes kept and asks again.
TEST(Driver, ALongReplyKeepsItsFirst4096Bytes) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::size_t length;   // of the reply, typed with CR LF
    std::string console;  // after the banner, up to the prompt asked again
  };
  const std::string kept(4096, 'n');
  // clang-format off
  const Case cases[] = {
      {"4,095 bytes", {}, 4095, kInputPrompt + "Cannot open " + kept.substr(1) + ".INP\n" + kInputPrompt},
      {"4,096 bytes", {}, 4096, kInputPrompt + "Cannot open " + kept + ".INP\n" + kInputPrompt},
      {"5,000 bytes", {}, 5000, kInputPrompt + "Cannot open " + kept + ".INP\n" + kInputPrompt},
      {"an output name of 9,000 bytes", {"a"}, 9000,
       kOutputPrompt + "Cannot create " + kept + ".OUT\n" + kOutputPrompt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("A.INP", kSource);
    RunResult r = RunProgram(dir.Path(), c.args, std::string(c.length, 'n') + "\r\n\n");
    EXPECT_EQ(r.exitCode, NameTooLong());
    EXPECT_TRUE(r.out == kBanner + c.console) << "console of " << r.out.size() << " bytes differs";
  }
}

// A reply without end, here 256 MB without a line end, costs no memory:
// the program's peak stays near that of a run with a short reply.
TEST(Driver, AnEndlessReplyCostsNoMemory) {
  // Under a wrapper such as valgrind every byte costs much more time: 16 MB do.
  const bool wrapped = std::getenv("VARNOSKE_TEST_WRAPPER") != nullptr;
  const std::size_t size = std::size_t(wrapped ? 16 : 256) << 20;
  TempDir dir;
  {
    const std::string block(1 << 20, 'n');
    std::ofstream reply(dir.File("reply"), std::ios::binary);
    for (std::size_t written = 0; written < size; written += block.size()) reply << block;
  }
  RunSetup endless;
  endless.inputFile = dir.File("reply");
  RunResult r = RunProgramWith(dir.Path(), {}, endless);
  EXPECT_EQ(r.exitCode, NameTooLong());
  EXPECT_TRUE(r.out == kBanner + kInputPrompt + "Cannot open " + std::string(4096, 'n') + ".INP\n" + kInputPrompt)
      << "console of " << r.out.size() << " bytes differs";
  RunResult usual = RunProgram(dir.Path(), {}, "nn\n");
  EXPECT_EQ(usual.exitCode, ENOENT);
  std::cout << "peak memory: " << r.peakKb << " KiB for the endless reply, " << usual.peakKb
            << " KiB for a short one\n";
  EXPECT_GT(usual.peakKb, 0);
  EXPECT_LT(r.peakKb, usual.peakKb + 8 * 1024);
}

TEST(Driver, AFailedCreateIsAskedAgain) {
  TempDir dir;
  dir.Write("a.inp", kSource);
  RunResult r = RunProgram(dir.Path(), {"a", "a.inp"}, "b\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBanner + "Cannot create A.INP\n" + kOutputPrompt + Confirmed("A.INP", "b.OUT") + Summary(1, 0));
  EXPECT_EQ(dir.Read("b.OUT"), kOutput);
}

TEST(Driver, AnExistingOutputIsReplacedWhateverItsCase) {
  TempDir dir;
  dir.Write("a.inp", kSource);
  dir.Write("b.out", "old text that is longer than the new\r\n");
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(dir.Read("b.out"), kOutput);
  EXPECT_FALSE(dir.Exists("B.OUT"));
}

TEST(Driver, LongNamesAreNeverCut) {
  TempDir dir;
  const std::string name(120, 'n');
  dir.Write(name + ".inp", kSource);
  RunResult r = RunProgram(dir.Path(), {name, name + "x"});
  EXPECT_EQ(r.exitCode, 0);
  const std::string upper(120, 'N');
  EXPECT_EQ(dir.Read(upper + "X.OUT"), kOutput);
}

TEST(Driver, EmptySource) {
  TempDir dir;
  dir.Write("A.INP", "");
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + Summary(0, 0));
  EXPECT_EQ(dir.Read("B.OUT"), kHeader);
}

TEST(Driver, ProgressStarsEveryHundredLines) {
  TempDir dir;
  dir.Write("A.INP", Lines(250, ";"));
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + "**" + Summary(250, 0));
  r = RunProgram(dir.Path(), {"a", "b", "/D"});
  std::string echo;
  for (int i = 0; i < 250; ++i) echo += ";\n";
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + echo + Summary(250, 0));
}

TEST(Driver, ReportsStartOnALineOfTheirOwn) {
  TempDir dir;
  std::string source = Lines(99, ";") + "LOOP LD A,1\r\n" + Lines(100, ";");
  dir.Write("A.INP", source);
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + "*\nLOOP LD A,1\n     ^ 46\n*" + Summary(200, 1));
  EXPECT_EQ(dir.Read("B.OUT"), kHeader + Lines(99, ";") + "LOOP LD A,1\r\n     ^ 46\r\n" + Lines(100, ";"));
}

TEST(Driver, CountsNeverWrap) {
  TempDir dir;
  dir.Write("A.INP", Lines(40000, "X Y"));
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(Summary(40000, 40000)), std::string::npos);
}

TEST(Driver, AFullDiskIsNoSuccess) {
  TempDir dir;
  dir.Write("A.INP", kSource);
  ASSERT_EQ(symlink("/dev/full", dir.File("B.OUT").c_str()), 0);
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, ENOSPC);
  EXPECT_EQ(r.out, kBanner + Confirmed("A.INP", "B.OUT") + Summary(1, 0) + "Cannot close output\n");

  dir.Write("A.INP", Lines(20000, "; a line long enough to fill the output buffer"));
  r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, ENOSPC);
  EXPECT_EQ(r.err, "varnoske: I/O error 28 writing B.OUT: No space left on device\n");
  EXPECT_EQ(r.out.find("Source lines"), std::string::npos);  // no summary after a fatal fault
}

}  // namespace
}  // namespace varnoske::e2e

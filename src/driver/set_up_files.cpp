#include "driver/set_up_files.h"

#include <string>

#include "characters.h"
#include "engine/loop.h"
#include "line/run_state.h"
#include "platform/console.h"
#include "platform/fatal.h"

namespace varnoske {

bool AbortRun = false;
int LastFileError = 0;

namespace {

// The words of the command line, each followed by one blank. A word ends at a
// blank, a TAB or another control character, as on a DOS command line.
std::string CommandText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    bool inWord = false;
    for (const char* c = argv[i]; *c != 0; ++c) {
      bool separator = static_cast<unsigned char>(*c) <= ' ';
      if (separator && inWord) text += ' ';
      if (!separator) text += *c;
      inWord = !separator;
    }
    if (inWord) text += ' ';
  }
  return text;
}

// The first "/D" that ends a word: a blank, a TAB or the end of the text
// follows it. Inside a name, as in SRC/DEMO.ASM or A/DB, it is no option.
std::size_t FindEchoOption(const std::string& command) {
  for (std::size_t at = command.find("/D"); at != std::string::npos; at = command.find("/D", at + 1)) {
    std::size_t after = at + 2;
    if (after == command.size() || command[after] == ' ' || command[after] == '\t') return at;
  }
  return std::string::npos;
}

void TrimBlanks(std::string& text) {
  while (!text.empty()) {
    if (text.front() == ' ') {
      text.erase(0, 1);
    } else if (text.back() == ' ') {
      text.pop_back();
    } else {
      break;
    }
  }
}

// The name to try next: the one from the command line once, else a reply.
std::string NextName(std::string& fromCommandLine, const char* prompt) {
  std::string name;
  if (!fromCommandLine.empty()) {
    name.swap(fromCommandLine);
  } else {
    ConsoleWrite(prompt);
    ConsoleFlush();
    ConsoleReadLine(name);
  }
  return name;
}

// Adds extension to a name that holds no point.
void AddDefaultExtension(std::string& name, std::string_view extension) {
  if (name.find('.') == std::string::npos) name += extension;
}

// How one of the two files is obtained.
struct FileStep {
  const char* prompt;                    // asks for the name when the command line gave none
  std::string_view extension;            // added to a name without a point
  const char* failure;                   // in front of a name that failed
  int (*open)(const std::string& name);  // 0, or the error number
};

// Tries the command-line name once, then asks until the file opens; on
// success name holds the name used. False at an empty reply.
bool ObtainFile(std::string& name, const FileStep& step) {
  for (;;) {
    std::string tried = NextName(name, step.prompt);
    if (tried.empty()) return false;
    AddDefaultExtension(tried, step.extension);
    int err = step.open(tried);
    if (err == 0) {
      name = tried;
      return true;
    }
    LastFileError = err;
    ConsoleWrite(step.failure);
    ConsoleWrite(tried);
    ConsoleWriteLineEnd();
  }
}

int OpenInput(const std::string& name) { return OpenTextInput(InFile, name); }
int CreateOutput(const std::string& name) { return CreateTextOutput(OutFile, name, &InFile); }

constexpr FileStep kInputStep = {"Input filename (.INP):  ", kInputExtension, "Cannot open ", OpenInput};
constexpr FileStep kOutputStep = {"Output filename (.OUT): ", kOutputExtension, "Cannot create ", CreateOutput};

}  // namespace

void SetUpFiles(int argc, const char* const* argv) {
  ResetRun();
  AbortRun = false;
  LastFileError = 0;

  std::string command = CommandText(argc, argv);
  for (char& c : command) c = UpCase(c);
  command += ' ';
  std::size_t option = FindEchoOption(command);
  EchoLines = option != std::string::npos;
  if (EchoLines) command.erase(option, 2);
  TrimBlanks(command);

  std::string inputName;
  std::string outputName;
  std::size_t blank = command.find(' ');
  if (blank != std::string::npos) {
    outputName = command.substr(blank + 1);
    inputName = command.substr(0, blank);
    outputName.erase(0, outputName.find_first_not_of(' '));
  } else {
    inputName = command;
  }

  if (!ObtainFile(inputName, kInputStep)) {
    AbortRun = true;
    return;
  }
  if (!ObtainFile(outputName, kOutputStep)) {
    int err = CloseTextInput(InFile);
    if (err != 0) FatalIoError(err, "closing", InFile.name);
    AbortRun = true;
    return;
  }

  WriteFileNames(inputName, outputName);
}

void FormRunNames(std::string_view given, std::string& inputName, std::string& outputName) {
  inputName.assign(given);
  for (char& c : inputName) c = UpCase(c);
  AddDefaultExtension(inputName, kInputExtension);
  outputName.assign(inputName, 0, inputName.rfind('.'));
  outputName += kOutputExtension;
}

void WriteFileNames(std::string_view inputName, std::string_view outputName) {
  ConsoleWrite("Input filename:  ");
  ConsoleWrite(inputName);
  ConsoleWriteLineEnd();
  ConsoleWrite("Output filename: ");
  ConsoleWrite(outputName);
  ConsoleWriteLineEnd();
}

}  // namespace varnoske

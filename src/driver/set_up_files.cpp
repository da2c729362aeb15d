#include "driver/set_up_files.h"

#include <string>

#include "driver/files.h"
#include "engine/loop.h"
#include "platform/console.h"
#include "platform/fatal.h"

namespace varnoske {

TextInput InFile;
TextOutput OutFile;
bool EchoLines = false;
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

void AddDefaultExtension(std::string& name, const char* extension) {
  if (name.find('.') == std::string::npos) name += extension;
}

}  // namespace

void SetUpFiles(int argc, const char* const* argv) {
  ProgressCount = 0;
  LineCount = 0;
  ErrorCount = 0;
  AbortRun = false;
  ConsoleAtLineStart = true;
  LastFileError = 0;

  std::string command = CommandText(argc, argv);
  for (char& c : command) c = UpCase(c);
  command += ' ';
  std::size_t option = command.find("/D");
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

  for (;;) {
    std::string name = NextName(inputName, "Input filename (.INP):  ");
    if (name.empty()) {
      AbortRun = true;
      return;
    }
    AddDefaultExtension(name, ".INP");
    int err = OpenTextInput(InFile, name);
    if (err == 0) {
      inputName = name;
      break;
    }
    LastFileError = err;
    ConsoleWrite("Cannot open ");
    ConsoleWrite(name);
    ConsoleWriteLineEnd();
  }

  for (;;) {
    std::string name = NextName(outputName, "Output filename (.OUT): ");
    if (name.empty()) {
      int err = CloseTextInput(InFile);
      if (err != 0) FatalIoError(err, "closing", InFile.name);
      AbortRun = true;
      return;
    }
    AddDefaultExtension(name, ".OUT");
    int err = CreateTextOutput(OutFile, name, &InFile);
    if (err == 0) {
      outputName = name;
      break;
    }
    LastFileError = err;
    ConsoleWrite("Cannot create ");
    ConsoleWrite(name);
    ConsoleWriteLineEnd();
  }

  WriteFileNames(inputName, outputName);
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

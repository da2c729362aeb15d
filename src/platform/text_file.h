// Sequential DOS text files. An input line ends at CR LF, at a CR alone or at
// an LF alone, one line end each (LF CR is two); Ctrl-Z or the physical end
// ends the input. Output lines end with CR LF. Both sides move data in large
// blocks; a read or write fault is fatal.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "short_string.h"

namespace varnoske {

constexpr int kTextBlockSize = 1 << 16;

struct TextInput {
  int fd = -1;                          // open descriptor, -1 when closed or in memory
  std::string name;                     // the name as the program formed it, for reports
  std::string path;                     // the path it was opened by, for lines on standard error; empty in memory
  const unsigned char* data = nullptr;  // the bytes being read: block, or a memory source
  std::size_t pos = 0;                  // next unread byte of data
  std::size_t end = 0;                  // bytes held in data
  bool physicalEnd = false;             // nothing is left to read behind data
  long long lineLength = 0;             // characters of the last line read, before any cut
  unsigned char block[kTextBlockSize];  // the last block read from fd
};

struct TextOutput {
  int fd = -1;                          // open descriptor, -1 when closed or in memory
  std::string name;                     // the name as the program formed it, for reports
  std::string* memory = nullptr;        // receives the text instead of fd when set
  std::size_t used = 0;                 // bytes held in block
  long long lineEnds = 0;               // line ends written since it was created
  unsigned char block[kTextBlockSize];  // text not yet written
};

// Opens an existing file: the name as given, a backslash taken for a slash,
// else as ResolveDosName finds it; 0 or the error number. A directory is
// refused with EISDIR, a name holding a NUL byte with EINVAL.
int OpenTextInput(TextInput& file, std::string_view name);
// The name lines on standard error give the input, so that an editor opens
// the very file: the path it was opened by, or its name when it is read
// from memory.
inline std::string_view DiagnosticName(const TextInput& file) {
  return file.path.empty() ? std::string_view(file.name) : std::string_view(file.path);
}
// Reads from bytes held in memory, which must outlive the reading.
void OpenTextInputInMemory(TextInput& file, std::string_view bytes);
constexpr unsigned char kCtrlZ = 26;  // ends the input

// True at the physical end or at a Ctrl-Z; the next block is read when none
// is held (AtEndOfTextRead).
bool AtEndOfTextRead(TextInput& file);
inline bool AtEndOfText(TextInput& file) {
  return file.pos < file.end ? file.data[file.pos] == kCtrlZ : AtEndOfTextRead(file);
}
// Reads the next line; at most 255 characters are kept, the rest is skipped
// (lineLength tells how long the line was).
void ReadTextLine(TextInput& file, LineText& line);
// 0 or the error number.
int CloseTextInput(TextInput& file);

// Creates a file, replacing an existing one (see ResolveDosName); 0 or the
// error number. A name that resolves to the file open in notThis is refused
// with EEXIST, a name holding a NUL byte with EINVAL. Until it is closed in
// good order, the file is removed if the run ends with a fatal fault or an
// interrupt.
int CreateTextOutput(TextOutput& file, std::string_view name, const TextInput* notThis);
// Collects the text in a string instead of a file.
void CreateTextOutputInMemory(TextOutput& file, std::string& sink);
// The text goes into the block; when it does not fit, or the output is held
// in memory, WriteTextInPieces takes it: full blocks are written out.
void WriteTextInPieces(TextOutput& file, std::string_view text);
inline void WriteText(TextOutput& file, std::string_view text) {
  if (file.memory == nullptr && text.size() <= sizeof file.block - file.used) {
    // Lines are short: MoveChars moves up to 32 characters without a library call.
    MoveChars(reinterpret_cast<char*>(file.block + file.used), text.data(), int(text.size()));
    file.used += text.size();
  } else {
    WriteTextInPieces(file, text);
  }
}
inline void WriteLineEnd(TextOutput& file) {
  if (file.memory == nullptr && file.used + 2 <= sizeof file.block) {
    file.block[file.used] = '\r';
    file.block[file.used + 1] = '\n';
    file.used += 2;
  } else {
    WriteTextInPieces(file, "\r\n");
  }
  ++file.lineEnds;
}
// Writes out what is held and closes; 0 or the error number.
int CloseTextOutput(TextOutput& file);

}  // namespace varnoske

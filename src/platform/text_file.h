// Sequential DOS text files. Input lines end at CR, and an LF right after the
// CR belongs to the line end; an LF alone is an ordinary character; Ctrl-Z or
// the physical end ends the input. Output lines end with CR LF. Both sides
// move data in large blocks; a read or write fault is fatal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "short_string.h"

namespace varnoske {

constexpr int kTextBlockSize = 1 << 16;

struct TextInput {
  int fd = -1;                               // open descriptor, -1 when closed or in memory
  std::string name;                          // the name as the program formed it, for reports
  const unsigned char* data = nullptr;       // the bytes being read: block, or a memory source
  std::size_t pos = 0;                       // next unread byte of data
  std::size_t end = 0;                       // bytes held in data
  bool physicalEnd = false;                  // nothing is left to read behind data
  unsigned char block[kTextBlockSize];       // the last block read from fd
};

struct TextOutput {
  int fd = -1;                               // open descriptor, -1 when closed or in memory
  std::string name;                          // the name as the program formed it, for reports
  std::string* memory = nullptr;             // receives the text instead of fd when set
  std::size_t used = 0;                      // bytes held in block
  unsigned char block[kTextBlockSize];       // text not yet written
};

// Opens an existing file (see ResolveDosName); 0 or the error number. A
// directory is refused with EISDIR, a name holding a NUL byte with EINVAL.
int OpenTextInput(TextInput& file, std::string_view name);
// Reads from bytes held in memory, which must outlive the reading.
void OpenTextInputInMemory(TextInput& file, std::string_view bytes);
// True at the physical end or at a Ctrl-Z.
bool AtEndOfText(TextInput& file);
// Reads the next line; at most 255 characters are kept, the rest is skipped.
void ReadTextLine(TextInput& file, LineText& line);
// 0 or the error number.
int CloseTextInput(TextInput& file);

// Creates a file, replacing an existing one (see ResolveDosName); 0 or the
// error number. A name that resolves to the file open in notThis (same device
// and inode) is refused with EEXIST, a name holding a NUL byte with EINVAL.
int CreateTextOutput(TextOutput& file, std::string_view name, const TextInput* notThis);
// Collects the text in a string instead of a file.
void CreateTextOutputInMemory(TextOutput& file, std::string& sink);
void WriteText(TextOutput& file, std::string_view text);
void WriteLineEnd(TextOutput& file);
// Writes out what is held and closes; 0 or the error number.
int CloseTextOutput(TextOutput& file);

}  // namespace varnoske

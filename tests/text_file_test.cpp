// Source lines read from a real file, block by block: a line that crosses the
// end of a block is put together from both blocks, cut to what the buffer
// keeps, and counted whole.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace varnoske {
namespace {

TextInput input;  // too large for the stack

// A file in a folder of its own, removed with it.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    dir_ = std::filesystem::temp_directory_path() / ("varnoske-unit-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(dir_);
    path_ = (dir_ / "A.INP").string();
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

// Lines of 64 bytes with their CR LF, and one longer, that fill exactly size bytes (at least 64).
std::vector<std::string> Filler(std::size_t size) {
  std::vector<std::string> lines(size / 64 - 1, ";" + std::string(61, 'x'));
  lines.push_back(";" + std::string(64 + size % 64 - 3, 'y'));
  return lines;
}

// Each line as read: the characters kept, and how many the line had.
struct ReadLine {
  std::string kept;
  long long length;
  bool operator==(const ReadLine&) const = default;
};

std::vector<ReadLine> ReadAllLines(const std::string& path) {
  std::vector<ReadLine> lines;
  EXPECT_EQ(OpenTextInput(input, path), 0);
  LineText line;
  const std::string poison(std::size_t(LineText::kMax), '?');
  while (!AtEndOfTextRead(input)) {
    line.Assign(poison);  // a place the read leaves alone shows as '?', not as a character of a line before
    ReadTextLine(input, line);
    lines.push_back({std::string(line.View()), input.lineLength});
  }
  EXPECT_EQ(CloseTextInput(input), 0);
  return lines;
}

// A long last line whose start lies a few bytes before the end of the first
// block: its text is copied from both blocks, the part in the second one
// through the eight-byte search while only a few places are left in the
// buffer. Every split from one byte to a full line's worth, every length
// around the 255 characters the buffer keeps.
TEST(TextFile, ALineAcrossTheEndOfABlock) {
  for (std::size_t before : {1, 7, 8, 9, 15, 16, 17, 100, 240, 246, 247, 250, 254, 255}) {
    for (std::size_t length : {250, 254, 255, 256, 258, 260, 262, 270, 300}) {
      SCOPED_TRACE("bytes in the first block: " + std::to_string(before) + ", line length: " + std::to_string(length));
      std::vector<std::string> lines = Filler(std::size_t(kTextBlockSize) - before);
      lines.push_back(";" + std::string(length - 1, 'z'));
      lines.push_back("; after");
      std::string bytes;
      std::vector<ReadLine> expected;
      for (const std::string& l : lines) {
        bytes += l + "\r\n";
        expected.push_back({l.substr(0, std::size_t(LineText::kMax)), (long long)l.size()});
      }
      TempFile file(bytes);
      EXPECT_EQ(ReadAllLines(file.Path()), expected);
    }
  }
}

}  // namespace
}  // namespace varnoske

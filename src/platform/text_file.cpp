#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/fatal.h"

namespace varnoske {

namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;

// Makes sure an unread byte is held unless the input is at its physical end.
bool HaveByte(TextInput& file) {
  if (file.pos < file.end) return true;
  if (file.physicalEnd) return false;
  for (;;) {
    ssize_t n = read(file.fd, file.block, sizeof file.block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FatalIoError(errno, "reading", file.name);
    file.data = file.block;
    file.pos = 0;
    file.end = std::size_t(n);
    file.physicalEnd = n == 0;
    return n > 0;
  }
}

// Writes out everything held; 0 or the error number.
int WriteHeld(TextOutput& file) {
  std::size_t done = 0;
  int err = 0;
  while (done < file.used) {
    ssize_t n = write(file.fd, file.block + done, file.used - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += std::size_t(n);
  }
  file.used = 0;
  return err;
}

// A name typed at a prompt may hold a NUL byte, which no file name can: the
// system would take the name as cut there, another file than the one named.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

}  // namespace

int OpenTextInput(TextInput& file, std::string_view name) {
  if (HoldsNul(name)) return EINVAL;
  std::string path(name);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    path = ResolveDosName(name);
    fd = open(path.c_str(), O_RDONLY);
  }
  if (fd < 0) return errno;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return err;
  }
  file.fd = fd;
  file.name = name;
  file.data = file.block;
  file.pos = file.end = 0;
  file.physicalEnd = false;
  return 0;
}

void OpenTextInputInMemory(TextInput& file, std::string_view bytes) {
  file.fd = -1;
  file.name = "memory";
  file.data = reinterpret_cast<const unsigned char*>(bytes.data());
  file.pos = 0;
  file.end = bytes.size();
  file.physicalEnd = true;
}

bool AtEndOfText(TextInput& file) { return !HaveByte(file) || file.data[file.pos] == kCtrlZ; }

void ReadTextLine(TextInput& file, LineText& line) {
  line.Clear();
  while (HaveByte(file)) {
    const unsigned char* from = file.data + file.pos;
    std::size_t count = file.end - file.pos;
    std::size_t n = 0;
    while (n < count && from[n] != kCr && from[n] != kCtrlZ) ++n;
    std::size_t room = std::size_t(LineText::kMax - line.Length());
    line.Append(std::string_view(reinterpret_cast<const char*>(from), n < room ? n : room));
    file.pos += n;
    if (n == count) continue;
    if (from[n] == kCtrlZ) return;  // the Ctrl-Z stays: the input is at its end
    ++file.pos;                      // over the CR
    if (HaveByte(file) && file.data[file.pos] == kLf) ++file.pos;
    return;
  }
}

int CloseTextInput(TextInput& file) {
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return 0;
  return close(fd) == 0 ? 0 : errno;
}

int CreateTextOutput(TextOutput& file, std::string_view name, const TextInput* notThis) {
  if (HoldsNul(name)) return EINVAL;
  std::string path = ResolveDosName(name);
  struct stat target, input;
  if (notThis != nullptr && notThis->fd >= 0 && stat(path.c_str(), &target) == 0 &&
      fstat(notThis->fd, &input) == 0 && target.st_dev == input.st_dev &&
      target.st_ino == input.st_ino)
    return EEXIST;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return errno;
  file.fd = fd;
  file.name = name;
  file.memory = nullptr;
  file.used = 0;
  return 0;
}

void CreateTextOutputInMemory(TextOutput& file, std::string& sink) {
  file.fd = -1;
  file.name = "memory";
  file.memory = &sink;
  file.used = 0;
}

void WriteText(TextOutput& file, std::string_view text) {
  if (file.memory != nullptr) {
    file.memory->append(text);
    return;
  }
  while (!text.empty()) {
    if (file.used == sizeof file.block) {
      int err = WriteHeld(file);
      if (err != 0) FatalIoError(err, "writing", file.name);
    }
    std::size_t n = std::min(text.size(), sizeof file.block - file.used);
    std::memcpy(file.block + file.used, text.data(), n);
    file.used += n;
    text.remove_prefix(n);
  }
}

void WriteLineEnd(TextOutput& file) { WriteText(file, "\r\n"); }

int CloseTextOutput(TextOutput& file) {
  if (file.memory != nullptr) {
    file.memory = nullptr;
    return 0;
  }
  if (file.fd < 0) return 0;
  int err = WriteHeld(file);
  if (close(file.fd) != 0 && err == 0) err = errno;
  file.fd = -1;
  return err;
}

}  // namespace varnoske

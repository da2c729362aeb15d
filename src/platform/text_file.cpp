#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos_names.h"
#include "platform/fatal.h"
#include "platform/system.h"

namespace varnoske {

namespace {

constexpr char kLf = 10;

// The bytes that end the text of a line: CR, LF and Ctrl-Z.
constexpr auto kEndsText = [] {
  struct Table {
    bool of[256];
  } table{};
  table.of[int(kCr)] = table.of[int(kLf)] = table.of[int(kCtrlZ)] = true;
  return table;
}();

// Eight bytes at a time: a word with each byte set to b, and bit 7 of every
// byte of a word that is zero. The lowest bit of ZeroBytes is exact; bits
// above a zero byte may be set wrongly, so only the lowest one is used.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t ByteInEvery(char b) { return kEveryByte * static_cast<unsigned char>(b); }
constexpr std::uint64_t ZeroBytes(std::uint64_t w) { return (w - kEveryByte) & ~w & (kEveryByte << 7); }

// Bit 7 of the bytes of w that end the text of a line; the lowest set bit
// marks the first of them.
constexpr std::uint64_t TextEnds(std::uint64_t w) {
  return ZeroBytes(w ^ ByteInEvery(kCr)) | ZeroBytes(w ^ ByteInEvery(kLf)) | ZeroBytes(w ^ ByteInEvery(kCtrlZ));
}

// Copies the text of a line from from (count bytes) to to, at most room
// bytes, up to the first byte that ends it; returns the bytes in front of
// that end, or count when none does. Sixteen bytes (with SSE2) or eight are
// tested and moved at a time, the last few one by one; bytes copied behind
// the end lie beyond the text and do no harm.
std::size_t CopyLineText(const unsigned char* from, std::size_t count, char* to, std::size_t room) {
  std::size_t n = 0;
#if defined(__SSE2__)
  // Where the processor has them, sixteen bytes at a time in its vector registers.
  const __m128i cr = _mm_set1_epi8(kCr), lf = _mm_set1_epi8(kLf), ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; n + 16 <= count; n += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
    if (n + 16 <= room) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), w);
    } else {
      for (std::size_t k = n; k < room; ++k) to[k] = char(from[k]);  // the last few of a long line, seldom
    }
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, cr), _mm_cmpeq_epi8(w, lf)),
                                      _mm_cmpeq_epi8(w, ctrlZ));
    if (const unsigned mask = unsigned(_mm_movemask_epi8(ends))) return n + std::size_t(std::countr_zero(mask));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= count; n += 8) {
      std::uint64_t w;
      std::memcpy(&w, from + n, 8);
      if (n + 8 <= room) {
        std::memcpy(to + n, &w, 8);
      } else {
        for (std::size_t k = n; k < room; ++k) to[k] = char(from[k]);  // the last few of a long line, seldom
      }
      if (const std::uint64_t ends = TextEnds(w)) return n + std::size_t(std::countr_zero(ends) / 8);
    }
  }
  for (; n < count && !kEndsText.of[from[n]]; ++n)
    if (n < room) to[n] = char(from[n]);
  return n;
}

// Makes sure an unread byte is held unless the input is at its physical end.
bool HaveByte(TextInput& file) {
  if (file.pos < file.end) return true;
  if (file.physicalEnd) return false;
  std::size_t got = 0;
  if (int err = SystemRead(file.fd, file.block, sizeof file.block, got)) FatalIoError(err, "reading", file.name);
  file.data = file.block;
  file.pos = 0;
  file.end = got;
  file.physicalEnd = got == 0;
  return got > 0;
}

// Writes out everything held; 0 or the error number.
int WriteHeld(TextOutput& file) {
  int err = SystemWrite(file.fd, file.block, file.used);
  file.used = 0;
  return err;
}

// A name typed at a prompt may hold a NUL byte, which no file name can: the
// system would take the name as cut there, another file than the one named.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

}  // namespace

int OpenTextInput(TextInput& file, std::string_view name) {
  if (HoldsNul(name)) return EINVAL;
  int fd = -1;
  std::string path = SystemPath(name);
  int err = SystemOpenForReading(path, fd);
  if (err == ENOENT || err == ENOTDIR) {
    path = ResolveDosName(name);
    err = SystemOpenForReading(path, fd);
  }
  if (err != 0) return err;
  file.fd = fd;
  file.name = name;
  file.path = path;
  file.data = file.block;
  file.pos = file.end = 0;
  file.physicalEnd = false;
  file.lineLength = 0;
  return 0;
}

void OpenTextInputInMemory(TextInput& file, std::string_view bytes) {
  file.fd = -1;
  file.name = "memory";
  file.path.clear();
  file.data = reinterpret_cast<const unsigned char*>(bytes.data());
  file.pos = 0;
  file.end = bytes.size();
  file.physicalEnd = true;
  file.lineLength = 0;
}

bool AtEndOfTextRead(TextInput& file) { return !HaveByte(file) || file.data[file.pos] == kCtrlZ; }

void ReadTextLine(TextInput& file, LineText& line) {
  // Nearly always the block holds more than a whole line can keep, and the
  // line ends inside that: then neither the block's end nor the buffer's
  // room needs a look while the line is copied, and the byte behind a CR is
  // in the block.
  constexpr std::size_t kKept = std::size_t(LineText::kMax);
  if (file.end - file.pos > kKept) {
    const unsigned char* from = file.data + file.pos;
    const std::size_t n = CopyLineText(from, kKept, line.chars + 1, kKept);
    if (n < kKept) {
      line.len = int(n);
      file.lineLength = (long long)n;
      if (from[n] == kCtrlZ) {  // the Ctrl-Z stays: the input is at its end
        file.pos += n;
      } else {  // over the CR or the LF, and over an LF behind a CR
        file.pos += n + 1 + (from[n] == kCr && from[n + 1] == kLf ? 1 : 0);
      }
      return;
    }
  }
  line.Clear();
  file.lineLength = 0;
  while (HaveByte(file)) {
    const unsigned char* from = file.data + file.pos;
    std::size_t count = file.end - file.pos;
    std::size_t room = std::size_t(LineText::kMax - line.len);
    std::size_t n = CopyLineText(from, count, line.chars + 1 + line.len, room);
    line.len += int(n < room ? n : room);
    file.lineLength += (long long)n;
    file.pos += n;
    if (n == count) continue;
    if (from[n] == kCtrlZ) return;  // the Ctrl-Z stays: the input is at its end
    ++file.pos;                     // over the CR or the LF
    if (from[n] == kCr && HaveByte(file) && file.data[file.pos] == kLf) ++file.pos;
    return;
  }
}

int CloseTextInput(TextInput& file) {
  int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return 0;
  return SystemClose(fd);
}

int CreateTextOutput(TextOutput& file, std::string_view name, const TextInput* notThis) {
  if (HoldsNul(name)) return EINVAL;
  std::string path = ResolveDosName(name);
  int fd = -1;
  if (int err = SystemCreate(path, notThis != nullptr ? notThis->fd : -1, fd)) return err;
  file.fd = fd;
  file.name = name;
  file.memory = nullptr;
  file.used = 0;
  file.lineEnds = 0;
  GuardOutput(path, fd, name);
  return 0;
}

void CreateTextOutputInMemory(TextOutput& file, std::string& sink) {
  file.fd = -1;
  file.name = "memory";
  file.memory = &sink;
  file.used = 0;
  file.lineEnds = 0;
}

void WriteTextInPieces(TextOutput& file, std::string_view text) {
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

int CloseTextOutput(TextOutput& file) {
  if (file.memory != nullptr) {
    file.memory = nullptr;
    return 0;
  }
  if (file.fd < 0) return 0;
  int err = WriteHeld(file);
  if (int closeErr = SystemClose(file.fd); err == 0) err = closeErr;
  file.fd = -1;
  if (err == 0) ReleaseOutput();
  return err;
}

}  // namespace varnoske

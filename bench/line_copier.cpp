// The least any line translator does, as a second floor that owes nothing to
// the translator's code: read the input in 64 KiB blocks, find each line end
// (CR LF, CR, LF) or the Ctrl-Z that ends the input sixteen bytes at a time,
// append the line and CR LF to a 64 KiB output block, and write out full
// blocks. No console, no line buffer, no limit on a line's length.
// Usage: varnoske_line_copier INPUT OUTPUT; prints "lines <n>".

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;

unsigned char in[kBlock];   // the block being read
unsigned char out[kBlock];  // the output not yet written
std::size_t used = 0;       // bytes held in out
int outFd = -1;             // the output file

const char* outName = "";  // the output's name, for a report

[[noreturn]] void Fail(const char* name) {
  std::perror(name);
  std::exit(1);
}

void WriteAll(const unsigned char* from, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(outFd, from, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(outName);
    from += n;
    size -= std::size_t(n);
  }
}

void Append(const unsigned char* from, std::size_t size) {
  if (size <= kBlock - used) {  // nearly always: the line fits
    std::memcpy(out + used, from, size);
    used += size;
    return;
  }
  while (size > 0) {
    if (used == kBlock) {
      WriteAll(out, used);
      used = 0;
    }
    std::size_t n = size < kBlock - used ? size : kBlock - used;
    std::memcpy(out + used, from, n);
    used += n;
    from += n;
    size -= n;
  }
}

// The first CR, LF or Ctrl-Z in from[0..size), or size when there is none.
std::size_t FindLineEnd(const unsigned char* from, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(char(kCr)), lf = _mm_set1_epi8(char(kLf)), z = _mm_set1_epi8(char(kCtrlZ));
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, z));
    if (const int mask = _mm_movemask_epi8(hit)) return i + std::size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  for (; i < size; ++i)
    if (from[i] == kCr || from[i] == kLf || from[i] == kCtrlZ) return i;
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: varnoske_line_copier INPUT OUTPUT\n", stderr);
    return 2;
  }
  outName = argv[2];
  const int inFd = open(argv[1], O_RDONLY);
  if (inFd < 0) Fail(argv[1]);
  outFd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outFd < 0) Fail(argv[2]);
  long long lines = 0;
  bool inLine = false;   // a line has begun and not yet ended
  bool afterCr = false;  // the last byte was a CR: an LF right behind it belongs to it
  bool ended = false;    // a Ctrl-Z was met
  static const unsigned char kLineEnd[] = {kCr, kLf};
  while (!ended) {
    ssize_t got = read(inFd, in, kBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(argv[1]);
    if (got == 0) break;
    std::size_t pos = 0;
    const std::size_t end = std::size_t(got);
    if (afterCr && in[0] == kLf) pos = 1;
    afterCr = false;
    while (pos < end) {
      const std::size_t n = FindLineEnd(in + pos, end - pos);
      Append(in + pos, n);
      pos += n;
      inLine = inLine || n > 0;
      if (pos == end) break;  // the line goes on in the next block
      const unsigned char stop = in[pos];
      if (stop == kCtrlZ) {
        ended = true;
        break;
      }
      Append(kLineEnd, 2);
      ++lines;
      inLine = false;
      ++pos;
      if (stop == kCr) {
        if (pos == end)
          afterCr = true;
        else if (in[pos] == kLf)
          ++pos;
      }
    }
  }
  if (inLine) {  // the last line lacks its line end, or a Ctrl-Z cut it
    Append(kLineEnd, 2);
    ++lines;
  }
  WriteAll(out, used);
  if (close(outFd) != 0) Fail(argv[2]);
  close(inFd);
  std::printf("lines %lld\n", lines);
  return 0;
}

// Writes a TLCS-42 source of a given number of lines, CR LF line ends, made
// by the seeded generator, and prints what it wrote on one line:
//   lines <n> faults <f> bytes <b>
// Usage: varnoske_gen_source [--seed S] [--faults-every K] LINES FILE

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "source_generator.h"

namespace {

[[noreturn]] void Usage() {
  std::fputs("usage: varnoske_gen_source [--seed S] [--faults-every K] LINES FILE\n", stderr);
  std::exit(2);
}

bool ParseCount(const char* text, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  long long seed = 1990;
  long long faultEvery = 0;
  int arg = 1;
  for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
    if (std::strcmp(argv[arg], "--seed") == 0) {
      if (!ParseCount(argv[arg + 1], seed)) Usage();
    } else if (std::strcmp(argv[arg], "--faults-every") == 0) {
      if (!ParseCount(argv[arg + 1], faultEvery)) Usage();
    } else {
      Usage();
    }
  }
  long long lines = 0;
  if (argc - arg != 2 || !ParseCount(argv[arg], lines)) Usage();

  std::FILE* out = std::fopen(argv[arg + 1], "wb");
  if (out == nullptr) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  varnoske::bench::SourceGenerator generator(std::uint64_t(seed), faultEvery);
  long long bytes = 0;
  for (long long i = 1; i <= lines; ++i) {
    const std::string& line = i == lines ? varnoske::bench::SourceGenerator::LastLine() : generator.NextLine();
    std::fwrite(line.data(), 1, line.size(), out);
    std::fwrite("\r\n", 1, 2, out);
    bytes += (long long)line.size() + 2;
  }
  bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  std::printf("lines %lld faults %lld bytes %lld\n", lines, generator.FaultsMade(), bytes);
  return 0;
}

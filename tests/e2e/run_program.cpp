#include "e2e/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnoske::e2e {

const std::string kBanner =
    "\nVARNOSKE   23-IV-1990\n\nTranslates a TLCS-42 Toshiba source to a TLCS-42 CALM source.\n"
    "VARNOSKE input_file output_file\n\n";
const std::string kHeader = "\t.PROC\tTLCS42\r\n";

TempDir::TempDir() {
  char pattern[] = "/tmp/varnoske-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    [[maybe_unused]] int ignored = std::system(command.c_str());
  }
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& name) const {
  struct stat info;
  return lstat(File(name).c_str(), &info) == 0;
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  return text;
}

}  // namespace

RunResult RunProgram(const std::string& dir, const std::vector<std::string>& args,
                     const std::string& input, bool closeStdin) {
  // Standard input comes from a file, so a large input never blocks.
  std::string inPath = dir + "/.stdin";
  std::ofstream(inPath, std::ios::binary) << input;
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(in);
    close(out);
    close(err);
    if (closeStdin) close(0);
    std::vector<char*> argv;
    std::string program = VARNOSKE_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  int out = open(outPath.c_str(), O_RDONLY);
  result.out = ReadAll(out);
  close(out);
  int err = open(errPath.c_str(), O_RDONLY);
  result.err = ReadAll(err);
  close(err);
  unlink(inPath.c_str());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}

}  // namespace varnoske::e2e

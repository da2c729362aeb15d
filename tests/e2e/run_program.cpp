#include "e2e/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace varnoske::e2e {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

std::string ErrorLine(const std::string& name, long long line, int code) {
  const char* meaning = code == 2    ? "quote at the end of an END, CSEG or DSEG statement"
                        : code == 42 ? "comma missing between the two operands"
                        : code == 46 ? "text left over after the statement"
                                     : "?";
  return name + ":" + std::to_string(line) + ": error: " + meaning + " (error " + std::to_string(code) + ")\n";
}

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

// The words of a command held in an environment variable; none when unset.
std::vector<std::string> CommandWords(const char* variable) {
  std::vector<std::string> words;
  if (const char* command = std::getenv(variable)) {
    std::istringstream split(command);
    for (std::string word; split >> word;) words.push_back(word);
  }
  return words;
}

// The command line that starts the program: the wrapper's words, if any,
// then the launcher's words or the program, and its arguments.
std::vector<std::string> CommandLine(const std::vector<std::string>& args, bool native) {
  std::vector<std::string> words = CommandWords("VARNOSKE_TEST_WRAPPER");
  std::vector<std::string> launcher = native ? std::vector<std::string>() : CommandWords("VARNOSKE_TEST_LAUNCHER");
  if (launcher.empty()) {
    words.push_back(VARNOSKE_PROGRAM);
  } else {
    words.insert(words.end(), launcher.begin(), launcher.end());
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Text from the Windows program's console with LF line ends, as the tests
// spell them. Every line end there must be CR LF.
std::string WithoutCrs(const std::string& text, const char* stream) {
  std::string plain;
  bool reported = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r') && !reported) {
      ADD_FAILURE() << stream << " of the Windows program: a line end without CR at byte " << i;
      reported = true;
    }
    plain += text[i];
  }
  return plain;
}

// Puts the descriptor at target, or closes target when fd is negative.
void Redirect(int fd, int target) {
  if (fd < 0) {
    close(target);
    return;
  }
  if (fd != target) {
    dup2(fd, target);
    close(fd);
  }
}

// The child's side: descriptors, limits and signals in place, then the program.
[[noreturn]] void ExecProgram(const std::string& dir, const std::vector<std::string>& words, int in, int out, int err,
                              const RunSetup& setup) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  Redirect(in, 0);
  Redirect(out, 1);
  Redirect(err, 2);
  // A terminal typed at is the controlling terminal of a session of its own,
  // as in a terminal window: Wine then reads it as a Windows console.
  if (setup.inputFromTerminal && (setsid() < 0 || ioctl(0, TIOCSCTTY, 0) != 0)) _exit(127);
  if (setup.fileSizeLimit >= 0) {
    struct rlimit limit = {rlim_t(setup.fileSizeLimit), rlim_t(setup.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // Whatever the test runner ignores, the program meets interrupts afresh,
  // but for the one the setup ignores, as a shell's trap '' or nohup does.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  if (setup.ignoredSignal != 0) std::signal(setup.ignoredSignal, SIG_IGN);
  std::vector<std::string> copies(words);
  std::vector<char*> argv;
  for (std::string& w : copies) argv.push_back(w.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// A descriptor for the program's standard output; the path is set when the
// output goes to a file. A broken pipe keeps only its writing end; a stalled
// pipe's reading end stays with the tests (readingEnd), never read.
int OpenStandardOutput(StandardOutput kind, const std::string& outPath, int& readingEnd) {
  switch (kind) {
    case StandardOutput::kFile: return open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    case StandardOutput::kClosed: return -1;
    case StandardOutput::kFullDisk: return open("/dev/full", O_WRONLY);
    case StandardOutput::kBrokenPipe: {
      int ends[2];
      if (pipe(ends) != 0) return -1;
      close(ends[0]);
      return ends[1];
    }
    case StandardOutput::kStalledPipe: {
      int ends[2];
      if (pipe(ends) != 0) return -1;
      fcntl(ends[0], F_SETFD, FD_CLOEXEC);
      readingEnd = ends[0];
      return ends[1];
    }
    case StandardOutput::kTerminal: {
      int master = -1, slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
      fcntl(master, F_SETFD, FD_CLOEXEC);
      readingEnd = master;
      return slave;
    }
  }
  return -1;
}

std::string ReadFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "";
  std::string text = ReadAll(fd);
  close(fd);
  unlink(path.c_str());
  return text;
}

// Waits for the program and collects what it did, the streams as written.
RunResult Collect(StartedProgram& program) {
  CloseInput(program);  // a program still waiting for a reply meets the end of its input
  RunResult result;
  int status = 0;
  bool ended = false;
  struct rusage usage = {};
  if (program.stalledPipe >= 0) {
    // The program has ten seconds to end by itself (an interrupt reaches the
    // Windows program on a thread of its own); one still waiting on its
    // stalled console then meets a broken pipe.
    for (int waited = 0; waited < 1000 && !ended; ++waited) {
      ended = wait4(pid_t(program.pid), &status, WNOHANG, &usage) == pid_t(program.pid);
      if (!ended) usleep(10000);
    }
    close(program.stalledPipe);
  }
  while (!ended && wait4(pid_t(program.pid), &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakKb = usage.ru_maxrss;
  if (program.terminal >= 0) close(program.terminal);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFile(program.dir + "/.stdout");
  result.err = ReadFile(program.dir + "/.stderr");
  return result;
}

// The streams as the tests spell them.
RunResult AsSpelt(RunResult result, const StartedProgram& program) {
  if (program.windows) {
    result.out = WithoutCrs(result.out, "standard output");
    result.err = WithoutCrs(result.err, "standard error");
  }
  return result;
}

// Wine, which runs the Windows program here, now and then fails on its own
// (3 times in about 9,600 starts with address randomisation on, none in
// 12,700 with it off): its start meets a mapping where its shared data must
// go (status 1, and nothing written, not even the banner the program always
// shows first), or glibc's loader trips an assertion as Wine ends (status
// 127). What Wine failed on says nothing of the program; the run is made
// again, at most twice, and the harness says so.
const char* WineFailure(const RunResult& run, const RunSetup& setup) {
  if (!WindowsProgram() || setup.nativeProgram) return nullptr;
  if (run.err.find("Inconsistency detected by ld.so") != std::string::npos)
    return "glibc's loader failed as Wine ended";
  const bool bannerDue = setup.output == StandardOutput::kFile && setup.fileSizeLimit < 0;
  if (bannerDue && run.exitCode == 1 && run.out.empty() && run.err.empty())
    return "Wine ended before the program began";
  return nullptr;
}

}  // namespace

StartedProgram StartProgram(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup) {
  // Standard input comes from a file, so a large input never blocks.
  // A held-open input is a pipe whose writing end stays with the tests.
  std::string inPath = dir + "/.stdin";
  if (setup.inputFile.empty()) std::ofstream(inPath, std::ios::binary) << setup.input;
  int in = setup.closeStdin ? -1 : open((setup.inputFile.empty() ? inPath : setup.inputFile).c_str(), O_RDONLY);
  int writingEnd = -1;
  if (setup.holdInput) {
    int ends[2];
    if (in >= 0) close(in);
    in = pipe(ends) == 0 ? ends[0] : -1;
    if (in >= 0) {
      fcntl(ends[1], F_SETFD, FD_CLOEXEC);
      writingEnd = ends[1];
    }
  }
  int readingEnd = -1;
  int out = OpenStandardOutput(setup.output, dir + "/.stdout", readingEnd);
  int terminal = -1;  // the master side of a terminal standard error
  int err = setup.closeStderr        ? -1
            : setup.errorsToOutput   ? dup(out)
            : setup.errorsToFullDisk ? OpenStandardOutput(StandardOutput::kFullDisk, "", terminal)
            : setup.errorsToTerminal ? OpenStandardOutput(StandardOutput::kTerminal, "", terminal)
                                     : open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (setup.inputFromTerminal && setup.output == StandardOutput::kTerminal) {
    if (in >= 0) close(in);
    in = dup(out);
  }
  std::vector<std::string> words = CommandLine(args, setup.nativeProgram);
  pid_t pid = fork();
  if (pid == 0) ExecProgram(dir, words, in, out, err, setup);
  for (int fd : {in, out, err})
    if (fd >= 0) close(fd);
  if (setup.inputFile.empty()) unlink(inPath.c_str());
  StartedProgram program;
  program.pid = int(pid);
  program.dir = dir;
  (setup.output == StandardOutput::kTerminal ? program.terminal : program.stalledPipe) = readingEnd;
  program.input = writingEnd;
  program.windows = WindowsProgram() && !setup.nativeProgram;
  if (terminal >= 0) program.terminal = terminal;
  return program;
}

int StartOnNamedPipe(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup,
                     const std::string& first, StartedProgram& program) {
  const std::string source = dir + "/A.INP";
  if (mkfifo(source.c_str(), 0644) != 0) return -1;
  program = StartProgram(dir, args, setup);
  int writer = open(source.c_str(), O_WRONLY);  // waits for the program to open it
  if (writer < 0) return -1;
  if (write(writer, first.data(), first.size()) != ssize_t(first.size())) {
    close(writer);
    return -1;
  }
  return writer;
}

bool ReadShownUntil(StartedProgram& program, const std::string& text, int seconds) {
  const int shownAt = program.terminal >= 0 ? program.terminal : program.stalledPipe;
  for (int waited = 0; program.shown.find(text) == std::string::npos; ++waited) {
    if (waited >= seconds * 10) return false;
    struct pollfd ready = {shownAt, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(shownAt, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program has ended and the terminal or pipe with it
    program.shown.append(buffer, std::size_t(n));
  }
  return true;
}

void WriteInput(const StartedProgram& program, const std::string& text) {
  const int at = program.input >= 0 ? program.input : program.terminal;
  // Wine's console reads a terminal in raw mode, set as it begins to read:
  // a line typed before would meet the terminal's own line editing, which
  // makes its CR an LF.
  struct termios modes;
  for (int waited = 0; program.input < 0 && program.windows && waited < 200; ++waited) {
    if (tcgetattr(at, &modes) != 0 || (modes.c_lflag & ICANON) == 0) break;
    usleep(100000);
  }
  ASSERT_EQ(write(at, text.data(), text.size()), ssize_t(text.size()));
}

void CloseInput(StartedProgram& program) {
  if (program.input >= 0) close(program.input);
  program.input = -1;
}

bool StillRunning(const StartedProgram& program) {
  siginfo_t info = {};
  return waitid(P_PID, id_t(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void CloseStalledPipe(StartedProgram& program) {
  if (program.stalledPipe >= 0) close(program.stalledPipe);
  program.stalledPipe = -1;
}

std::string OutputSoFar(const StartedProgram& program) {
  std::ifstream in(program.dir + "/.stdout", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WindowsProgram() { return !CommandWords("VARNOSKE_TEST_LAUNCHER").empty(); }

void InterruptProgram(const StartedProgram& program) { kill(pid_t(program.pid), SIGINT); }

RunResult FinishProgram(StartedProgram& program) { return AsSpelt(Collect(program), program); }

RunResult RunProgramWith(const std::string& dir, const std::vector<std::string>& args, const RunSetup& setup) {
  for (int run = 1;; ++run) {
    StartedProgram program = StartProgram(dir, args, setup);
    RunResult result = Collect(program);
    const char* failure = WineFailure(result, setup);
    if (failure == nullptr || run == 3) return AsSpelt(result, program);
    std::fprintf(stderr, "windows: %s (status %d); the run is made again\n", failure, result.exitCode);
  }
}

RunResult RunProgram(const std::string& dir, const std::vector<std::string>& args, const std::string& input,
                     bool closeStdin) {
  RunSetup setup;
  setup.input = input;
  setup.closeStdin = closeStdin;
  return RunProgramWith(dir, args, setup);
}

}  // namespace varnoske::e2e

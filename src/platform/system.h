// The operating system under the platform layer: files by descriptor, the
// standard streams, the end of the process, and the removal of an output a
// run could not finish. It is the one part written once per system and
// chosen by the build; console and text files above it are written once.
// Every call that can fail returns 0 or the system's error number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnoske {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Prepares the process before anything else runs: a standard stream that
// was closed stays unusable (EBADF) and no file lands in its place; a broken
// pipe and a write past the file-size limit are write errors (EPIPE, EFBIG)
// rather than signals; an interrupt removes the guarded output first.
void SystemStart();

// The words of the command line as UTF-8 text, argv[0] the program's name.
// On Windows they are taken anew from the system's UTF-16 command line, since
// the runtime's argv has lost every character outside the ANSI code page;
// elsewhere argc and argv stay as they are.
void SystemArguments(int& argc, const char* const*& argv);

// True when a person watches the stream as it comes: a terminal (on
// Windows, a console or another character device).
bool SystemIsTerminal(int fd);
// Whether two streams lead to the same regular file or pipe, as after
// `> log 2>&1`: what is written to one stands between what is written to
// the other. Never for a terminal or a device such as /dev/null.
enum class Sameness {
  kApart,      // surely two streams
  kSame,       // surely one: what goes to either lands in one sequence
  kMaybeSame,  // the system cannot tell: taken for one where order matters
};
Sameness SystemSameStream(int fd, int other);

// The path to try for a name the program formed: either separator works.
std::string SystemPath(std::string_view name);

// The line end of text on the console and on standard error.
std::string_view SystemLineEnd();

// Opens an existing file for reading; a directory is refused with EISDIR.
int SystemOpenForReading(const std::string& path, int& fd);
// Creates a file or empties an existing one; refused with EEXIST when the
// path names the file open at notThis (when notThis is not negative).
int SystemCreate(const std::string& path, int notThis, int& fd);
// Reads at most size bytes; got is 0 at the end of the file.
int SystemRead(int fd, void* to, std::size_t size, std::size_t& got);
// Writes all size bytes.
int SystemWrite(int fd, const void* from, std::size_t size);
int SystemClose(int fd);

// Remembers the output being written at path, open at fd, so that it can be
// removed when the run cannot finish it; name is the name as the program
// formed it, for the report. Only a regular file is ever removed.
void GuardOutput(const std::string& path, int fd, std::string_view name);
// The guarded output was closed in good order: it stays.
void ReleaseOutput();
// Removes the guarded output, if it is still the file the run created, and
// says so on standard error: "varnoske: removed incomplete NAME". For a
// failed close, a fatal fault and an interrupt: the signal or console
// handler calls it too, so it does only what such a handler may.
void RemoveIncompleteOutput();

// Ends the process at once with the code; nothing is flushed.
[[noreturn]] void SystemExit(int code);

}  // namespace varnoske

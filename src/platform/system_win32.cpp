// The system layer on Windows (MinGW-w64). Files are Win32 handles, kept
// under C runtime descriptors (binary mode) and read and written with
// ReadFile and WriteFile: nothing adds CRs or stops at a Ctrl-Z, the text
// rules are the program's own. Faults are reported as the C runtime's error
// numbers, as on POSIX systems (ENOENT 2, EACCES 13, ENOSPC 28, EPIPE 32...).
// Ctrl-C, Ctrl-Break and a closed console window remove the output a run has
// not finished.
//
// Names and console text cross into the system as UTF-16 through the wide
// calls and live inside the program as UTF-8, as on other systems: the
// command line is taken anew from the system's UTF-16 copy, a name is made
// UTF-16 where a file is opened, created or removed (with the \\?\ prefix
// when its full path is longer than MAX_PATH), and a console is written
// with WriteConsoleW and read with ReadConsoleW. A stream redirected to a
// file or a pipe gets the bytes as they are. Every conversion after the
// command line works in fixed buffers.
#include "platform/system.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/wide_text.h"

// The C runtime's own split of the UTF-16 command line, the words it gives a
// wmain (declared in its internal.h, which MinGW-w64 does not ship).
struct _startupinfo {
  int newmode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int doWildCard, _startupinfo* startInfo);

namespace varnoske {

namespace {

constexpr DWORD kLargestTransfer = 1u << 30;  // bytes moved by one ReadFile or WriteFile
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool standardClosed[3] = {};   // the standard stream had no handle when the program started
bool standardConsole[3] = {};  // the standard stream is a console: UTF-16 text through the console calls
UINT consoleCodePage = 0;      // the console's code page, for console text that is not UTF-8

std::vector<std::string> argumentText;   // the words of the command line as UTF-8, for the whole run
std::vector<const char*> argumentWords;  // pointers to them, as argv holds its words

// A name as the wide calls take it, and its full path: where a name is made
// a path, on the program's own thread only.
WideUnit givenName[kLongestWidePath + 1];
WideUnit fullName[kLongestWidePath + 1];
WideUnit openedPath[kLongestWidePath + 1];  // the path of the file being opened or created

// The path a name leads to, as the wide calls take it, into path (room for
// kLongestWidePath units and a NUL); 0 or the error number. A name that is
// not UTF-8 (a reply piped in from an older program) is read in the ANSI
// code page, as the ANSI calls read every name before; a path longer than
// the wide calls take, or with a part longer than a file system takes, is
// refused as too long, never cut.
int WidePath(const std::string& name, WideUnit* path) {
  std::size_t length = 0;
  WideResult made = Utf8ToWide(name, givenName, kLongestWidePath, length);
  if (made == WideResult::kNotUtf8) {
    int units = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), givenName, int(kLongestWidePath));
    if (units <= 0) return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EILSEQ;
    length = std::size_t(units);
  } else if (made == WideResult::kTooLong) {
    return ENAMETOOLONG;
  }
  if (!PartsFit(WideText(givenName, length))) return ENAMETOOLONG;
  givenName[length] = 0;
  DWORD full = GetFullPathNameW(givenName, kLongestWidePath + 1, fullName, nullptr);
  if (full > kLongestWidePath) return ENAMETOOLONG;  // the units it would need
  std::size_t formed = 0;
  if (!FormWidePath(WideText(givenName, length), WideText(fullName, full), path, kLongestWidePath, formed))
    return ENAMETOOLONG;
  path[formed] = 0;
  return 0;
}

// Where a file lives: two names lead to the same file when these agree.
struct FileId {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  DWORD attributes = 0;
};

bool SameFile(const FileId& a, const FileId& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool IdOf(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.indexHigh = info.nFileIndexHigh;
  id.indexLow = info.nFileIndexLow;
  id.attributes = info.dwFileAttributes;
  return true;
}

// A file on disk, neither a folder nor a link of any kind.
bool IsRegular(HANDLE handle, const FileId& id) {
  return GetFileType(handle) == FILE_TYPE_DISK &&
         (id.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Opens path to look at it (or, with DELETE, to remove it); a folder opens
// too. With followLinks unset a link is opened itself, not what it leads to.
HANDLE OpenToInspect(const WideUnit* path, DWORD access, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool IsFolder(const WideUnit* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The C runtime's error number for a failed Win32 call, as its own calls
// would have set it.
int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // a pipe whose reader has closed it
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    default: return EINVAL;
  }
}

// The error number for a path CreateFile refused: a folder is named as such.
int RefusedPath(const WideUnit* path, DWORD error) {
  if (error == ERROR_ACCESS_DENIED && IsFolder(path)) return EISDIR;
  return ErrorNumber(error);
}

// Gives an open handle a C runtime descriptor in binary mode.
int Adopt(HANDLE handle, int flags, int& fd) {
  int got = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (got < 0) {
    CloseHandle(handle);
    return EMFILE;
  }
  fd = got;
  return 0;
}

// The Win32 handle under a descriptor.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int StreamFault(int fd) { return fd >= 0 && fd <= 2 && standardClosed[fd] ? EBADF : 0; }

bool IsConsole(int fd) { return fd >= 0 && fd <= 2 && standardConsole[fd]; }

// One character that is not UTF-8, as the console's code page reads it: a
// byte, or a lead byte and the one after it.
std::size_t FromConsoleCodePage(std::string_view bytes, WideUnit* to, std::size_t& units) {
  std::size_t length = IsDBCSLeadByteEx(consoleCodePage, BYTE(bytes[0])) ? 2 : 1;
  if (length > bytes.size()) return 0;
  int got = MultiByteToWideChar(consoleCodePage, 0, bytes.data(), int(length), to, 2);
  if (got <= 0) {
    to[0] = WideUnit(kReplacement);
    got = 1;
  }
  units = std::size_t(got);
  return length;
}

// Writes UTF-16 text to a console; 0 or the error number.
int WriteWide(HANDLE handle, const WideUnit* text, std::size_t units) {
  while (units > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, text, DWORD(units), &written, nullptr)) return ErrorNumber(GetLastError());
    if (written == 0) return EIO;
    text += written;
    units -= written;
  }
  return 0;
}

// Console text of the program's thread on its way to a console, a piece at a
// time; the interrupt handler has a piece of its own.
WideUnit consoleText[1 << 13];
WideUnit reportText[256];

// The last bytes of a console write that begin a character its end cut, for
// each standard stream: the next write completes it.
struct CutCharacter {
  char bytes[4];
  std::size_t count;
};
CutCharacter cutAtEnd[3] = {};

// Writes text to a console as UTF-16 through piece; when more may follow, a
// character cut at the end waits in cut for the text that completes it.
int WriteToConsole(HANDLE handle, std::string_view text, bool more, CutCharacter& cut, WideUnit* piece,
                   std::size_t room) {
  // A character begun by the last write is completed first, a byte at a time.
  while (cut.count > 0 && !text.empty()) {
    cut.bytes[cut.count++] = text.front();
    text.remove_prefix(1);
    std::size_t units = 0;
    std::size_t taken = ConsoleTextToWide(std::string_view(cut.bytes, cut.count), more || !text.empty(),
                                          FromConsoleCodePage, piece, room, units);
    cut.count -= taken;
    for (std::size_t i = 0; i < cut.count; ++i) cut.bytes[i] = cut.bytes[taken + i];
    if (int err = WriteWide(handle, piece, units)) return err;
  }
  while (!text.empty()) {
    std::size_t units = 0;
    std::size_t taken = ConsoleTextToWide(text, more, FromConsoleCodePage, piece, room, units);
    if (int err = WriteWide(handle, piece, units)) return err;
    text.remove_prefix(taken);
    if (taken == 0) {  // the beginning of a character: at most three bytes
      for (char c : text) cut.bytes[cut.count++] = c;
      break;
    }
  }
  return 0;
}

// A reply typed at a console, as ReadConsoleW gives it: a piece of the line
// at a time, each unit at most three bytes of UTF-8. The first unit of a
// surrogate pair that the piece's end parted from its second waits here.
constexpr std::size_t kReplyUnits = 1024;
WideUnit replyText[kReplyUnits];
std::size_t heldUnits = 0;  // units of replyText held from the last piece

// Reads a piece of a line typed at a console as UTF-8, at most size bytes.
// Ctrl-Z typed first ends the input, as ReadFile makes it on a console.
int ReadFromConsole(HANDLE handle, char* to, std::size_t size, std::size_t& got) {
  std::size_t ask = size / 3 < kReplyUnits ? size / 3 : kReplyUnits;
  if (ask <= heldUnits) return EINVAL;  // no room for a character
  DWORD read = 0;
  if (!ReadConsoleW(handle, replyText + heldUnits, DWORD(ask - heldUnits), &read, nullptr))
    return ErrorNumber(GetLastError());
  std::size_t units = heldUnits + read;
  heldUnits = 0;
  if (units == 0 || replyText[0] == WideUnit(0x1A)) return 0;
  bool pairParted = units == ask && replyText[units - 1] >= 0xD800 && replyText[units - 1] < 0xDC00;
  std::size_t length = 0;
  WideToUtf8(WideText(replyText, pairParted ? units - 1 : units), to, size, length);
  if (pairParted) {
    replyText[0] = replyText[units - 1];
    heldUnits = 1;
  }
  got = length;
  return 0;
}

// The output being written. The console control handler runs on a thread of
// its own: it takes the guard with one exchange, and the fields below do not
// change while the guard is set.
volatile LONG armed = 0;
WideUnit guardedPath[kLongestWidePath + 1];  // where it was created, as the wide calls take it
std::string removedReport;                   // the line that says it was removed
FileId guardedId;                            // the file created
HANDLE volatile guardedHandle = nullptr;     // its open handle, until the program closes it

// Set once an interrupt ends the run: the handler closes the output under the
// program's feet, and whatever fails there for the program only waits for
// the end the handler brings.
volatile LONG interrupted = 0;

[[noreturn]] void AwaitTheEnd() {
  for (;;) Sleep(INFINITE);
}

// Ctrl-C and Ctrl-Break remove the output, then end the process as the
// system's own handler would have, with STATUS_CONTROL_C_EXIT, whatever the
// program is doing. A closed console, a logoff or a shutdown remove it as
// well; the system then ends the process itself.
BOOL WINAPI EndByInterrupt(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&interrupted, 1);
      RemoveIncompleteOutput();
      TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedExchange(&interrupted, 1);
      RemoveIncompleteOutput();
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

void SystemStart() {
  const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    HANDLE handle = GetStdHandle(standard[fd]);
    standardClosed[fd] = handle == nullptr || handle == INVALID_HANDLE_VALUE;
    if (!standardClosed[fd]) _setmode(fd, _O_BINARY);
    DWORD mode = 0;
    standardConsole[fd] = !standardClosed[fd] && GetConsoleMode(handle, &mode);
  }
  consoleCodePage = GetConsoleOutputCP();
  SetConsoleCtrlHandler(EndByInterrupt, TRUE);
}

// The words the C runtime gave main went through the ANSI code page, which
// turns every character it lacks into "?": they are taken anew, as the
// runtime splits the system's UTF-16 command line for a wmain, by the same
// rules and without wildcards, as before.
void SystemArguments(int& argc, const char* const*& argv) {
  int count = 0;
  wchar_t** words = nullptr;
  wchar_t** environment = nullptr;
  _startupinfo startup = {0};
  if (__wgetmainargs(&count, &words, &environment, 0, &startup) < 0 || words == nullptr) return;
  argumentText.resize(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    WideText word(words[i]);
    std::string& text = argumentText[std::size_t(i)];
    text.resize(Utf8Room(word.size()));
    std::size_t length = 0;
    WideToUtf8(word, text.data(), text.size(), length);
    text.resize(length);
  }
  argumentWords.clear();
  for (const std::string& text : argumentText) argumentWords.push_back(text.c_str());
  argumentWords.push_back(nullptr);
  argc = count;
  argv = argumentWords.data();
}

bool SystemIsTerminal(int fd) { return StreamFault(fd) == 0 && GetFileType(HandleOf(fd)) == FILE_TYPE_CHAR; }

// Two files on disk are compared by identity. Two pipes cannot be told apart
// as cheaply, nor two files whose identity the system does not give (Wine's
// for a standard stream): they may be one. The console is then written out
// before each line on standard error, which costs time, never order.
Sameness SystemSameStream(int fd, int other) {
  if (StreamFault(fd) != 0 || StreamFault(other) != 0) return Sameness::kApart;
  HANDLE one = HandleOf(fd), two = HandleOf(other);
  DWORD type = GetFileType(one);
  if (type != GetFileType(two)) return Sameness::kApart;
  if (type == FILE_TYPE_PIPE) return Sameness::kMaybeSame;
  if (type != FILE_TYPE_DISK) return Sameness::kApart;
  FileId first, second;
  if (!IdOf(one, first) || !IdOf(two, second)) return Sameness::kMaybeSame;
  return SameFile(first, second) ? Sameness::kSame : Sameness::kApart;
}

// Windows takes either separator as it is.
std::string SystemPath(std::string_view name) { return std::string(name); }

std::string_view SystemLineEnd() { return "\r\n"; }

int SystemOpenForReading(const std::string& path, int& fd) {
  if (int err = WidePath(path, openedPath)) return err;
  HANDLE handle = CreateFileW(openedPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return RefusedPath(openedPath, GetLastError());
  return Adopt(handle, _O_RDONLY, fd);
}

int SystemCreate(const std::string& path, int notThis, int& fd) {
  if (int err = WidePath(path, openedPath)) return err;
  if (notThis >= 0) {
    FileId target, other;
    HANDLE existing = OpenToInspect(openedPath, 0, true);
    bool same = IdOf(existing, target) && IdOf(HandleOf(notThis), other) && SameFile(target, other);
    if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
    if (same) return EEXIST;
  }
  // Others may delete the file while it is open, which is what lets the
  // interrupt handler remove it while the run still holds it.
  HANDLE handle = CreateFileW(openedPath, GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return RefusedPath(openedPath, GetLastError());
  return Adopt(handle, _O_WRONLY, fd);
}

int SystemRead(int fd, void* to, std::size_t size, std::size_t& got) {
  got = 0;
  if (int err = StreamFault(fd)) return err;
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  if (IsConsole(fd)) return ReadFromConsole(handle, static_cast<char*>(to), size, got);
  DWORD ask = size < kLargestTransfer ? DWORD(size) : kLargestTransfer;
  DWORD n = 0;
  if (!ReadFile(handle, to, ask, &n, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has gone: the end
    return ErrorNumber(error);
  }
  got = n;
  return 0;
}

int SystemWrite(int fd, const void* from, std::size_t size) {
  if (int err = StreamFault(fd)) return size == 0 ? 0 : err;
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return size == 0 ? 0 : EBADF;
  const char* bytes = static_cast<const char*>(from);
  if (IsConsole(fd)) {
    int err = WriteToConsole(handle, std::string_view(bytes, size), true, cutAtEnd[fd], consoleText,
                             sizeof consoleText / sizeof consoleText[0]);
    if (err != 0 && interrupted) AwaitTheEnd();
    return err;
  }
  while (size > 0) {
    DWORD ask = size < kLargestTransfer ? DWORD(size) : kLargestTransfer;
    DWORD n = 0;
    if (!WriteFile(handle, bytes, ask, &n, nullptr)) {
      if (interrupted) AwaitTheEnd();
      return ErrorNumber(GetLastError());
    }
    if (n == 0) return ENOSPC;  // nothing went and no reason given: a full disk
    bytes += n;
    size -= n;
  }
  return 0;
}

int SystemClose(int fd) {
  HANDLE handle = HandleOf(fd);
  // Once closed here, the output's handle is no longer the guard's to close.
  if (handle != nullptr) InterlockedCompareExchangePointer(&guardedHandle, nullptr, handle);
  if (_close(fd) == 0) return 0;
  int err = errno;
  if (interrupted) AwaitTheEnd();  // the handler closed it first
  return err;
}

void GuardOutput(const std::string& path, int fd, std::string_view name) {
  InterlockedExchange(&armed, 0);
  HANDLE opened = HandleOf(fd);
  FileId openedId, namedId;
  if (!IdOf(opened, openedId) || !IsRegular(opened, openedId)) return;  // a device such as NUL or CON
  if (WidePath(path, guardedPath) != 0) return;
  HANDLE named = OpenToInspect(guardedPath, 0, false);
  bool same = IdOf(named, namedId) && IsRegular(named, namedId) && SameFile(namedId, openedId);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  if (!same) return;
  removedReport = "varnoske: removed incomplete " + std::string(name) + "\r\n";
  guardedId = openedId;
  guardedHandle = opened;
  InterlockedExchange(&armed, 1);
}

void ReleaseOutput() { InterlockedExchange(&armed, 0); }

// Removes the guarded output when the name still leads to the file created:
// the removal goes through a handle whose identity was checked first, so a
// file put in its place meanwhile is never touched. The file goes when its
// last handle closes, the output's own, closed here as well.
void RemoveIncompleteOutput() {
  if (InterlockedExchange(&armed, 0) == 0) return;
  HANDLE handle = OpenToInspect(guardedPath, DELETE, false);
  if (handle == INVALID_HANDLE_VALUE) return;  // gone or renamed meanwhile: nothing of ours is there
  FileId id;
  bool ours = IdOf(handle, id) && IsRegular(handle, id) && SameFile(id, guardedId);
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  bool removed = ours && SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(handle);
  if (!removed) return;
  if (HANDLE output = InterlockedExchangePointer(&guardedHandle, nullptr)) CloseHandle(output);
  if (IsConsole(kStandardError)) {
    CutCharacter none = {};
    WriteToConsole(HandleOf(kStandardError), removedReport, false, none, reportText,
                   sizeof reportText / sizeof reportText[0]);
  } else {
    SystemWrite(kStandardError, removedReport.data(), removedReport.size());
  }
}

void SystemExit(int code) {
  if (interrupted) AwaitTheEnd();  // the interrupt's own end comes instead
  std::_Exit(code);
}

}  // namespace varnoske

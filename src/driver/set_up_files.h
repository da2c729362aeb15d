// Start-up: the command line, the file-name prompts, opening both files.
#pragma once

#include <string>
#include <string_view>

namespace varnoske {

// Starts a fresh run (ResetRun), takes /D and the file names from the command
// line or the prompts, and opens InFile and creates OutFile. On return either
// both are open, or AbortRun is set and neither is. Sets besides: EchoLines,
// and LastFileError at each file that fails to open or to be created.
void SetUpFiles(int argc, const char* const* argv);

// What a name without a point gets: the source's and the output's extension.
inline constexpr std::string_view kInputExtension = ".INP";
inline constexpr std::string_view kOutputExtension = ".OUT";

// The names of a run of `varnoske NAME.EXT NAME.OUT` over a source named
// given, as the command line forms them: the input's upper-cased (a to z),
// with .INP added to a name without a point; the output's named after it,
// up to its last point, with .OUT. The bytes of the name are kept as they
// are, whatever their encoding.
void FormRunNames(std::string_view given, std::string& inputName, std::string& outputName);

// The two lines that confirm the names of the open files, as SetUpFiles
// shows them once both are open.
void WriteFileNames(std::string_view inputName, std::string_view outputName);

// A file-name prompt was answered with an empty line: the run ends untranslated.
extern bool AbortRun;

// The error number of the last file that failed to open or to be created in
// this run; 0 when none failed. A run that ends at an empty reply exits with it.
extern int LastFileError;

}  // namespace varnoske

// The browser page's way into the translator. One call runs the program over
// a source held in memory, as `varnoske NAME.EXT NAME.OUT` (with /D when the
// echo is asked for) runs it over files: the banner, the confirmation of the
// two names, the translation and the summary, all written by the program's own
// code into a captured console. The page reads back the output file's bytes,
// the console text, the counts, the list of faults, what went to standard
// error and, for each source line, which output lines it gave. It also hands
// the page the translator's vocabularies, which the page colours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/main_program.h"
#include "driver/set_up_files.h"
#include "engine/loop.h"
#include "engine/statement_head.h"
#include "expressions/expression.h"
#include "line/error_report.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "short_string.h"
#include "statements/mnemonic_table.h"
#include "statements/operand_name.h"

namespace varnoske::web {

namespace {

std::string source;      // the bytes of the source, written by the page
std::string inputName;   // as the page gave it, formed as a command line forms it
std::string outputName;  // NAME.OUT
std::string output;      // the output file of the last run
std::string console;     // the console of the last run
std::string warnings;    // what the last run wrote to standard error (long lines, cut lines, faults)
std::vector<std::int32_t> faults;  // line, column, code of each fault of the last run
std::vector<std::int32_t> lines;   // first output line, output lines: two numbers a source line
std::string meaning;               // the last fault meaning asked for
std::string vocabulary;            // the vocabularies as text, put together when first asked for
const char* vocabularyKind = "";   // the kind of the rows being listed

// A row of the vocabulary text: KIND TAB NAME TAB CALM, then LF.
void HearRow(std::string_view name, std::string_view calm) {
  vocabulary.append(vocabularyKind).append(1, '\t').append(name).append(1, '\t').append(calm).append(1, '\n');
}

void ListRows(const char* kind, void (*list)(VocabularyRow)) {
  vocabularyKind = kind;
  list(HearRow);
}

// The mnemonic table holds instructions and directives alike; a directive is
// the row whose CALM name is a dot directive.
void HearMnemonic(std::string_view name, std::string_view calm) {
  vocabularyKind = calm.starts_with('.') ? "directive" : "mnemonic";
  HearRow(name, calm);
}

void HearFault(long long line, int column, int code) {
  faults.push_back(std::int32_t(line));
  faults.push_back(column);
  faults.push_back(code);
}

// Source line n is told n-th, so its two numbers stand at 2(n-1).
void HearLine(long long, long long firstOutputLine, long long outputLines) {
  lines.push_back(std::int32_t(firstOutputLine));
  lines.push_back(std::int32_t(outputLines));
}

// The names of a run of `varnoske NAME.EXT NAME.OUT`: upper-cased as the
// command line is; a name without a point gets .INP; the output is named
// after the input, up to its last point.
void FormNames(std::string_view given) {
  inputName.assign(given);
  for (char& c : inputName) c = UpCase(c);
  if (inputName.find('.') == std::string::npos) inputName += ".INP";
  outputName = inputName.substr(0, inputName.rfind('.')) + ".OUT";
}

}  // namespace

}  // namespace varnoske::web

using namespace varnoske;
using namespace varnoske::web;

// The page's calls; web/CMakeLists.txt exports each of them by name.
extern "C" {

// Room for a source of size bytes (and the name), which the page fills before
// it calls vk_translate.
char* vk_source_room(std::size_t size) {
  source.resize(size);
  return source.data();
}

char* vk_name_room(std::size_t size) {
  inputName.resize(size);
  return inputName.data();
}

// Translates the source under the name in the name room; echo: the /D option.
// Returns the number of faults.
int vk_translate(int echo) {
  FormNames(std::string(inputName));
  output.clear();
  console.clear();
  faults.clear();
  lines.clear();
  warnings.clear();
  ConsoleCapture = &console;
  DiagnosticCapture = &warnings;
  WriteBanner();
  ResetRun();
  EchoLines = echo != 0;
  OpenTextInputInMemory(InFile, source);
  CreateTextOutputInMemory(OutFile, output);
  // Named as the files of the command line are, for the lines on standard error.
  InFile.name = inputName;
  OutFile.name = outputName;
  WriteFileNames(inputName, outputName);
  FaultListener = HearFault;
  LineListener = HearLine;
  TranslateSource();
  FaultListener = nullptr;
  LineListener = nullptr;
  WriteSummary();
  CloseTextOutput(OutFile);
  CloseTextInput(InFile);
  ConsoleCapture = nullptr;
  DiagnosticCapture = nullptr;
  return int(faults.size() / 3);
}

const char* vk_output() { return output.data(); }
std::size_t vk_output_size() { return output.size(); }
const char* vk_console() { return console.data(); }
std::size_t vk_console_size() { return console.size(); }
const char* vk_output_name() { return outputName.data(); }
std::size_t vk_output_name_size() { return outputName.size(); }
const char* vk_input_name() { return inputName.data(); }
std::size_t vk_input_name_size() { return inputName.size(); }
// Three numbers a fault: line, column, code.
const std::int32_t* vk_faults() { return faults.data(); }
// Two numbers a source line, in order: the number of its first output line
// (the header is line 1) and how many output lines it gave. As many source
// lines as vk_line_count.
const std::int32_t* vk_lines() { return lines.data(); }
// What the last run wrote to standard error: a line for each fault, for
// each line too long as read and for each line its translation cut,
// "NAME:LINE: error: ..." or "NAME:LINE: warning: ...".
const char* vk_warnings() { return warnings.data(); }
std::size_t vk_warnings_size() { return warnings.size(); }
// What a fault code means, in the program's words (empty for a number that is
// no fault): the text stands at vk_fault_meaning, vk_fault_meaning_size long.
const char* vk_fault_meaning(int code) {
  meaning.assign(FaultMeaning(code));
  return meaning.data();
}
std::size_t vk_fault_meaning_size() { return meaning.size(); }
// The translator's vocabularies, a row a line: KIND TAB NAME TAB CALM, where
// KIND is mnemonic, directive, assignment (EQU, SET), operand (register and
// memory names), prefix (# and %), operator (word operators) or radix (the
// names BASE takes); CALM is empty where the name stays as written.
const char* vk_vocabulary() {
  if (vocabulary.empty()) {
    ListMnemonics(HearMnemonic);
    ListRows("assignment", ListAssignmentWords);
    ListRows("operand", ListOperandNames);
    ListRows("prefix", ListOperandPrefixes);
    ListRows("operator", ListOperatorWords);
    ListRows("radix", ListRadixNames);
  }
  return vocabulary.data();
}
std::size_t vk_vocabulary_size() { return vocabulary.size(); }
// The counts of the summary; doubles, as they may pass 2^31.
double vk_line_count() { return double(LineCount); }
double vk_error_count() { return double(ErrorCount); }

}  // extern "C"

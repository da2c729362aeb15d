// The browser page's way into the translator. One call runs the program over
// a source held in memory, as `varnoske NAME.EXT NAME.OUT` (with /D when the
// echo is asked for) runs it over files: the banner, the confirmation of the
// two names, the translation and the summary, all written by the program's own
// code into a captured console (TranslateInMemory). The page reads back the
// output file's bytes, the console text, the counts, the faults, the
// warnings and, for each source line, which output lines it gave, and the
// words of the faults and warnings from the program's own table. It also hands
// the page the translator's vocabularies, which the page colours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten.h>

#include "driver/memory_run.h"
#include "engine/loop.h"
#include "engine/statement_head.h"
#include "expressions/expression.h"
#include "line/fault_table.h"
#include "statements/mnemonic_table.h"
#include "statements/operand_name.h"

namespace varnoske::web {

namespace {

std::string source;                  // the bytes of the source, written by the page
std::string givenName;               // the name as the page gave it
MemoryRun run;                       // what the last run gave
std::vector<std::int32_t> faults;    // line, column, code: three numbers a fault of the last run
std::vector<std::int32_t> warnings;  // line, kind: two numbers a warning of the last run
std::vector<std::int32_t> lines;     // first output line, output lines: two numbers a source line
std::string text;                    // the last text asked for (a meaning, a warning's words)
std::string vocabulary;              // the vocabularies as text, put together when first asked for
const char* vocabularyKind = "";     // the kind of the rows being listed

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

}  // namespace

}  // namespace varnoske::web

// The progress of a run, as often as the console gets a star: the lines
// read so far, handed to the function the worker put at Module.onProgress
// (none: nobody is told). A call out, nothing kept: the run allocates nothing
// for it.
EM_JS(void, vk_tell_progress, (double lines), {
  if (Module['onProgress']) Module['onProgress'](lines);
});

namespace varnoske::web {

namespace {

void TellProgress(long long lines) { vk_tell_progress(double(lines)); }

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
  givenName.resize(size);
  return givenName.data();
}

// Translates the source under the name in the name room; echo: the /D option.
// Returns the number of faults.
int vk_translate(int echo) {
  ProgressListener = TellProgress;
  TranslateInMemory(source, givenName, echo != 0, run);
  ProgressListener = nullptr;
  // The page reads numbers of 32 bits.
  faults.clear();
  for (const MemoryRun::Fault& fault : run.faults)
    faults.insert(faults.end(), {std::int32_t(fault.line), fault.column, fault.code});
  warnings.clear();
  for (const MemoryRun::Warning& warning : run.warnings)
    warnings.insert(warnings.end(), {std::int32_t(warning.line), std::int32_t(warning.kind)});
  lines.clear();
  for (const MemoryRun::OutputLines& pair : run.lines)
    lines.insert(lines.end(), {std::int32_t(pair.first), std::int32_t(pair.count)});
  return int(run.faults.size());
}

const char* vk_output() { return run.output.data(); }
std::size_t vk_output_size() { return run.output.size(); }
const char* vk_console() { return run.console.data(); }
std::size_t vk_console_size() { return run.console.size(); }
const char* vk_output_name() { return run.outputName.data(); }
std::size_t vk_output_name_size() { return run.outputName.size(); }
const char* vk_input_name() { return run.inputName.data(); }
std::size_t vk_input_name_size() { return run.inputName.size(); }
// Three numbers a fault: line, column, code; as many as vk_translate said.
const std::int32_t* vk_faults() { return faults.data(); }
// Two numbers a warning: line, kind (1 a line too long as read, 2 a line its
// translation cut); as many as vk_warning_count.
const std::int32_t* vk_warnings() { return warnings.data(); }
int vk_warning_count() { return int(run.warnings.size()); }
// The words of warning i of the last run, as standard error gives them
// behind "warning: ": the text stands at vk_text, vk_text_size long.
void vk_warning_words(int i) { text = WarningWords(run.warnings[std::size_t(i)]); }
// Two numbers a source line, in order: the number of its first output line
// (the header is line 1) and how many output lines it gave. As many source
// lines as vk_line_count.
const std::int32_t* vk_lines() { return lines.data(); }
// What a fault code means, in short (the error line's words) or at length
// (explained): the text stands at vk_text, vk_text_size long; empty for a
// number that is no fault.
void vk_fault_meaning(int code, int explained) {
  text.assign(explained != 0 ? FaultExplanation(code) : FaultMeaning(code));
}
const char* vk_text() { return text.data(); }
std::size_t vk_text_size() { return text.size(); }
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
double vk_line_count() { return double(run.lineCount); }
double vk_error_count() { return double(run.errorCount); }

}  // extern "C"

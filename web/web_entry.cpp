// The browser page's way into the translator. One call runs the program over
// a source held in memory, as `varnoske NAME.EXT NAME.OUT` (with /D when the
// echo is asked for) runs it over files: the banner, the confirmation of the
// two names, the translation and the summary, all written by the program's own
// code into a captured console (TranslateInMemory). The page reads back the
// output file's bytes, the console text, the counts, the faults, the
// warnings and, for each source line, which output lines it gave. Once, when
// it starts, it reads what does not change from run to run: the layout of the
// records it reads, the fault table, the kinds of warning and of token, the
// character classes of a line and the vocabularies, with which the page
// colours the output. Another call reads one source line as a run translates
// it and gives its tokens, with which the page colours the source: an
// instance on the page's own thread answers it as the text is drawn.
//
// Every function the page calls is marked EMSCRIPTEN_KEEPALIVE here, and
// nowhere else: the page's build (build_page.js) fails when translator.js
// calls one the module does not export, or the module exports one it never
// calls.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "characters.h"
#include "driver/memory_run.h"
#include "engine/loop.h"
#include "engine/statement_head.h"
#include "expressions/expression.h"
#include "line/error_report.h"
#include "line/fault_table.h"
#include "line/source_line.h"
#include "statements/mnemonic_table.h"
#include "statements/operand_name.h"
#include "tokens.h"

// The records the page reads, each a row of 32-bit numbers: the fields, in
// order, written once here. The page learns them by name from the
// description (vk_description), so it reads a field by its name and a
// record by its size.
#define VK_FAULT_FIELDS(FIELD) FIELD(line) FIELD(code)
#define VK_WARNING_FIELDS(FIELD) FIELD(line) FIELD(kind)
#define VK_LINES_FIELDS(FIELD) FIELD(first) FIELD(count)
#define VK_TOKEN_FIELDS(FIELD) FIELD(column) FIELD(length) FIELD(kind)
#define VK_MEMBER(name) std::int32_t name;
#define VK_NAME(name) " " #name

namespace varnoske::web {

namespace {

// A fault: its source line and its code. Its column (the console's caret) is
// not carried: it counts in the line as the translation had changed it,
// not in the source the page shows.
struct FaultRecord {
  VK_FAULT_FIELDS(VK_MEMBER)
};
// A warning: its source line and its kind (kWarningKinds).
struct WarningRecord {
  VK_WARNING_FIELDS(VK_MEMBER)
};
// A source line: the number of its first output line (the header is line 1)
// and how many output lines it gave.
struct LinesRecord {
  VK_LINES_FIELDS(VK_MEMBER)
};
// A token of a source line: its first column (from 1), its length and its
// kind (kTokenKinds).
struct TokenRecord {
  VK_TOKEN_FIELDS(VK_MEMBER)
};

constexpr const char kRecordRows[] = "record\tfault\t" VK_FAULT_FIELDS(VK_NAME) "\n"
                                     "record\twarning\t" VK_WARNING_FIELDS(VK_NAME) "\n"
                                     "record\tlines\t" VK_LINES_FIELDS(VK_NAME) "\n"
                                     "record\ttoken\t" VK_TOKEN_FIELDS(VK_NAME) "\n";

std::string source;                   // the bytes of the source, written by the page
std::string givenName;                // the name as the page gave it
MemoryRun run;                        // what the last run gave
std::vector<FaultRecord> faults;      // the faults of the last run
std::vector<WarningRecord> warnings;  // the warnings of the last run
std::vector<LinesRecord> lines;       // the output lines of each source line
char lineRoom[kLongestLine];          // the source line whose tokens are asked for, written by the page
TokenRecord tokens[kLongestLine];     // its tokens: no more than it has characters
int tokenCount = 0;                   // of them
std::string text;                     // the last text asked for (a warning's words)
std::string vocabulary;               // the vocabularies as text, put together when first asked for
std::string description;              // the description as text, put together when first asked for
const char* vocabularyKind = "";      // the kind of the rows being listed

// A row of the vocabulary text: KIND TAB NAME TAB CALM, then LF.
void HearRow(std::string_view name, std::string_view calm) {
  vocabulary.append(vocabularyKind).append(1, '\t').append(name).append(1, '\t').append(calm).append(1, '\n');
}

void ListRows(const char* kind, void (*list)(VocabularyRow)) {
  vocabularyKind = kind;
  list(HearRow);
}

void HearToken(int column, int length, TokenKind kind) {
  tokens[tokenCount++] = {.column = column, .length = length, .kind = std::int32_t(kind)};
}

void HearExplanation(std::string_view words) { description.append(words); }

// A row of the character classes: class TAB NAME TAB the byte values that
// belong to it, two hexadecimal digits each.
void DescribeClass(const char* name, bool (*belongs)(char)) {
  constexpr std::string_view kHex = "0123456789abcdef";
  description.append("class\t").append(name).append(1, '\t');
  for (int i = 1; i < 256; ++i) {
    if (!belongs(char(i))) continue;
    description.append(1, kHex[std::size_t(i >> 4)]).append(1, kHex[std::size_t(i & 15)]);
  }
  description.append(1, '\n');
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

// The page's calls.
extern "C" {

// Room for a source of size bytes (and the name, in UTF-8), which the page
// fills before it calls vk_translate.
EMSCRIPTEN_KEEPALIVE char* vk_source_room(std::size_t size) {
  source.resize(size);
  return source.data();
}

EMSCRIPTEN_KEEPALIVE char* vk_name_room(std::size_t size) {
  givenName.resize(size);
  return givenName.data();
}

// Translates the source under the name in the name room; echo: the /D option.
// Returns the number of faults.
EMSCRIPTEN_KEEPALIVE int vk_translate(int echo) {
  ProgressListener = TellProgress;
  TranslateInMemory(source, givenName, echo != 0, run);
  ProgressListener = nullptr;
  // The page reads numbers of 32 bits.
  faults.clear();
  for (const MemoryRun::Fault& fault : run.faults)
    faults.push_back({.line = std::int32_t(fault.line), .code = fault.code});
  warnings.clear();
  for (const MemoryRun::Warning& warning : run.warnings)
    warnings.push_back({.line = std::int32_t(warning.line), .kind = std::int32_t(warning.kind)});
  lines.clear();
  for (const MemoryRun::OutputLines& pair : run.lines)
    lines.push_back({.first = std::int32_t(pair.first), .count = std::int32_t(pair.count)});
  return int(faults.size());
}

EMSCRIPTEN_KEEPALIVE const char* vk_output() { return run.output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vk_output_size() { return run.output.size(); }
EMSCRIPTEN_KEEPALIVE const char* vk_console() { return run.console.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vk_console_size() { return run.console.size(); }
// The names as the program formed them (FormRunNames), in the bytes the page
// gave.
EMSCRIPTEN_KEEPALIVE const char* vk_output_name() { return run.outputName.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vk_output_name_size() { return run.outputName.size(); }
EMSCRIPTEN_KEEPALIVE const char* vk_input_name() { return run.inputName.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vk_input_name_size() { return run.inputName.size(); }
// Room for the first size bytes of a source line (at most the longest line,
// which the description tells), which the page fills before it calls
// vk_read_line.
EMSCRIPTEN_KEEPALIVE char* vk_line_room() { return lineRoom; }
// Reads the size bytes in the line room as a run reads a source line, and
// gives the number of its tokens, whose records stand at vk_tokens. Not
// while a run goes on: the page asks an instance of its own.
EMSCRIPTEN_KEEPALIVE int vk_read_line(int size) {
  tokenCount = 0;
  ReadLineTokens(std::string_view(lineRoom, std::size_t(size < kLongestLine ? size : kLongestLine)), HearToken);
  return tokenCount;
}
EMSCRIPTEN_KEEPALIVE const TokenRecord* vk_tokens() { return tokens; }
// The faults' records, as many as vk_translate said.
EMSCRIPTEN_KEEPALIVE const FaultRecord* vk_faults() { return faults.data(); }
// The warnings' records, as many as vk_warning_count.
EMSCRIPTEN_KEEPALIVE const WarningRecord* vk_warnings() { return warnings.data(); }
EMSCRIPTEN_KEEPALIVE int vk_warning_count() { return int(warnings.size()); }
// The words of warning i of the last run, as standard error gives them
// behind "warning: ": the text stands at vk_text, vk_text_size long.
EMSCRIPTEN_KEEPALIVE void vk_warning_words(int i) { text = WarningWords(run.warnings[std::size_t(i)]); }
// A record for each source line, in order; as many as vk_line_count.
EMSCRIPTEN_KEEPALIVE const LinesRecord* vk_lines() { return lines.data(); }
EMSCRIPTEN_KEEPALIVE const char* vk_text() { return text.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t vk_text_size() { return text.size(); }
// The translator's vocabularies, a row a line: KIND TAB NAME TAB CALM, where
// KIND is mnemonic (instructions and directives), assignment (EQU, SET),
// operand (register and memory names), prefix (# and %), operator (word
// operators) or radix (the names BASE takes); CALM is empty where the name
// stays as written.
EMSCRIPTEN_KEEPALIVE const char* vk_vocabulary() {
  if (vocabulary.empty()) {
    ListRows("mnemonic", ListMnemonics);
    ListRows("assignment", ListAssignmentWords);
    ListRows("operand", ListOperandNames);
    ListRows("prefix", ListOperandPrefixes);
    ListRows("operator", ListOperatorWords);
    ListRows("radix", ListRadixNames);
  }
  return vocabulary.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t vk_vocabulary_size() { return vocabulary.size(); }
// What stays the same from run to run, a row a line, TAB between the fields:
//   record NAME FIELDS    a record's fields, in order, a blank before each
//   fault CODE MEANING EXPLANATION    the fault table: in short, at length
//   warning NUMBER NAME   a kind of warning
//   token NUMBER NAME     a kind of token
//   marker LEAD           what a marker line starts with, and the caret
//   line LONGEST          the characters of a source line that are read
//   class NAME BYTES      a character class (first and later characters of
//                         a name, digit, blank): its bytes, hexadecimal
EMSCRIPTEN_KEEPALIVE const char* vk_description() {
  if (description.empty()) {
    description.append(kRecordRows);
    for (const FaultRow& row : kFaults) {
      description.append("fault\t").append(std::to_string(int(row.code))).append(1, '\t');
      description.append(row.meaning).append(1, '\t');
      WriteFaultExplanation(row.code, HearExplanation);
      description.append(1, '\n');
    }
    for (const TokenKindRow& row : kTokenKinds)
      description.append("token\t")
          .append(std::to_string(int(row.kind)))
          .append(1, '\t')
          .append(row.name)
          .append(1, '\n');
    description.append("marker\t").append(kMarkerLead).append(1, '\n');
    description.append("line\t").append(std::to_string(kLongestLine)).append(1, '\n');
    for (const WarningKindRow& row : kWarningKinds)
      description.append("warning\t")
          .append(std::to_string(int(row.kind)))
          .append(1, '\t')
          .append(row.name)
          .append(1, '\n');
    DescribeClass("first", IsIdentStart);
    DescribeClass("later", IsIdentChar);
    DescribeClass("digit", IsDecimalDigit);
    DescribeClass("blank", IsBlankChar);
  }
  return description.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t vk_description_size() { return description.size(); }
// The counts of the summary; doubles, as they may pass 2^31.
EMSCRIPTEN_KEEPALIVE double vk_line_count() { return double(run.lineCount); }
EMSCRIPTEN_KEEPALIVE double vk_error_count() { return double(run.errorCount); }

}  // extern "C"

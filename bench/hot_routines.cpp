// Micro-benchmarks of the translator's hot routines, to compare a change
// routine by routine:
//   TranslateExpression on typical operand texts;
//   one line through the statement head, as the loop hands it over;
//   a whole run over a generated source held in memory (TranslateInMemory,
//   as the browser page runs it), and the same loop with the translation
//   left out (the in-memory I/O floor); both write their output into memory.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/memory_run.h"
#include "engine/loop.h"
#include "engine/statement_head.h"
#include "expressions/expression.h"
#include "line/error_report.h"
#include "line/scanner.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "source_generator.h"

namespace {

using namespace varnoske;

std::string consoleSink;  // the console while a benchmark runs
std::string outputSink;   // the output file while a benchmark runs

// The console goes to a string, and the fault count starts afresh.
void QuietConsole() {
  ConsoleCapture = &consoleSink;
  ResetRun();
}

// --- TranslateExpression -----------------------------------------------------

const char* const kOperands[] = {
    "COUNT",        // a plain name: scanned, nothing rewritten
    "5",            // a decimal number
    "0FFH",         // suffix number with a leading zero
    "1010B",        // binary suffix
    "H'1F",         // prefixed number
    "'A'",          // character literal
    "LAB+0FH",      // name and number
    "HIGH(START)",  // parenthesised operator, closing text appended
    "NOT MASK AND 0FH",
    "*+2",  // location counter
};

void BM_TranslateExpression(benchmark::State& state) {
  LineText source;
  source.Assign(kOperands[state.range(0)]);
  state.SetLabel(kOperands[state.range(0)]);
  for (auto _ : state) {
    LineText text = source;
    TranslateExpression(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_TranslateExpression)->DenseRange(0, int(std::size(kOperands)) - 1);

// --- One line through the statement head -------------------------------------

// Puts a line into SourceLine and the per-line state as the loop does, then
// translates its statement.
void TranslateOneLine(std::string_view line) {
  SourceLine.Assign(line);
  CloseSourceLine();
  Cursor = 1;
  ErrorPos = 0;
  SkipBlanks();
  CopyLine = true;
  TranslateStatement();
}

const char* const kLines[] = {
    "\tLD\tA,@HL",
    "LOOP:\tLD\tA,#0FH\t; next digit",
    "\tOUT\tA,%PORT",
    "\tSET\t@HL,2",
    "\tBNC\tLOOP",
    "PORT\tEQU\t0EH",
    "TAB:\tDATA\t1,2,HIGH(START),LOW START",
    "MSG:\tDATA\t1,'OK',2",
    "; a comment line",
};

void BM_TranslateStatement(benchmark::State& state) {
  QuietConsole();
  CreateTextOutputInMemory(OutFile, outputSink);
  StopAtBlank = true;
  const char* line = kLines[state.range(0)];
  state.SetLabel(line);
  for (auto _ : state) {
    outputSink.clear();
    TranslateOneLine(line);
    benchmark::DoNotOptimize(SourceLine);
  }
  if (ErrorCount != 0) state.SkipWithError("a benchmark line was reported as faulty");
}
BENCHMARK(BM_TranslateStatement)->DenseRange(0, int(std::size(kLines)) - 1);

// The generated mix, one line per iteration.
void BM_TranslateStatementMix(benchmark::State& state) {
  QuietConsole();
  CreateTextOutputInMemory(OutFile, outputSink);
  StopAtBlank = true;
  bench::SourceGenerator generator(1990);
  std::vector<std::string> lines(4096);
  std::int64_t bytes = 0;
  for (std::string& line : lines) line = generator.NextLine();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& line = lines[next];
    next = (next + 1) % lines.size();
    if (next == 0) outputSink.clear();
    TranslateOneLine(line);
    bytes += std::int64_t(line.size()) + 2;
    benchmark::DoNotOptimize(SourceLine);
  }
  state.SetBytesProcessed(bytes);
  if (ErrorCount != 0) state.SkipWithError("a generated line was reported as faulty");
}
BENCHMARK(BM_TranslateStatementMix);

// --- The whole loop in memory ------------------------------------------------

const std::string& GeneratedSource() {
  static const std::string source = [] {
    bench::SourceGenerator generator(1990);
    std::string text;
    for (int i = 0; i < 10000; ++i) {
      text += generator.NextLine();
      text += "\r\n";
    }
    return text;
  }();
  return source;
}

// The results' room is kept from run to run, so after the first the run
// allocates nothing.
void BM_TranslateSource(benchmark::State& state) {
  const std::string& source = GeneratedSource();
  MemoryRun run;
  for (auto _ : state) {
    TranslateInMemory(source, "bench", false, run);
    benchmark::DoNotOptimize(run.output.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_TranslateSource)->Unit(benchmark::kMillisecond);

// The same loop with the translation left out.
void BM_ReadCutWrite(benchmark::State& state) {
  const std::string& source = GeneratedSource();
  for (auto _ : state) {
    OpenTextInputInMemory(InFile, source);
    outputSink.clear();
    CreateTextOutputInMemory(OutFile, outputSink);
    WriteText(OutFile, "\t.PROC\tTLCS42");
    WriteLineEnd(OutFile);
    while (!AtEndOfText(InFile)) {
      ReadTextLine(InFile, SourceLine);
      CloseSourceLine();
      std::string_view text = SourceLine.View();
      text.remove_suffix(1);
      WriteText(OutFile, text);
      WriteLineEnd(OutFile);
    }
    CloseTextOutput(OutFile);
    benchmark::DoNotOptimize(OutFile.lineEnds);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_ReadCutWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Statements translated in process: a line loaded as the loop loads it, one
// call of TranslateStatement, and the line, the lines a DATA list wrote and
// the fault compared. A rule can be tried here without starting the program.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/loop.h"
#include "engine/statement_head.h"
#include "line/error_report.h"
#include "line/scanner.h"
#include "platform/console.h"
#include "statements/mnemonic_table.h"

namespace varnoske {
namespace {

struct StatementCase {
  const char* source;
  const char* line;     // SourceLine afterwards, without its sentinel
  const char* written;  // what went to OutFile meanwhile (DATA lists only)
  int fault;            // the code reported, 0 for none
  int faultPos;         // where, 1-based
};

TEST(StatementsInProcess, OneLineThroughTheStatementHead) {
  const StatementCase cases[] = {
      {"LOOP:\tLD\tA,@HL", "LOOP:\tMOVE\t{HL},A", "", 0, 0},
      {"\tst a,@hl ; keep", "\tMOVE A,{HL} ; keep", "", 0, 0},
      {"X EQU 0FFH", "X = 16'FF", "", 0, 0},
      {"\tDATA\t0ABH0CDH", "\t.DATA.8\t16'AB16'CD", "", 0, 0},
      {"\tORG\t0FFHAND 0FH", "\t.LOC\t16'FF.AND. 0FH", "", kLeftOver, 18},
      {"X SET HIGH Y", "X == ( Y) .SR. 8", "", 0, 0},
      {"\tCLR CF  ; carry", "\tCLR C; carry", "", 0, 0},
      {"\tBSS LOOP", "\tJUMP,GS !LOOP", "", 0, 0},
      {"\tLDL A,@DC", "\tMOVEL {D}+DATA,A", "", 0, 0},
      {"\tBASE HEX", "\t.BASE 10'16", "", 0, 0},
      {"\tTESTP", "\tMOVEC,G", "", 0, 0},
      {"LD A B", "MOVE B,A", "", kMissingComma, 8},
      {"LOOP LD A,1", "LOOP LD A,1", "", kLeftOver, 6},
      // a first word longer than a packed name is no mnemonic
      {"MAINLOOP1 LD A,B", "MAINLOOP1 LD A,B", "", kLeftOver, 11},
      {"CALLSSSS 5", "CALLSSSS 5", "", kLeftOver, 10},
      {"MAINLOOP1:\tLD\tA,B", "MAINLOOP1:\tMOVE\tB,A", "", 0, 0},
      // a literal behind a plain character behind another literal keeps its case
      {"\tORG\t'a'+'b'", "\t.LOC\t\"a\"+\"b\"", "", 0, 0},
      {"\tLD\tA,#'x'+'y'", "\tMOVE\t#\"x\"+\"y\",A", "", 0, 0},
      {"K\tEQU\t'q'-'r'", "K\t=\t\"q\"-\"r\"", "", 0, 0},
      {"\tEND 'x", "\t.END 'x", "", 0, 0},
      {"\tEND '", "\t.END '", "", kQuoteAtLineEnd, 8},
      {"MSG:\tDATA\t1,'ab',2", "\t.8\t2", "MSG:\t.DATA.8\t1\r\n\t.ASCII\t\"ab\"\r\n", 0, 0},
  };
  std::string console;
  std::string written;
  ConsoleCapture = &console;
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.source);
    ResetRun();
    written.clear();
    CreateTextOutputInMemory(OutFile, written);
    SourceLine.Assign(c.source);
    CloseSourceLine();
    Cursor = 1;
    SkipBlanks();
    TranslateStatement();
    EXPECT_EQ(LineWithoutSentinel(), c.line);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(ErrorPos > 0 ? ErrorCode : 0, c.fault);
    EXPECT_EQ(ErrorPos, c.faultPos);
    CloseTextOutput(OutFile);
  }
  ConsoleCapture = nullptr;
}

std::string words;                   // what WriteFaultExplanation wrote
std::vector<std::string> mnemonics;  // the names ListMnemonics handed out

void HearWords(std::string_view text) { words.append(text); }
void HearMnemonic(std::string_view name, std::string_view) { mnemonics.emplace_back(name); }

// The code of the fault a line reports, 0 for none.
int FaultOf(const std::string& line) {
  std::string console;
  std::string written;
  ConsoleCapture = &console;
  ResetRun();
  CreateTextOutputInMemory(OutFile, written);
  SourceLine.Assign(line);
  CloseSourceLine();
  TranslateLine();
  CloseTextOutput(OutFile);
  ConsoleCapture = nullptr;
  return ErrorPos > 0 ? ErrorCode : 0;
}

// Fault 42's explanation names exactly the mnemonics whose statements
// report it when their comma is missing, in the table's order.
TEST(StatementsInProcess, TheMissingCommaNamesEveryMnemonicThatReportsIt) {
  mnemonics.clear();
  ListMnemonics(HearMnemonic);
  std::vector<std::string> reporting;
  for (const std::string& name : mnemonics)
    if (FaultOf("\t" + name + "\tA B") == kMissingComma) reporting.push_back(name);
  ASSERT_GE(reporting.size(), 2u);
  std::string expected = "the comma is missing between the two operands of ";
  for (std::size_t i = 0; i < reporting.size(); ++i)
    expected += reporting[i] + (i + 2 < reporting.size() ? ", " : i + 2 == reporting.size() ? " or " : "");
  words.clear();
  WriteFaultExplanation(kMissingComma, HearWords);
  EXPECT_EQ(words, expected);
  // The other faults are explained by their rows alone; a number that is no fault, not at all.
  for (const FaultRow& row : kFaults) {
    if (row.code == kMissingComma) continue;
    words.clear();
    WriteFaultExplanation(row.code, HearWords);
    EXPECT_EQ(words, row.explanation);
  }
  words.clear();
  WriteFaultExplanation(43, HearWords);
  EXPECT_EQ(words, "");
}

}  // namespace
}  // namespace varnoske

// Whole source lines through the built program: the output lines and the
// console report of each, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

struct Translated {
  std::string output;   // the output file without its header line, CR LF as written
  std::string console;  // what the run showed between the file names and the summary
};

// Translates one source (CR LF added to each line) and returns what it gave.
Translated Translate(const std::string& source) {
  TempDir dir;
  dir.Write("A.INP", source);
  RunResult run = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(run.exitCode, 0) << "standard output:\n" << run.out << "standard error:\n" << run.err;
  std::string output = dir.Read("B.OUT");
  EXPECT_EQ(output.substr(0, kHeader.size()), kHeader);
  const std::string start = "Output filename: B.OUT\n";
  std::size_t from = run.out.find(start);
  std::size_t to = run.out.rfind("\nSource lines / errors: ");
  if (from == std::string::npos || to == std::string::npos) return {output, run.out};
  from += start.size();
  return {output.substr(kHeader.size()), run.out.substr(from, to - from)};
}

// Joins lines, each followed by CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct LineCase {
  std::string source;               // one source line
  std::vector<std::string> output;  // the lines written for it, markers included
  std::string report;               // the console report; empty when the line is sound
};

void CheckLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.source);
    Translated t = Translate(c.source + "\r\n");
    EXPECT_EQ(t.output, Crlf(c.output));
    EXPECT_EQ(t.console, c.report);
  }
}

// A sound line and its translation.
LineCase Sound(std::string source, std::string output) { return {source, {output}, ""}; }

// A faulty line: the line written, then its marker; the console shows the
// line as it stood at the fault and the same caret line.
LineCase Faulty(std::string source, std::string written, std::string atFault, int blanks, int code) {
  std::string caret = std::string(std::size_t(blanks), ' ') + "^ " + std::to_string(code);
  return {source, {written, caret}, atFault + "\n" + caret + "\n"};
}

TEST(Statements, LabelsEquAndSet) {
  CheckLines({
      Sound("; start", "; start"),
      Sound("", ""),
      Sound(" \t ", " \t "),
      Sound("START:", "START:"),
      Sound("START: ; go", "START: ; go"),
      Sound("LOOP: NOP", "LOOP: NOP"),
      Sound("count equ 5", "count = 5"),
      Sound("x set y+1", "x == Y+1"),
      Sound("COUNT EQU 5 ; five", "COUNT = 5 ; five"),
      Sound("X EQU", "X ="),
      Faulty("X EQU 1,2", "X = 1,2", "X = 1,2", 5, 46),
      Sound("LD EQU 3", "LD = 3"),
      Faulty("X: EQU 5", "X: EQU 5", "X: EQU 5", 7, 46),
      Faulty("START : NOP", "START : NOP", "START : NOP", 6, 46),
      Faulty("5", "5", "5", 0, 46),
      Faulty(".LOC", ".LOC", ".LOC", 0, 46),
      Faulty("LAB: LAB2: NOP", "LAB: LAB2: NOP", "LAB: LAB2: NOP", 9, 46),
      Sound("X EQU 5 X", "X = 5 X"),
      Faulty("EQU 5", "EQU 5", "EQU 5", 4, 46),
      Sound("SET EQU 1", "SET = 1"),
      Sound("EQU EQU 1", "EQU = 1"),
      Sound("X: SET 5", "X: SET 5"),
      Faulty("Y EQUAL 5", "Y EQUAL 5", "Y EQUAL 5", 2, 46),  // EQU only as a whole word
  });
}

TEST(Statements, ErrorReports) {
  CheckLines({
      Faulty("LOOP LD A,1", "LOOP LD A,1", "LOOP LD A,1", 5, 46),
      {"\tLOOP: 5", {"\tLOOP: 5", "\t      ^ 46"}, "\tLOOP: 5\n\t      ^ 46\n"},
      Faulty("LD A B", "MOVE B,A", "MOVE A B", 7, 42),
      Faulty("LD A B C", "MOVE B,A C", "MOVE A B C", 7, 42),
      {"DATA 'ABC' 1", {"\t.ASCII\t\"ABC\"", "^ \t.8\t 1", "^ \t  \t ^ 46"}, "\t.8\t 1\n\t  \t ^ 46\n"},
  });
}

TEST(Statements, MnemonicTable) {
  CheckLines({
      Sound("B LOOP", "JUMP,GS LOOP"),
      Sound("BC LOOP", "JUMP,CS LOOP"),
      Sound("BR LOOP", "JUMP LOOP"),
      Sound("BNC LOOP", "JUMP,CC LOOP"),
      Sound("CALLS SUB1", "CALL SUB1"),
      Sound("CALLSS X", "CALL 2*X"),
      Sound("SUBRC A,@HL", "ISUBB {HL},A"),
      Sound("ADDC A,@HL", "ADDC {HL},A"),
      Sound("add a,#5 ; x", "add #5,A ; x"),
      Sound("and a,@hl", "and {HL},A"),
      Sound("or a,mbr", "or M,A"),
      Sound("hold", "STOP"),
      Sound("NOP", "NOP"),
      Sound("RET", "RET"),
      Sound("RETI", "RETI"),
      Faulty("XYZ 5", "XYZ 5", "XYZ 5", 4, 46),
      Faulty("NOP A", "NOP A", "NOP A", 4, 46),
      Sound("END START", ".END START"),
      Sound("ORG 100", ".LOC 100"),
      Sound("RES 4", ".BLK.8 4"),
      Sound("BASE HEX", ".BASE 10'16"),
      Sound("BASE bin", ".BASE 10'2"),
      Sound("BASE Oct", ".BASE 10'8"),
      Sound("BASE DEC ; ten", ".BASE 10'10 ; ten"),
      Sound("base foo", ".BASE FOO"),
      Faulty("BASE 16", ".BASE 16", ".BASE 16", 6, 46),
      Sound("CSEG ; code", ".APC    0 ; CSEG ; code"),
      Sound("DSEG", ".APC    1 ; DSEG"),
      Sound("cseg 'x ;y", ".APC    0 ; CSEG 'x ;y"),
      Faulty("END '", ".END '", ".END '", 6, 2),
      Sound("LOOP: LD A,#5", "LOOP: MOVE #5,A"),
      Sound("MOV A,P", "MOVE A,P"),
      Sound("IN %3,A", "MOVE $3,A"),
      Sound("ST A,@HL", "MOVE A,{HL}"),
      Sound("LDH A,@DC", "MOVEH {D}+DATA,A"),
      Sound("LDL A,@DC", "MOVEL {D}+DATA,A"),
  });
}

TEST(Statements, OperandRewriting) {
  CheckLines({
      Sound("LD   A,@HL", "MOVE   {HL},A"),
      Sound("ST   A,@HL", "MOVE   A,{HL}"),
      Sound("ld a,@hl", "MOVE {HL},A"),
      Sound("LD A , @HL ; load", "MOVE {HL},A ; load"),
      Sound("IN %3,A", "MOVE $3,A"),
      Sound("OUT @HL,%3", "MOVE {HL},$3"),
      Sound("LDH A,@DC", "MOVEH {D}+DATA,A"),
      Sound("XOR #5,A", "XOR A,#5"),
      Sound("DEC MBR", "DEC M"),
      Sound("INC @HL", "INC {HL}"),
      Sound("CLR CF,1", "CLR C:#1"),
      // a number as a plain memory operand is translated like any expression
      Sound("LD A,0FH", "MOVE 16'F,A"),
      Sound("ST A,1AH", "MOVE A,16'1A"),
      Sound("INC 0FH", "INC 16'F"),
      Sound("CLR 3FH,1", "CLR 16'3F:#1"),
      Sound("SET @HL , 2 ; x", "SET {HL}:#2 ; x"),
      Sound("CLR CF  ; carry", "CLR C; carry"),
      Sound("TESTP CF", "MOVE C,G"),
      Sound("TESTP", "MOVEC,G"),
      Sound("BS LOOP", "JUMP,GS 10^LOOP"),
      Sound("BSS LOOP", "JUMP,GS !LOOP"),
      Sound("CALLSS 3", "CALL 2*3"),
      Faulty("LD A", "MOVE ,A", "MOVE A", 6, 42),
      Faulty("LD A B", "MOVE B,A", "MOVE A B", 7, 42),
      Faulty("LD A,#1 + 2", "MOVE #1,A + 2", "MOVE #1,A + 2", 10, 46),
      Faulty("LD", "MOVE,", "MOVE", 4, 42),
      Sound("LD ,A", "MOVE A,"),
      Sound("SET @HL,", "SET {HL}:#"),
      Faulty("LD A,@HL,X", "MOVE {HL},A,X", "MOVE {HL},A,X", 11, 46),
      Sound("LD A,#'x'", "MOVE #\"x\",A"),
  });
}

TEST(Statements, DataLists) {
  const std::string abc = "\t.ASCII\t\"abc\"";
  CheckLines({
      {"DATA 1,2,'abc',3,4", {".DATA.8 1,2", abc, "\t.8\t3,4"}, ""},
      {"DATA 'ab','cd'", {"\t.ASCII\t\"ab\"", "\t.ASCII\t\"cd\""}, ""},
      {"DATA 'ab', 5 ,'cd',6", {"\t.ASCII\t\"ab\"", "\t.8\t5 ", "\t.ASCII\t\"cd\"", "\t.8\t6"}, ""},
      {"MSG: DATA 1,'abc'", {"MSG: .DATA.8 1", abc}, ""},
      // Strings in a row behind an expression: each on its own line, nothing
      // of the expression's line written again between them.
      {"DATA 1,'ab','cd'", {".DATA.8 1", "\t.ASCII\t\"ab\"", "\t.ASCII\t\"cd\""}, ""},
      {"DATA 1,'ab','cd','ef'", {".DATA.8 1", "\t.ASCII\t\"ab\"", "\t.ASCII\t\"cd\"", "\t.ASCII\t\"ef\""}, ""},
      // Strings and expressions taking turns, from either end.
      {"DATA 1,'ab',2,'cd',3", {".DATA.8 1", "\t.ASCII\t\"ab\"", "\t.8\t2", "\t.ASCII\t\"cd\"", "\t.8\t3"}, ""},
      {"DATA 'ab',1,'cd','ef'", {"\t.ASCII\t\"ab\"", "\t.8\t1", "\t.ASCII\t\"cd\"", "\t.ASCII\t\"ef\""}, ""},
      {"DATA 'ab','cd',1", {"\t.ASCII\t\"ab\"", "\t.ASCII\t\"cd\"", "\t.8\t1"}, ""},
      Sound("DATA 1,2 ; comment", ".DATA.8 1,2 ; comment"),
      Sound("DATA 1 , 2", ".DATA.8 1 , 2"),
      Sound("DATA", ".DATA.8"),
      {"DATA ''", {"\t.ASCII\t\"\""}, ""},
      {"DATA 'abc", {abc}, ""},
      Sound("DATA 1,'", ".DATA.8 1,\""),  // a quote just before the line end
      {"DATA 'a;b',1", {"\t.ASCII\t\"a;b\"", "\t.8\t1"}, ""},
      {"DATA 'say \"hi\"'", {"\t.ASCII\t\"say \"\"hi\"\"\""}, ""},
      Sound("DATA 'x','y'", ".DATA.8 \"x\",\"y\""),  // closed one-character literals are values
      {"DATA 'x','yz'", {".DATA.8 \"x\"", "\t.ASCII\t\"yz\""}, ""},
      // A label in front of a leading string keeps a line of its own.
      {"MSG: DATA 'abc'", {"MSG:", abc}, ""},
      {"  MSG:\tDATA\t'abc',1", {"  MSG:", abc, "\t.8\t1"}, ""},
      {"\tDATA\t'abc'", {abc}, ""},
      // A comment behind the last string is kept.
      {"DATA 1,'abc' ; comment", {".DATA.8 1", abc + " ; comment"}, ""},
      {"DATA 'abc'\t;c", {abc + "\t;c"}, ""},
  });
}

TEST(Statements, ALongStringGoesOnOverSeveralLinesWithoutSplittingAPair) {
  const std::string quotes(200, '"');  // 400 characters once doubled
  Translated t = Translate("DATA '" + quotes + "'\r\n");
  EXPECT_EQ(t.output,
            Crlf({"\t.ASCII\t\"" + std::string(254, '"') + "\"", "\t.ASCII\t\"" + std::string(146, '"') + "\""}));
  const std::string letters(240, 'w');
  t = Translate("DATA '" + letters + "'\r\n");
  EXPECT_EQ(t.output, Crlf({"\t.ASCII\t\"" + letters + "\""}));
}

TEST(Statements, ASpliceAtTheLineLimitDropsTextNeverTheLineEnd) {
  const std::string comment = ";" + std::string(244, 'c');
  const std::string source = "LD A,@DC " + comment;  // 254 characters
  ASSERT_EQ(source.size(), 254u);
  Translated t = Translate(source + "\r\n");
  EXPECT_EQ(t.output, Crlf({("MOVE {D}+DATA,A " + comment).substr(0, 254)}));
  EXPECT_EQ(t.console, "");

  // Read as 254 characters ending in 'abcdefg'; .DATA.8 then pushes three more out.
  const std::string padded = "DATA " + std::string(240, ' ') + "'abcdefg',1";
  t = Translate(padded + "\r\n");
  EXPECT_EQ(t.output, Crlf({"\t.ASCII\t\"abcde\""}));
}

TEST(Statements, InputEndsAtCtrlZ) {
  Translated t = Translate("NOP\r\nX EQU 1\x1aMORE\r\n");
  EXPECT_EQ(t.output, Crlf({"NOP", "X = 1"}));
}

}  // namespace
}  // namespace varnoske::e2e

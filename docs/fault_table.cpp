// Prints the program's fault table, a row a line: CODE TAB MEANING TAB
// EXPLANATION. With the word pairs it prints instead the mnemonics that take
// a pair of operands, a row a line: ORDER TAB NAME, ORDER being swapped or
// as-written. The docs check (docs/check.sh) compares the README with both.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "line/fault_table.h"
#include "statements/mnemonic_table.h"

namespace {

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void PrintSwapped(std::string_view name, std::string_view) {
  Print("swapped\t");
  Print(name);
  Print("\n");
}

void PrintAsWritten(std::string_view name, std::string_view) {
  Print("as-written\t");
  Print(name);
  Print("\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnoske;
  if (argc > 1 && std::strcmp(argv[1], "pairs") == 0) {
    ListOperandPairs(PairOrder::kSwapped, PrintSwapped);
    ListOperandPairs(PairOrder::kAsWritten, PrintAsWritten);
    return 0;
  }
  for (const FaultRow& row : kFaults) {
    std::printf("%d\t", int(row.code));
    Print(row.meaning);
    Print("\t");
    WriteFaultExplanation(row.code, Print);
    Print("\n");
  }
  return 0;
}

// Prints the program's fault table, a row a line: CODE TAB MEANING TAB
// EXPLANATION. The docs check (docs/check.sh) compares the README with it.
#include <cstdio>

#include "line/fault_table.h"

int main() {
  for (const varnoske::FaultRow& row : varnoske::kFaults)
    std::printf("%d\t%.*s\t%.*s\n", int(row.code), int(row.meaning.size()), row.meaning.data(),
                int(row.explanation.size()), row.explanation.data());
  return 0;
}

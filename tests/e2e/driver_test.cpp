#include <gtest/gtest.h>

#include "e2e/run_program.h"

namespace varnoske::e2e {
namespace {

TEST(Driver, Placeholder) {
  TempDir dir;
  dir.Write("A.INP", "; x\r\n");
  RunResult r = RunProgram(dir.Path(), {"a", "b"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(dir.Read("B.OUT"), std::string(kHeader) + "; x\r\n");
}

}  // namespace
}  // namespace varnoske::e2e

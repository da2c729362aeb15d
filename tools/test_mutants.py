#!/usr/bin/env python3
"""The mutation tool's own test (make mutants-selftest), over a tiny project
of its own: a run stopped in the middle of a change, then a new run, gives
the table a run never stopped gives with the same seed; a second run in the
same folder is refused and told which run holds it; the lines no build
compiles are never drawn. About half a minute; not part of make test.

    python3 tools/test_mutants.py
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutants.py")
sys.path.insert(0, os.path.dirname(TOOL))
import mutants  # noqa: E402

PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.16)
project(tiny CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(core STATIC src/calc.cpp src/page_only.cpp)
target_include_directories(core PUBLIC src)
add_executable(varnoske src/main.cpp)
target_link_libraries(varnoske core)
add_executable(calc_test tests/calc_test.cpp)
target_link_libraries(calc_test core)
enable_testing()
add_test(NAME calc COMMAND calc_test)
""",
    "src/calc.h": """#pragma once
int Add(int a, int b);
bool Below(int a, int b);
int Clamp(int x);
int Twice(int x);
""",
    "src/calc.cpp": """#include "calc.h"

int Add(int a, int b) { return a + b; }

bool Below(int a, int b) {
  return a < b && b < 100;
}

int Clamp(int x) {
  if (x > 10) return 10;
#ifdef TINY_NEVER_DEFINED
  if (x < 0) return 0;
#endif
  return x;
}
""",
    "src/page_only.cpp": """#include "calc.h"

// Linked by the test, never by the program.
int Twice(int x) { return x + x; }
""",
    "src/main.cpp": """#include "calc.h"

int main(int argc, char**) { return Clamp(Add(argc, 1)) + (Below(argc, 2) ? 1 : 0); }
""",
    # Slow enough that a run can be stopped while it tests a change.
    "tests/calc_test.cpp": """#include <chrono>
#include <thread>
#include "calc.h"

int main() {
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  return Add(2, 3) == 5 && Below(1, 2) && !Below(3, 2) && Clamp(12) == 10 && Twice(2) == 4 ? 0 : 1;
}
""",
}

COUNT = "4"
SEED = "3"


def table(output):
    """The table and the survivors: the report without its times."""
    start = output.index("\nFile ")
    end = output.rindex("\nmutants: ")
    return output[start:end]


def testing_a_later_change(logs):
    for name in os.listdir(logs) if os.path.isdir(logs) else ():
        if re.fullmatch(r"\d+\.txt", name) and name != "01.txt":
            with open(os.path.join(logs, name)) as f:
                if "$ ctest" in f.read():
                    return True
    return False


class MutantsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="mutants-test-")
        cls.root = os.path.join(cls.folder, "project")
        for name, text in PROJECT.items():
            path = os.path.join(cls.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

        # A run never stopped: what the others compare with.
        cls.whole_work = os.path.join(cls.folder, "whole")
        done = subprocess.run(cls.command(cls, cls.whole_work), capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            raise AssertionError(done.stdout + done.stderr)
        cls.whole = done.stdout

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def command(self, work):
        return [sys.executable, TOOL, "--root", self.root, "--work", work, "--count", COUNT, "--seed", SEED,
                "--jobs", "1", "--timeout", "30"]

    def run_tool(self, work):
        done = subprocess.run(self.command(work), capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_a_stopped_run_changes_nothing_the_next_run_reports(self):
        whole = self.whole
        self.assertIn("left out, as the program does not link them", whole)
        self.assertIn("src/page_only.cpp", whole.split("left out")[1].split("\n")[0])

        work = os.path.join(self.folder, "stopped")
        first = subprocess.Popen(self.command(work), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # Wait until a change after the first is being tested, then stop the run.
        deadline = time.monotonic() + 300
        while not testing_a_later_change(os.path.join(work, "logs")):
            self.assertIsNone(first.poll(), "the run ended before it tested a second change")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)

        # Meanwhile a second run in the same folder is refused, named.
        second = subprocess.run(self.command(work), capture_output=True, text=True, timeout=60)
        self.assertEqual(second.returncode, 1)
        self.assertIn("is in use by another run (pid %d, started " % first.pid, second.stderr)

        first.send_signal(signal.SIGINT)
        _, stderr = first.communicate(timeout=60)
        self.assertNotEqual(first.returncode, 0)
        self.assertIn("stopped by SIGINT", stderr)
        # The copy of the sources is the project's again, and no test of the
        # change runs on.
        for name in PROJECT:
            with open(os.path.join(work, "tree", name)) as f:
                self.assertEqual(f.read(), PROJECT[name], name)
        self.assertEqual(subprocess.run(["pgrep", "-f", os.path.join(work, "mutant")],
                                        capture_output=True).returncode, 1)

        again = self.run_tool(work)
        self.assertEqual(table(again), table(whole))

    def test_lines_no_build_compiles_are_never_drawn(self):
        tree = os.path.join(self.whole_work, "tree")
        live, left_out = mutants.program_lines(os.path.join(self.whole_work, "base"), tree, "varnoske")
        self.assertEqual(left_out, {"src/page_only.cpp"})
        self.assertEqual(set(live), {"src/calc.cpp", "src/calc.h", "src/main.cpp"})
        lines = PROJECT["src/calc.cpp"].split("\n")
        never = {n for n, text in enumerate(lines, 1) if "x < 0" in text}
        clamp = {n for n, text in enumerate(lines, 1) if "x > 10" in text}
        self.assertTrue(clamp <= live["src/calc.cpp"])
        self.assertFalse(never & live["src/calc.cpp"])
        drawn = {line for line, *_ in mutants.candidates(os.path.join(tree, "src/calc.cpp"), live["src/calc.cpp"])}
        self.assertTrue(clamp <= drawn)
        self.assertFalse(never & drawn)

    def test_kinds_of_change(self):
        path = os.path.join(self.folder, "kinds.cpp")
        with open(path, "w") as f:
            f.write("""constexpr Row kRows[] = {
    {"LD",  "MOVE", kPair},
    {"ADD", "",     kSwappedPair},
};
bool Ready(int a) { return a > 1 && Valid(a); }
void Go() {
  int n = Count(kRows) + 1;
}
""")
        kinds = {(line, new.strip()) for line, _, _, new in mutants.candidates(path)}
        self.assertIn((2, '{"LD",  "MOV", kPair},'), kinds)
        self.assertIn((3, '{"ADD", "?",     kSwappedPair},'), kinds)
        self.assertIn((2, '{"LD",  "MOVE", kSwappedPair},'), kinds)
        self.assertIn((5, "bool Ready(int a) { return a > 1 || Valid(a); }"), kinds)
        self.assertIn((5, "bool Ready(int a) { return a > 1 && decltype(Valid(a)){}; }"), kinds)
        self.assertIn((7, "int n = decltype(Count(kRows)){} + 1;"), kinds)
        # A declaration's own name is no call.
        self.assertFalse(any("decltype(Ready" in new or "decltype(Go" in new for _, new in kinds))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The mutation report of src/: which one-point changes of the code the tests catch.

    python3 tools/mutants.py [--count N] [--seed S] [--timeout SECONDS] [--work DIR]

Makes N one-point changes (mutants) to the files of src/, each alone:
a comparison flipped (< to <=, == to !=, ...), a constant moved by one, a
statement deleted, a condition negated, && and || swapped, a return value
replaced. The files are taken in an order the seed shuffles, one change from
each in turn, so the mutants spread over all of them; the same seed gives
the same mutants on the same code.

The work happens in DIR (build-mutants): a copy of the sources (the working
tree itself is never changed) and a build folder configured once and built
once. Each mutant gets its own copy of that build folder, so its build is
incremental: only what the changed file reaches is compiled again. Then:

  not compiled  the change does not build;
  same code     every object file came out the same as without the change:
                the compiler proved it equivalent, no test can catch it;
  caught        ctest failed (a test failed or ran past the time-out);
  survived      every test passed: either the change cannot alter what the
                program does (equivalent), or no test looks where it does.

The report ends with a table per file and every survivor with its place
(file:line), its change and the line before and after, for a person to
judge. A tool for looking, like make coverage: no threshold; the exit status
is 0 whatever survived. The ctest output of each mutant is kept in
DIR/logs/. Settings also from the environment: MUTANTS, MUTANTS_SEED.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Left out of the copy of the sources: history, build folders, packages.
SKIPPED_NAMES = {".git", "node_modules", "__pycache__"}


# ---- The copy of the sources ------------------------------------------------

def sync_tree(source, target):
    """Copies source to target where the bytes differ, keeping times, so that
    the build folder there stays up to date for what did not change; a file
    gone from source (moved or removed) goes from target too."""
    present = set()
    for folder, dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_NAMES
                         and not (relative == "." and d.startswith("build")))
        os.makedirs(os.path.join(target, relative), exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.join(target, relative, name)
            if os.path.islink(src) or not os.path.isfile(src):
                continue
            present.add(os.path.normpath(os.path.join(relative, name)))
            if os.path.exists(dst) and same_bytes(src, dst):
                continue
            shutil.copy2(src, dst)
    for folder, _, files in os.walk(target):
        for name in files:
            relative = os.path.normpath(os.path.relpath(os.path.join(folder, name), target))
            if relative not in present:
                os.remove(os.path.join(folder, name))


def same_bytes(one, other):
    if os.path.getsize(one) != os.path.getsize(other):
        return False
    with open(one, "rb") as a, open(other, "rb") as b:
        return a.read() == b.read()


# ---- Where a change can go -----------------------------------------------------

def masked(line):
    """The line with the insides of string and character literals and any
    comment replaced by blanks, so that patterns meet code only."""
    out = list(line)
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if line.startswith("//", i):
            for k in range(i, n):
                out[k] = " "
            break
        if c in "\"'":
            k = i + 1
            while k < n and line[k] != c:
                if line[k] == "\\":
                    out[k] = " "
                    k += 1
                if k < n:
                    out[k] = " "
                k += 1
            i = k + 1
            continue
        i += 1
    return "".join(out)


def closing_paren(text, start):
    """The index of the parenthesis that closes the one at start, or -1."""
    depth = 0
    for k in range(start, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


COMPARISONS = {"==": "!=", "!=": "==", "<=": "<", ">=": ">", "<": "<=", ">": ">="}
COMPARISON = re.compile(r"(?<=\s)(==|!=|<=|>=|<|>)(?=\s)")
LOGICAL = re.compile(r"(?<=\s)(&&|\|\|)(?=\s)")
NUMBER = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
CONDITION = re.compile(r"\b(if|while)\s*\(")
RETURN = re.compile(r"\breturn\s+([^;]+);")
# A call or an assignment alone on its line: a statement, not a declaration.
STATEMENT = re.compile(r"^(\s*)((?:[A-Za-z_][\w.:\->\[\]*]*\s*(?:\(.*\)|(?:[-+*/%&|^]?=)\s.+|\+\+|--))"
                       r"|(?:\+\+|--)[A-Za-z_][\w.:\->\[\]]*)\s*;\s*$")
DECLARATION_START = re.compile(r"^\s*(return|break|continue|case|default|goto|using|typedef|const|constexpr|"
                               r"static|auto|int|bool|char|unsigned|long|void|struct|class|enum|extern)\b")


def candidates(path, name):
    """Every one-point change of the file: (line number, kind, old line, new line)."""
    found = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    in_block_comment = False
    for number, line in enumerate(lines, 1):
        code = masked(line)
        stripped = code.strip()
        if in_block_comment:
            in_block_comment = "*/" not in code
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in code
            continue
        if not stripped or stripped.startswith("#") or "static_assert" in code or "template" in code:
            continue

        def change(kind, start, end, new):
            found.append((number, kind, line, line[:start] + new + line[end:]))

        for m in COMPARISON.finditer(code):
            op = m.group(1)
            change("comparison %s to %s" % (op, COMPARISONS[op]), m.start(), m.end(), COMPARISONS[op])
        for m in LOGICAL.finditer(code):
            op = m.group(1)
            other = "||" if op == "&&" else "&&"
            change("%s to %s" % (op, other), m.start(), m.end(), other)
        for m in NUMBER.finditer(code):
            value = int(m.group(1))
            moved = value + 1 if (value == 0 or (number + m.start()) % 2 == 0) else value - 1
            change("constant %d to %d" % (value, moved), m.start(), m.end(), str(moved))
        for m in CONDITION.finditer(code):
            open_at = m.end() - 1
            close_at = closing_paren(code, open_at)
            if close_at < 0 or "constexpr" in code[m.start():open_at]:
                continue
            inner = line[open_at + 1:close_at]
            change("condition of %s negated" % m.group(1), open_at + 1, close_at, "!(" + inner + ")")
        for m in RETURN.finditer(code):
            value = line[m.start(1):m.end(1)].strip()
            new = {"true": "false", "false": "true"}.get(value, "{}")
            if value == new or value == "{}":
                continue
            change("return %s replaced by %s" % (value, new), m.start(1), m.end(1), new)
        statement = STATEMENT.match(code)
        if statement and not DECLARATION_START.match(code):
            indent = statement.group(1)
            found.append((number, "statement deleted", line, indent + ";"))
    return found


def compiled_sources(build):
    """The files of src/ that the build compiles, and every header there."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    return {os.path.realpath(entry["file"]) for entry in commands}


def choose_mutants(tree, count, seed, compiled):
    src = os.path.join(tree, "src")
    files = []
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.endswith((".h", ".hpp")) or os.path.realpath(path) in compiled:
                files.append(os.path.relpath(path, tree))
    rng = random.Random(seed)
    pool = {f: candidates(os.path.join(tree, f), f) for f in files}
    order = [f for f in files if pool[f]]
    rng.shuffle(order)
    chosen = []
    while len(chosen) < count and any(pool[f] for f in order):
        for f in order:
            if len(chosen) == count:
                break
            if pool[f]:
                pick = pool[f].pop(rng.randrange(len(pool[f])))
                chosen.append((f,) + pick)
    return chosen


# ---- Building and testing one mutant -----------------------------------------

def run(command, log, timeout, cwd=None):
    """Runs a command, its output into the log; returns (exit status, seconds),
    the status None when it ran past the time-out."""
    start = time.monotonic()
    with open(log, "ab") as out:
        out.write(("$ " + " ".join(command) + "\n").encode())
        out.flush()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, cwd=cwd,
                                   start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()
            status = None
    return status, time.monotonic() - start


def objects(build):
    found = {}
    for folder, _, names in os.walk(build):
        for name in names:
            if name.endswith((".o", ".obj")):
                path = os.path.join(folder, name)
                found[os.path.relpath(path, build)] = path
    return found


def failed_tests(log):
    """The names ctest lists as failed in the log."""
    names = []
    with open(log, errors="replace") as f:
        text = f.read()
    part = text.split("The following tests FAILED:")
    if len(part) > 1:
        for line in part[-1].splitlines()[1:]:
            m = re.match(r"\s*\d+ - (\S+)", line)
            if not m:
                break
            names.append(m.group(1))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--count", type=int, default=int(os.environ.get("MUTANTS", "30")))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("MUTANTS_SEED", "1")))
    parser.add_argument("--timeout", type=int, default=60, help="seconds for one test")
    parser.add_argument("--work", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    tree = os.path.join(work, "tree")
    base = os.path.join(work, "base")      # the build of the unchanged code, copied for each mutant
    build = os.path.join(work, "mutant")   # the mutant's build: the path the base was configured for
    logs = os.path.join(work, "logs")
    os.makedirs(logs, exist_ok=True)
    for old in os.listdir(logs):
        os.remove(os.path.join(logs, old))
    started = time.monotonic()

    print("mutants: copying the sources to %s" % tree, flush=True)
    sync_tree(ROOT, tree)

    # The base build is configured in the mutant's folder, since a build
    # folder knows its own path, and kept as the base for the copies.
    # Optimised a little and without debug information: fast to compile,
    # and object files that differ only where the code does.
    if os.path.isdir(base) and not os.path.isdir(build):
        shutil.copytree(base, build, symlinks=True)
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    base_log = os.path.join(logs, "base.txt")
    status, _ = run(["cmake", "-S", tree, "-B", build] + generator +
                    ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1",
                     "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], base_log, 600)
    if status == 0:
        status, _ = run(["cmake", "--build", build, "-j", str(args.jobs)], base_log, 3600)
    if status != 0:
        sys.exit("mutants: the unchanged code does not build; see %s" % base_log)
    status, seconds = run(["ctest", "--test-dir", build, "-j", str(args.jobs), "--timeout", str(args.timeout)],
                          base_log, 3600)
    if status != 0:
        sys.exit("mutants: the tests fail on the unchanged code; see %s" % base_log)
    print("mutants: the unchanged code builds and passes ctest in %.0f s" % seconds, flush=True)
    if os.path.isdir(base):
        shutil.rmtree(base)
    shutil.copytree(build, base, symlinks=True)
    base_objects = objects(base)

    mutants = choose_mutants(tree, args.count, args.seed, compiled_sources(base))
    print("mutants: %d changes, seed %d, spread over %d files\n" %
          (len(mutants), args.seed, len({m[0] for m in mutants})), flush=True)

    results = []
    for index, (name, line, kind, old, new) in enumerate(mutants, 1):
        path = os.path.join(tree, name)
        with open(path, "rb") as f:
            original = f.read()
        times = os.stat(path)
        text = original.decode("utf-8", "surrogateescape").split("\n")
        text[line - 1] = new
        log = os.path.join(logs, "%02d.txt" % index)
        with open(log, "w") as f:
            f.write("%s:%d: %s\n- %s\n+ %s\n\n" % (name, line, kind, old.strip(), new.strip()))
        caught_by = []
        mutant_started = time.monotonic()
        try:
            with open(path, "wb") as f:
                f.write("\n".join(text).encode("utf-8", "surrogateescape"))
            shutil.rmtree(build)
            shutil.copytree(base, build, symlinks=True)
            status, _ = run(["cmake", "--build", build, "-j", str(args.jobs)], log, 900)
            if status != 0:
                outcome = "not compiled"
            elif all(same_bytes(p, base_objects[r]) for r, p in objects(build).items() if r in base_objects):
                outcome = "same code"
            else:
                status, _ = run(["ctest", "--test-dir", build, "-j", str(args.jobs), "--timeout", str(args.timeout),
                                 "--stop-on-failure"], log, 1800)
                outcome = "survived" if status == 0 else "caught"
                caught_by = failed_tests(log) if status is not None else ["(time-out)"]
        finally:
            with open(path, "wb") as f:
                f.write(original)
            os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))
        results.append((name, line, kind, old, new, outcome))
        by = " by " + ", ".join(caught_by[:2]) if caught_by else ""
        print("[%2d/%d] %-12s %s:%d  %s%s (%.0f s)" % (index, len(mutants), outcome, name, line, kind, by,
                                                      time.monotonic() - mutant_started), flush=True)

    shutil.rmtree(build)
    shutil.copytree(base, build, symlinks=True)
    report(results, time.monotonic() - started, logs)


OUTCOMES = ["caught", "survived", "not compiled", "same code"]


def report(results, seconds, logs):
    files = sorted({r[0] for r in results})
    width = max([len(f) for f in files] + [len("TOTAL")])
    print("\n%-*s  %7s  %6s  %8s  %12s  %9s" % (width, "File", "Mutants", "Caught", "Survived", "Not compiled",
                                                 "Same code"))
    rows = files + ["TOTAL"]
    for f in rows:
        mine = [r for r in results if f == "TOTAL" or r[0] == f]
        counts = [sum(1 for r in mine if r[5] == o) for o in OUTCOMES]
        print("%-*s  %7d  %6d  %8d  %12d  %9d" % ((width, f, len(mine)) + tuple(counts)))
    survivors = [r for r in results if r[5] == "survived"]
    print("\nSurvivors (%d): each either cannot change what the program does, or shows a gap in the tests." %
          len(survivors))
    for name, line, kind, old, new, _ in survivors:
        print("  %s:%d  %s\n    - %s\n    + %s" % (name, line, kind, old.strip(), new.strip()))
    print("\nmutants: %d changes in %.0f s; the output of each build and test run: %s/" %
          (len(results), seconds, os.path.relpath(logs)))


if __name__ == "__main__":
    main()

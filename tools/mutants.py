#!/usr/bin/env python3
"""The mutation report of src/: which one-point changes of the code the tests catch.

    python3 tools/mutants.py [--count N] [--seed S] [--jobs J] [--timeout SECONDS]
                             [--work DIR] [--root DIR] [--program NAME]

Makes N one-point changes (mutants) to the files of src/, each alone:
a comparison flipped (< to <=, == to !=, ...), && and || swapped, a constant
moved by one, a statement deleted, a condition negated, a return value
replaced, a call whose result is used replaced by an empty value, a field of
a table row changed (a replacement text cut short, an operand field taken
from another row). The files are taken in an order the seed shuffles, one
change from each in turn, so the mutants spread over all of them; the same
seed gives the same mutants on the same code.

Only lines the program is built from are drawn: the files of src/ whose
objects the program (NAME, varnoske) links, and the lines of them, and of
the headers they include, that the preprocessor keeps in this build. A
block for another build (a coverage build's, the Windows system layer) is
never drawn, nor is code only the browser page runs (driver/memory_run.*):
the program does not link it, and the page's tests do not run here.

The work happens in DIR (build-mutants): a copy of the sources (the working
tree itself is never changed) and a build folder, the base, configured once
and built, then checked on the unchanged code (it must build and pass ctest)
at the start of every run, before anything is judged. Each mutant gets its
own copy of the base, so its build is incremental. Then:

  not compiled  the change does not build;
  same code     every object file came out the same as without the change:
                the compiler proved it equivalent, no test can catch it;
  caught        ctest failed (a test failed or ran past the time-out);
  survived      every test passed: either the change cannot alter what the
                program does (equivalent), or no test looks where it does.

One run at a time in DIR: a lock there refuses a second, naming the run that
holds it (a run that died leaves no lock). An interrupt (SIGINT, SIGTERM)
ends the build or test of the mutant (its whole process group), puts the
source back with a fresh time stamp and drops the mutant's build folder; a
run killed outright leaves a changed copy that the next run puts back the
same way, so a run always starts from the unchanged code.

The report ends with a table per file and every survivor with its place
(file:line), its change and the line before and after, for a person to
judge. A tool for looking, like make coverage: no threshold; the exit status
is 0 whatever survived. The output of each mutant is kept in DIR/logs/.
Settings also from the environment: MUTANTS, MUTANTS_SEED, MUTANTS_JOBS,
MUTANTS_TIMEOUT.
"""

import argparse
import fcntl
import json
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Left out of the copy of the sources: history, build folders, packages.
SKIPPED_NAMES = {".git", "node_modules", "__pycache__"}


class Interrupted(Exception):
    """SIGINT or SIGTERM arrived."""


def interrupted(signum, _frame):
    # One is enough: a second one must not cut short the clean-up.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    raise Interrupted(signal.Signals(signum).name)


# ---- The copy of the sources ------------------------------------------------

def sync_tree(source, target):
    """Copies source to target where the bytes differ, so that the build
    folder there stays up to date for what did not change. A copied file
    gets the time of the copy, newer than any object built from what stood
    there before (a change left by a run that was killed, say), so that the
    build compiles it again; a file gone from source goes from target too."""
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
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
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


# ---- One run at a time --------------------------------------------------------

def take_lock(work):
    """Holds DIR/lock for the life of this process, or ends the run naming
    the one that holds it. The lock is the kernel's (flock): it goes with the
    process that held it, so a run that died leaves none behind."""
    path = os.path.join(work, "lock")
    handle = open(path, "a+")
    try:
        fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        handle.seek(0)
        holder = handle.read().strip() or "a run that has not yet said which"
        sys.exit("mutants: %s is in use by another run (%s); wait for it to end, or stop it, "
                 "and run again" % (work, holder))
    handle.seek(0)
    handle.truncate()
    handle.write("pid %d, started %s" % (os.getpid(), time.strftime("%Y-%m-%d %H:%M:%S")))
    handle.flush()
    return handle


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


def top_level_fields(text):
    """(start, end) of each comma-separated field of text, outside brackets."""
    fields, depth, start = [], 0, 0
    for k, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            fields.append((start, k))
            start = k + 1
    fields.append((start, len(text)))
    return fields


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
# A call of one of the program's own functions (their names start with a
# capital), not a member's: Name( or Space::Name(.
CALL = re.compile(r"(?<![\w.>:])((?:[A-Za-z_]\w*::)*[A-Z]\w*)\s*\(")
# What stands before a value that is used: an operator, an opening
# parenthesis, a comma, return.
USED_BEFORE = re.compile(r"(?:[=(,!?:&|<>+\-*/%\[]|\breturn)\s*$")
# ...but not a declarator (Type* Name(), Type& Name()), nor a label in front
# of a statement (case kX: Call();).
NOT_USED_BEFORE = re.compile(r"(?:[\w>]\s*[*&]|:)\s*$")
# A row of a table: a braced list alone on its line.
ROW = re.compile(r"^\s*\{(.*)\},?\s*$")
ENUMERATOR = re.compile(r"^(?:[A-Za-z_]\w*::)*k[A-Z]\w*$")


def table_columns(lines):
    """For each column of the table rows of a file, the enumerators that
    stand in it somewhere: what a row's field can be changed to."""
    columns = {}
    for line in lines:
        code = masked(line)
        row = ROW.match(code)
        if not row:
            continue
        inner = row.group(1)
        for index, (a, b) in enumerate(top_level_fields(inner)):
            value = inner[a:b].strip()
            if ENUMERATOR.match(value):
                columns.setdefault(index, set()).add(value)
    return {index: sorted(values) for index, values in columns.items()}


def candidates(path, live=None):
    """Every one-point change of the file: (line number, kind, old line, new
    line). live, when given, is the set of line numbers the build compiles:
    no change goes anywhere else."""
    found = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    columns = table_columns(lines)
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
        if live is not None and number not in live:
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
        if "constexpr" not in code:
            for m in CALL.finditer(code):
                before = code[:m.start()]
                if not USED_BEFORE.search(before):
                    continue
                close_at = closing_paren(code, m.end() - 1)
                if close_at < 0:
                    continue
                if NOT_USED_BEFORE.search(before) and not (before.rstrip().endswith(":")
                                                           and not code[close_at + 1:].lstrip().startswith(";")):
                    continue
                call = line[m.start():close_at + 1]
                change("call of %s replaced by an empty value" % m.group(1), m.start(), close_at + 1,
                       "decltype(%s){}" % call)
        row = ROW.match(code)
        if row:
            offset = row.start(1)
            inner = row.group(1)
            fields = top_level_fields(inner)
            for index, (a, b) in enumerate(fields[1:], 1) if len(fields) > 1 else ():
                value = line[offset + a:offset + b].strip()
                begin = offset + a + (len(line[offset + a:offset + b]) - len(line[offset + a:offset + b].lstrip()))
                end = begin + len(value)
                if len(value) >= 2 and value[0] == value[-1] == '"' and "\\" not in value:
                    text = value[1:-1]
                    new = '"?"' if not text else '"' + text[:-1] + '"'
                    change("field %d of the row changed to %s" % (index + 1, new), begin, end, new)
                elif ENUMERATOR.match(value) and len(columns.get(index, [])) > 1:
                    column = columns[index]
                    new = column[(column.index(value) + 1) % len(column)]
                    change("field %d of the row changed to %s" % (index + 1, new), begin, end, new)
        statement = STATEMENT.match(code)
        if statement and not DECLARATION_START.match(code):
            indent = statement.group(1)
            found.append((number, "statement deleted", line, indent + ";"))
    return found


# ---- What the program is built from ------------------------------------------

def program_lines(build, tree, program):
    """{file of src/: set of line numbers} the program is built from: each
    translation unit of src/ whose object the program links, preprocessed as
    the build compiles it, gives the lines of it and of its headers that the
    preprocessor keeps. Also the files of src/ compiled but left out."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    src = os.path.realpath(os.path.join(tree, "src")) + os.sep
    linked_symbols = defined_symbols(os.path.join(build, program))
    live, left_out = {}, set()
    for entry in commands:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(src):
            continue
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        output = os.path.join(entry["directory"], entry.get("output") or words[words.index("-o") + 1])
        if not (defined_symbols(output, own_only=True) & linked_symbols):
            left_out.add(os.path.relpath(source, tree))
            continue
        for name, numbers in preprocessed_lines(words, entry["directory"], src).items():
            live.setdefault(os.path.relpath(name, tree), set()).update(numbers)
    return live, left_out


def defined_symbols(path, own_only=False):
    """The global symbols the file defines; with own_only, only those no
    other object can define as well (not the weak ones of inline functions
    and templates, which every object that uses them holds)."""
    listing = subprocess.run(["nm", "--defined-only", "-g", path], capture_output=True, text=True, check=True)
    return {fields[-1] for fields in (line.split() for line in listing.stdout.splitlines())
            if len(fields) >= 3 and not (own_only and fields[1] in "VWvwu")}


LINE_MARKER = re.compile(r'^# (\d+) "(.*)"')


def preprocessed_lines(words, directory, src):
    """{file: line numbers that the preprocessor kept}, for the files under src."""
    command = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-c", "-MD", "-MMD"):
            command.append(word)
    text = subprocess.run(command + ["-E"], capture_output=True, text=True, check=True, cwd=directory).stdout
    kept = {}
    name, number = None, 0
    for line in text.split("\n"):
        marker = LINE_MARKER.match(line)
        if marker:
            number = int(marker.group(1))
            path = os.path.realpath(os.path.join(directory, marker.group(2)))
            name = path if path.startswith(src) else None
            continue
        if name and line.strip():
            kept.setdefault(name, set()).add(number)
        number += 1
    return kept


def choose_mutants(tree, count, seed, live):
    files = sorted(live)
    rng = random.Random(seed)
    pool = {f: candidates(os.path.join(tree, f), live[f]) for f in files}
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

def stop_group(process):
    """Ends the process and everything it started (its process group)."""
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, None)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


def run(command, log, timeout, cwd=None):
    """Runs a command in a process group of its own, its output into the
    log; returns (exit status, seconds), the status None when it ran past the
    time-out. Whatever ends the wait (an interrupt too) ends the group."""
    start = time.monotonic()
    with open(log, "ab") as out:
        out.write(("$ " + " ".join(command) + "\n").encode())
        out.flush()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, cwd=cwd,
                                   start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            stop_group(process)
            status = None
        except BaseException:
            stop_group(process)
            raise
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


def environment_number(name, default):
    return int(os.environ.get(name) or default)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--count", type=int, default=environment_number("MUTANTS", 30))
    parser.add_argument("--seed", type=int, default=environment_number("MUTANTS_SEED", 1))
    parser.add_argument("--timeout", type=int, default=environment_number("MUTANTS_TIMEOUT", 60),
                        help="seconds for one test")
    parser.add_argument("--jobs", type=int, default=environment_number("MUTANTS_JOBS", 2))
    parser.add_argument("--root", default=ROOT, help="the project (this one)")
    parser.add_argument("--work", help="the work folder (ROOT/build-mutants)")
    parser.add_argument("--program", default="varnoske", help="the program's target")
    args = parser.parse_args()

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)
    root = os.path.abspath(args.root)
    work = os.path.abspath(args.work or os.path.join(root, "build-mutants"))
    os.makedirs(work, exist_ok=True)
    lock = take_lock(work)
    try:
        mutate(args, root, work)
    except Interrupted as why:
        sys.exit("mutants: stopped by %s; the source is back as it was, and the next run starts from "
                 "the unchanged code" % why)
    finally:
        lock.close()


def mutate(args, root, work):
    tree = os.path.join(work, "tree")
    base = os.path.join(work, "base")      # the verified build of the unchanged code
    build = os.path.join(work, "mutant")   # the mutant's build: the path the base was configured for
    logs = os.path.join(work, "logs")
    os.makedirs(logs, exist_ok=True)
    for old in os.listdir(logs):
        os.remove(os.path.join(logs, old))
    started = time.monotonic()

    print("mutants: copying the sources to %s" % tree, flush=True)
    sync_tree(root, tree)

    # The base build is made in the mutant's folder, since a build folder
    # knows its own path, from a copy of the last verified base; whatever
    # stood there (an interrupted mutant's build) goes. Optimised a little
    # and without debug information: fast to compile, and object files that
    # differ only where the code does.
    if os.path.isdir(build):
        shutil.rmtree(build)
    if os.path.isdir(base):
        shutil.copytree(base, build, symlinks=True)
    base_log = os.path.join(logs, "base.txt")
    status, _ = run(["bash", os.path.join(ROOT, "tools", "configure.sh"), tree, build,
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1",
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
    # The verified build becomes the base whole or not at all.
    fresh = base + ".new"
    if os.path.isdir(fresh):
        shutil.rmtree(fresh)
    shutil.copytree(build, fresh, symlinks=True)
    if os.path.isdir(base):
        shutil.rmtree(base)
    os.rename(fresh, base)
    base_objects = objects(base)

    live, left_out = program_lines(base, tree, args.program)
    mutants = choose_mutants(tree, args.count, args.seed, live)
    print("mutants: %d changes, seed %d, spread over %d files" %
          (len(mutants), args.seed, len({m[0] for m in mutants})), flush=True)
    if left_out:
        print("mutants: left out, as the program does not link them (only the page and the tests run them): %s"
              % ", ".join(sorted(left_out)), flush=True)
    print(flush=True)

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
        finished = False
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
            finished = True
        finally:
            # A second interrupt waits until the source is back.
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})
            with open(path, "wb") as f:
                f.write(original)
            if finished:
                # The base's objects are as old as this time: the next copy
                # of the base compiles nothing for the file.
                os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))
            else:
                # Interrupted: the file keeps the time of its return, newer
                # than the changed objects, and those go too.
                shutil.rmtree(build, ignore_errors=True)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT, signal.SIGTERM})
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

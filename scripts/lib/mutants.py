#!/usr/bin/python3
"""Mutation run: plants one small change at a time into the product's code and installed data,
in a scratch copy of the checkout (build/mutants/tree), runs the tests that cover the changed
file, and reports the changes no test noticed. scripts/mutants.sh is the way in:

    scripts/mutants.sh [--sample SECONDS] [--worktree] [FILE...]

Both tables below are meant to be read and extended: OPERATORS says what changes are planted
where, COVERAGE which tests answer for which file. tests/mutation/equivalent.tsv lists the
mutants that change nothing a user can see, each with its reason; those are counted, not run.
"""
import argparse
import fcntl
import fnmatch
import hashlib
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

HERE = Path(os.environ.get("here") or Path(__file__).resolve().parents[2])
BUILDS = Path(os.environ.get("builds") or HERE / "build")
WORK = BUILDS / "mutants"
TREE = WORK / "tree"
NATIVE = TREE / "build" / "release"
EQUIVALENT = HERE / "tests" / "mutation" / "equivalent.tsv"
STARTED = time.monotonic()

# The files mutated when none are named.
REACH = ["boxpair/AgentStep.?pp", "sparkfield/ParticleSystem.?pp", "boxpair/main.cpp", "sparkfield/main.cpp",
         "windowing/*.cpp", "web/*.js", "packaging/freedesktop/*", "packaging/man/*.1.in"]

CODE = ["*.cpp", "*.hpp", "*.js"]
CPP = ["*.cpp", "*.hpp"]
JS = ["*.js"]
DESKTOP = ["*.desktop"]
XML = ["*.xml.in"]
MAN = ["*.1.in"]
DATA = DESKTOP + XML + MAN


def scaled(match):
    """A float constant doubled, or 0 made 1; its spelling (a trailing f) kept."""
    number, suffix = match.group(1), match.group(3) or ""
    value = float(number + (match.group(2) or ""))
    return f"{value * 2 if value else 1.0!r}{suffix}"


def negated_conditions(code):
    """Each `if (c)` or `while (c)` whose condition closes on the same line, as `if (!(c))`."""
    for match in re.finditer(r"\b(if|while) \(", code):
        opening = match.end() - 1
        depth = 0
        for index in range(opening, len(code)):
            depth += {"(": 1, ")": -1}.get(code[index], 0)
            if depth == 0:
                yield code[:opening + 1] + "!(" + code[opening + 1:index] + ")" + code[index:]
                break


def else_ifs(code, previous):
    """An `if` that comes right after an if-block (a closing brace, or the one statement of a
    brace-less if) made the `else if` of it."""
    if not re.match(r"\s*if \(", code) or not previous:
        return
    opens_if = re.compile(r"\s*(\} )?(else )?if \(")
    if previous[-1].strip() == "}":
        depth = 0
        for line in reversed(previous):
            depth += line.count("}") - line.count("{")
            if depth <= 0:
                break
        after_if_block = depth <= 0 and opens_if.match(line)
    else:
        after_if_block = len(previous) > 1 and opens_if.match(previous[-2]) and previous[-1].rstrip().endswith(";")
    if after_if_block:
        indent = len(code) - len(code.lstrip())
        yield code[:indent] + "else " + code[indent:]


# One row an operator: name, the files it applies to, what it matches (a regular expression on
# the line's code, each match a mutant; or a function of the line giving its mutated lines) and
# what it puts instead (a replacement for the match). The binary operators are matched with a
# space each side, as the code is formatted, which keeps << >> -> and templates out.
OPERATORS = [
    ("arith_plus", CODE, r"(?<=\S) \+ (?=\S)", " - "),
    ("arith_minus", CODE, r"(?<=\S) - (?=\S)", " + "),
    ("arith_times", CODE, r"(?<=\S) \* (?=\S)", " / "),
    ("arith_divide", CODE, r"(?<=\S) / (?=\S)", " * "),
    ("arith_modulo", CODE, r"(?<=\S) % (?=\S)", " * "),
    ("rel_widen_lt", CODE, r" < ", " <= "),
    ("rel_narrow_le", CODE, r" <= ", " < "),
    ("rel_widen_gt", CODE, r" > ", " >= "),
    ("rel_narrow_ge", CODE, r" >= ", " > "),
    ("rel_eq", CODE, r" == ", " != "),
    ("rel_ne", CODE, r" != ", " == "),
    ("rel_strict_eq", JS, r" === ", " !== "),
    ("rel_strict_ne", JS, r" !== ", " === "),
    ("logic_and", CODE, r" && ", " || "),
    ("logic_or", CODE, r" \|\| ", " && "),
    ("compound_plus", CODE, r" \+= ", " -= "),
    ("compound_minus", CODE, r" -= ", " += "),
    ("compound_times", CODE, r" \*= ", " /= "),
    ("negate_condition", CODE, negated_conditions, None),
    ("int_const", CODE, r"(?<![\w.])(\d+)(?![\w.])", lambda m: str(int(m.group(1)) + 1)),
    ("float_const", CODE, r"(?<![\w.])(\d+\.\d*|\.\d+)(e[+-]?\d+)?(f)?(?![\w.])", scaled),
    ("true_false", CODE, r"\btrue\b", "false"),
    ("false_true", CODE, r"\bfalse\b", "true"),
    ("string_cpp", CPP, r'"((?:[^"\\]|\\.)*)"', lambda m: f'"{m.group(1)}~"'),
    ("char_cpp", CPP, r"'([^'\\]|\\.)'", "'~'"),
    ("string_js", JS, r"""(["'])((?:(?!\1)[^\\]|\\.)*)\1""", lambda m: f"{m.group(1)}{m.group(2)}~{m.group(1)}"),
    ("delete_statement", CODE, "statement", "deleted"),
    ("swap_statements", CODE, "statement", "swapped"),
    ("else_if", CODE, else_ifs, None),
    ("desktop_bool", DESKTOP, r"=(true|false)$", lambda m: "=" + {"true": "false", "false": "true"}[m.group(1)]),
    ("desktop_value", DESKTOP, r"^([A-Za-z][\w\[\]@.-]*)=(?!true$|false$)(.+)$", r"\1=\2x"),
    ("xml_text", XML, r">([^<>]+)<", r">\1x<"),
    ("man_title", MAN, r"^\.TH (\S+)", r".TH \1X"),
    ("man_name", MAN, r"^([\w-]+) \\- ", r"\1x \\- "),
    ("delete_line", DATA, "line", "deleted"),
]

# Which tests answer for a file, cheapest first: ("ctest", REGEX, TIMEOUT) runs the scratch
# build's CTest entries matching REGEX; ("pytest", NAME, TIMEOUT, ARGUMENTS...) runs CTest's
# entry NAME (a pytest module) as CTest would, with more arguments (a -k selection). The first
# row whose pattern matches the file holds.
COVERAGE = [
    ("boxpair/AgentStep.?pp", [("ctest", "^Agent", 60), ("ctest", "^boxpair$", 300),
                               ("pytest", "programs_bare", 600, "-k", "boxpair")]),
    ("sparkfield/ParticleSystem.?pp", [("ctest", "^Particle", 60), ("ctest", "^particle_drawing$", 120),
                                       ("pytest", "programs_bare", 600, "-k", "sparkfield")]),
    ("boxpair/main.cpp", [("ctest", "^boxpair_frames$", 120), ("ctest", "^boxpair$", 300),
                          ("pytest", "programs_bare", 600, "-k", "boxpair"), ("pytest", "displays", 300, "-k", "boxpair")]),
    ("sparkfield/main.cpp", [("pytest", "programs_bare", 600, "-k", "sparkfield"),
                             ("pytest", "displays", 300, "-k", "sparkfield")]),
    ("windowing/WindowGeometry.cpp", [("ctest", "^Agent", 60), ("ctest", "^boxpair$", 300),
                                      ("ctest", "^programs_bare$", 600), ("ctest", "^displays$", 300)]),
    # The off-screen targets and pictures are the drawing tests' own.
    ("windowing/*.cpp", [("ctest", "^particle_drawing$", 120), ("ctest", "^programs_bare$", 600),
                         ("ctest", "^displays$", 300)]),
    ("web/chase.js", [("ctest", "^web_frames$", 300), ("ctest", "^web_tries$", 300), ("ctest", "^web_chase$", 600),
                      ("ctest", "^web_page$", 600)]),
    ("web/fountain.js", [("ctest", "^web_fountain$", 600), ("ctest", "^web_page$", 600)]),
    ("web/distance.js", [("ctest", "^web_figures$", 600), ("ctest", "^web_page$", 600)]),
    ("web/radians.js", [("ctest", "^web_figures$", 600), ("ctest", "^web_page$", 600)]),
    ("web/lives.js", [("ctest", "^web_lives$", 600), ("ctest", "^web_page$", 600)]),
    ("web/*.js", [("ctest", "^web_tries$", 300), ("ctest", "^web_fountain$", 600), ("ctest", "^web_chase$", 600),
                  ("ctest", "^web_page$", 600)]),
    ("packaging/*", [("ctest", "^debian_package$", 600)]),
]


@dataclass(frozen=True)
class Mutant:
    path: str
    line: int  # 1-based
    operator: str
    original: str
    mutated: str  # the line(s) put in its place; "" for a deleted line
    span: int = 1  # lines replaced: two for a swap

    def key(self):
        """Stable between runs: the lines without their indentation, two lines (a swap) joined
        by a written \\n, so that the key fits on one line of a file."""
        def flat(text):
            return "\\n".join(line.strip() for line in text.split("\n"))
        return (self.path, str(self.line), self.operator, flat(self.original), flat(self.mutated))


# ---- Finding the mutants -------------------------------------------------------------------

def code_part(line):
    """The line without a trailing // comment (one outside any string)."""
    quote = None
    index = 0
    while index < len(line):
        char = line[index]
        if quote:
            if char == "\\":
                index += 1
            elif char == quote:
                quote = None
        elif char in "\"'`":
            quote = char
        elif line.startswith("//", index):
            return line[:index].rstrip()
        index += 1
    return line


def code_lines(lines):
    """Each line's code, or None for a comment, #include or blank line."""
    result = []
    in_block = False
    for line in lines:
        stripped = line.strip()
        if in_block:
            result.append(None)
            in_block = "*/" not in stripped
            continue
        if stripped.startswith("/*"):
            result.append(None)
            in_block = "*/" not in stripped
            continue
        if not stripped or stripped.startswith(("//", "#include", "*")):
            result.append(None)
            continue
        result.append(code_part(line))
    return result


def balanced(code):
    return all(code.count(a) == code.count(b) for a, b in ("()", "[]", "{}"))


DECLARATION = re.compile(r"\s*(const |let |var |static |auto |return\b|break;|continue;|case |default:)"
                         r"|\s*[\w:<>,]+[*&]?\s+[*&]?\w+\s*(=|\(|\{|;)")


def statement(codes, index):
    """Whether the line is one whole statement that may be deleted or moved: it starts a
    statement, ends with a semicolon and declares nothing (deleting a declaration only breaks
    the build)."""
    code = codes[index]
    if code is None or not code.rstrip().endswith(";") or not balanced(code) or DECLARATION.match(code):
        return False
    previous = next((c for c in reversed(codes[:index]) if c is not None), "{")
    tail = previous.rstrip()
    return tail.endswith((";", "{", "}")) or re.match(r"\s*(\} )?(else|(else )?if \(.*\)|for \(.*\))$", tail)


def data_comment(path, stripped):
    return (stripped.startswith('.\\"') or stripped.startswith("<!--") or stripped.startswith("#")
            or stripped.startswith("<?xml"))


def compiled_lines(path):
    """The lines of a C++ file that the scratch build compiles, as its preprocessor leaves them:
    a mutant in a branch of an #if that this build leaves out (the other SFML major version's
    side) could only survive. None for other files; no line for a file this build does not compile."""
    commands = NATIVE / "compile_commands.json"
    if not path.endswith(".cpp") or not commands.exists():
        return None
    source = str(TREE / path)
    entry = next((e for e in json.loads(commands.read_text()) if e["file"] == source), None)
    if entry is None:
        return set()
    argv = entry["arguments"] if "arguments" in entry else entry["command"].split()
    kept, skip = [], False
    for argument in argv:
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument not in ("-c", source):
            kept.append(argument)
    done = subprocess.run(kept + ["-E", source], cwd=entry["directory"], capture_output=True, text=True)
    if done.returncode != 0:
        return None
    active, current, number = set(), None, 0
    for line in done.stdout.splitlines():
        marker = re.match(r'# (\d+) "(.*)"', line)
        if marker:
            number, current = int(marker.group(1)), marker.group(2)
            continue
        if current == source and line.strip():
            active.add(number)
        number += 1
    return active


def mutants_of(path, text, active=None):
    """Every mutant of the file; for C++, ACTIVE (compiled_lines) leaves out what is not built."""
    lines = text.split("\n")
    is_data = any(fnmatch.fnmatch(path, p) for p in DATA)
    codes = [None if not l.strip() or data_comment(path, l.strip()) else l for l in lines] if is_data \
        else code_lines(lines)
    if active is not None:
        codes = [c if i + 1 in active and not c.lstrip().startswith("#") else None for i, c in enumerate(codes)]
    found = []
    for index, code in enumerate(codes):
        if code is None:
            continue
        line = lines[index]
        rest = line[len(code):]  # a trailing comment, kept as it is
        for name, patterns, match, instead in OPERATORS:
            if not any(fnmatch.fnmatch(path, p) for p in patterns):
                continue
            if match == "statement":
                if instead == "deleted" and statement(codes, index):
                    found.append(Mutant(path, index + 1, name, line, ""))
                elif (instead == "swapped" and index + 1 < len(lines) and statement(codes, index)
                      and statement(codes, index + 1)
                      and len(line) - len(line.lstrip()) == len(lines[index + 1]) - len(lines[index + 1].lstrip())):
                    found.append(Mutant(path, index + 1, name, line + "\n" + lines[index + 1],
                                        lines[index + 1] + "\n" + line, span=2))
                continue
            if match == "line":
                found.append(Mutant(path, index + 1, name, line, ""))
                continue
            if callable(match):
                previous = [c for c in codes[:index] if c is not None]
                produced = match(code, previous) if match is else_ifs else match(code)
                for mutated in produced:
                    found.append(Mutant(path, index + 1, name, line, mutated + rest))
                continue
            for hit in re.finditer(match, code):
                replacement = hit.expand(instead) if isinstance(instead, str) else instead(hit)
                mutated = code[:hit.start()] + replacement + code[hit.end():]
                if mutated != code:
                    found.append(Mutant(path, index + 1, name, line, mutated + rest))
    unique = {}
    for mutant in found:
        unique.setdefault(mutant.key(), mutant)
    return list(unique.values())


def applied(text, mutant):
    lines = text.split("\n")
    start = mutant.line - 1
    assert "\n".join(lines[start:start + mutant.span]) == mutant.original, f"{mutant.path} moved under the run"
    replacement = mutant.mutated.split("\n") if mutant.mutated else []
    return "\n".join(lines[:start] + replacement + lines[start + mutant.span:])


# ---- The scratch copy ----------------------------------------------------------------------

class Output:
    """Each line on standard output and in build/mutants/report.txt."""

    def __init__(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        self.file = open(path, "w", encoding="utf-8")

    def __call__(self, text=""):
        print(text, flush=True)
        self.file.write(text + "\n")
        self.file.flush()


def step(text):
    print(f"==> [mutants, {int(time.monotonic() - STARTED)}s] {text}", file=sys.stderr, flush=True)


def fail(text):
    print(f"FAIL (mutants): {text}", file=sys.stderr, flush=True)
    sys.exit(1)


def git(*arguments, **options):
    return subprocess.run(["git", "-C", str(HERE), *arguments], check=True, capture_output=True, **options).stdout


def sync_tree(worktree):
    """Writes the tracked files into the scratch tree, only those that differ, so that its build
    stays incremental: as committed, or as they stand in the checkout with --worktree."""
    TREE.mkdir(parents=True, exist_ok=True)
    written = 0
    if worktree:
        for name in git("ls-files", "-z").decode().split("\0"):
            source = HERE / name
            if not name or not source.is_file():
                continue
            written += write_if_changed(TREE / name, source.read_bytes(), os.access(source, os.X_OK))
        return written
    wanted = []
    for entry in git("ls-tree", "-r", "-z", "HEAD").decode().split("\0"):
        if not entry:
            continue
        info, name = entry.split("\t", 1)
        mode, kind, blob = info.split()
        if kind != "blob":
            continue
        target = TREE / name
        if mode == "120000" or not target.is_file() or blob_id(target.read_bytes()) != blob:
            wanted.append((name, mode, blob))
    if wanted:
        contents = blobs([blob for _, _, blob in wanted])
        for name, mode, blob in wanted:
            target = TREE / name
            if mode == "120000":
                if target.is_symlink() and os.readlink(target) == contents[blob].decode():
                    continue
                target.parent.mkdir(parents=True, exist_ok=True)
                if target.is_symlink() or target.exists():
                    target.unlink()
                target.symlink_to(contents[blob].decode())
                written += 1
            else:
                written += write_if_changed(target, contents[blob], mode == "100755")
    return written


def blob_id(data):
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


def blobs(ids):
    out = subprocess.run(["git", "-C", str(HERE), "cat-file", "--batch"], input="\n".join(ids).encode() + b"\n",
                         check=True, capture_output=True).stdout
    contents, position = {}, 0
    for blob in ids:
        header_end = out.index(b"\n", position)
        size = int(out[position:header_end].split()[2])
        contents[blob] = out[header_end + 1:header_end + 1 + size]
        position = header_end + 1 + size + 1
    return contents


def write_if_changed(target, data, executable):
    if target.is_symlink():
        target.unlink()
    if target.is_file() and target.read_bytes() == data:
        return 0
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)
    target.chmod(0o755 if executable else 0o644)
    return 1


def run_logged(command, log, timeout, cwd=None, env=None):
    """Runs a command in a process group of its own, its output to LOG; 'passed', 'failed' or
    'timeout' (the whole group ended then, by its id)."""
    with open(log, "ab") as out:
        out.write(f"$ {' '.join(map(str, command))}\n".encode())
        out.flush()
        process = subprocess.Popen(command, cwd=cwd or TREE, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            return "passed" if process.wait(timeout=max(timeout, 1)) == 0 else "failed"
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
            return "timeout"


def configure_and_build():
    if not (NATIVE / "CMakeCache.txt").exists():
        step("Configuring the scratch copy's release build (build/mutants/tree/build/release)")
        if run_logged(["cmake", "--preset", "release", "-DBUILD_BENCHMARKS=OFF"], WORK / "configure.log", 900) != "passed":
            fail(f"could not configure the scratch build: {WORK / 'configure.log'}")
    step(f"Building {NATIVE.relative_to(HERE)}")
    for log in (WORK / "build.log", WORK / "web.log"):
        log.unlink(missing_ok=True)
    if build_native(1800) != "passed":
        fail(f"the scratch copy does not build unchanged: {WORK / 'build.log'}")


def build_native(timeout, log=WORK / "build.log"):
    return run_logged(["cmake", "--build", str(NATIVE), "--parallel", "2"], log, timeout)


def build_page(timeout, log=WORK / "web.log"):
    return run_logged(["scripts/web.sh"], log, timeout)


def is_web(path):
    return fnmatch.fnmatch(path, "web/*.js")


# ---- The tests -----------------------------------------------------------------------------

class Tests:
    def __init__(self):
        listing = subprocess.run(["ctest", "--test-dir", str(NATIVE), "--show-only=json-v1"], check=True,
                                 capture_output=True, text=True).stdout
        self.ctest = {}
        for test in json.loads(listing)["tests"]:
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            self.ctest[test["name"]] = (test.get("command", []), properties)

    @staticmethod
    def label(command):
        return f"ctest {command[1]}" if command[0] == "ctest" else f"{command[1]} {' '.join(command[3:])}"

    def run(self, command, timeout, log):
        """'passed', 'failed' or 'timeout', and the failing test's name where one is known."""
        if command[0] == "ctest":
            result = run_logged(["ctest", "--test-dir", str(NATIVE), "-R", command[1], "-j", "2", "--timeout",
                                 str(command[2]), "--no-tests=error", "--output-on-failure", "-FS", "web"], log, timeout)
            output = last_command(log)
            failed = re.findall(r"^\s*\d+ - (\S+) \(", output, re.M)
            # A pytest module run by CTest: its first failing test, by name.
            inner = re.findall(r"^(?:FAILED|ERROR) \S*?::(\S+)", output, re.M)
            name = failed[0] if failed else command[1]
            return result, (f"{name}::{inner[0]}" if failed and inner else name)
        name, arguments = command[1], list(command[3:])
        argv, properties = self.ctest[name]
        environment = dict(os.environ)
        for setting in properties.get("ENVIRONMENT", []):
            key, _, value = setting.partition("=")
            environment[key] = value
        result = run_logged(argv + arguments, log, timeout, cwd=properties.get("WORKING_DIRECTORY") or TREE,
                            env=environment)
        failed = re.findall(r"^(?:FAILED|ERROR) \S*?::(\S+)", last_command(log), re.M)
        return result, (f"{name}::{failed[0]}" if failed else self.label(command))


def last_command(log):
    return log.read_text(errors="replace").rsplit("\n$ ", 1)[-1]


def coverage(path):
    for pattern, commands in COVERAGE:
        if fnmatch.fnmatch(path, pattern):
            return commands
    return []


def load_equivalent():
    known = {}
    if EQUIVALENT.exists():
        for number, row in enumerate(EQUIVALENT.read_text(encoding="utf-8").splitlines(), 1):
            if not row.strip() or row.startswith("#"):
                continue
            fields = row.split("\t")
            if len(fields) != 6:
                fail(f"{EQUIVALENT}:{number}: six tab-separated columns wanted, {len(fields)} found")
            # Matched by the file and the change, not the line: lines move as the code around
            # them changes. Where the same change can be made on more than one line of a file,
            # the line tells them apart.
            known.setdefault((fields[0], *fields[2:5]), {})[int(fields[1])] = fields[5]
    return known


def equivalence(mutant, known, repeated):
    """Why this mutant is argued equivalent, or None: a row matches by file and change alone,
    and by its line too where the file has that change on more than one line."""
    rows = known.get(unplaced(mutant.key()), {})
    if unplaced(mutant.key()) in repeated:
        return rows.get(mutant.line)
    return next(iter(rows.values()), None)


def unplaced(key):
    """A mutant's key without its line, as equivalent.tsv is matched."""
    return (key[0], *key[2:])


# ---- The run -------------------------------------------------------------------------------

def files_in_reach(named):
    tracked = git("ls-files").decode().split()
    patterns = named or REACH
    chosen = [f for f in tracked if any(fnmatch.fnmatch(f, p) for p in REACH)
              and any(fnmatch.fnmatch(f, p) or f == os.path.normpath(p) for p in patterns)]
    if named and not chosen:
        fail(f"none of {' '.join(named)} is a tracked file in the mutation run's reach")
    return chosen


def sampled(by_file, seed):
    """Round-robin over the files, each file's mutants in an order drawn from the commit."""
    generator = random.Random(seed)
    queues = []
    for path in sorted(by_file):
        queue = list(by_file[path])
        generator.shuffle(queue)
        queues.append(queue)
    generator.shuffle(queues)
    while any(queues):
        for queue in queues:
            if queue:
                yield queue.pop(0)


def survivors_in(report):
    """The keys of the survivors a report lists, as shown() wrote them."""
    if not report.is_file():
        fail(f"{report}: no such report")
    text = report.read_text(encoding="utf-8")
    listed = text.split("survived, of", 1)[0].rsplit("survivors (", 1)[-1].splitlines()[1:]
    return {tuple(line[2:].split(" | ")) for line in listed if line.startswith("  ") and " | " in line}


def shown(mutant):
    return " | ".join(mutant.key())


def main():
    parser = argparse.ArgumentParser(prog="scripts/mutants.sh", description=__doc__.split("\n\n")[0])
    parser.add_argument("--sample", type=int, metavar="SECONDS",
                        help="mutants from every file, round-robin in an order drawn from the commit, until the "
                             "run (its set-up included) has taken this long")
    parser.add_argument("--worktree", action="store_true",
                        help="mutate the tracked files as they stand in the checkout, not as committed")
    parser.add_argument("--in-place", action="store_true",
                        help="mutate the checkout itself and use its own builds (build/release, build/web): for a "
                             "clone that is thrown away after, as CI's; each file is put back after its mutant")
    parser.add_argument("--survivors", type=Path, metavar="REPORT",
                        help="only the mutants that a report of an earlier run lists as survivors, as after "
                             "new tests")
    parser.add_argument("--no-baseline", action="store_true",
                        help="do not first run the covering tests on the unchanged copy")
    parser.add_argument("files", nargs="*", metavar="FILE")
    options = parser.parse_args()
    deadline = STARTED + options.sample if options.sample else None

    files = files_in_reach(options.files)
    # One run at a time: two would write into the same scratch copy.
    WORK.mkdir(parents=True, exist_ok=True)
    lock = open(WORK / "lock", "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        fail(f"another mutation run is using {WORK}")
    global TREE, NATIVE
    if options.in_place:
        if git("status", "--porcelain", "--untracked-files=no").strip():
            fail("--in-place plants mutants into the checkout, which has changes of its own: commit them first")
        TREE, NATIVE = HERE, BUILDS / "release"
    else:
        step(f"Copying the checkout's tracked files ({'as they stand' if options.worktree else 'as committed'}) "
             f"to {TREE.relative_to(HERE)}")
        sync_tree(options.worktree)
    configure_and_build()
    if any(is_web(f) for f in files):
        step("Building the page")
        if build_page(1800) != "passed":
            fail(f"the scratch copy's page does not build unchanged: {WORK / 'web.log'}")
    tests = Tests()
    commit = git("rev-parse", "HEAD").decode().strip()
    equivalent = load_equivalent()
    by_file = {path: mutants_of(path, (TREE / path).read_text(encoding="utf-8"), compiled_lines(path))
               for path in files}
    # The changes a file has on more than one line, which equivalent.tsv tells apart by line.
    seen = [unplaced(m.key()) for path in files for m in by_file[path]]
    repeated = {key for key in seen if seen.count(key) > 1}
    if options.survivors:
        wanted = survivors_in(options.survivors)
        by_file = {path: [m for m in mutants if m.key() in wanted] for path, mutants in by_file.items()}
    out = Output(WORK / "report.txt")
    for path in files:
        if not by_file[path] and path.endswith(".cpp"):
            out(f"{path}: no line of it is compiled by this build, so no mutant")
    out(f"mutation run at {commit[:12]}{' (working tree)' if options.worktree else ''}: "
        f"{sum(map(len, by_file.values()))} mutants in {len(files)} files"
        + (f", sampled for {options.sample} s" if options.sample else ""))

    # A test that already fails on the unchanged copy would pass for a killer of every mutant.
    usable = {}
    logs = WORK / "logs"
    # Each run's logs: the baseline's, and each mutant's build and tests, by its place in the run.
    if logs.exists():
        for old in logs.iterdir():
            old.unlink()
    logs.mkdir(exist_ok=True)
    if options.sample or options.no_baseline:
        usable = {path: coverage(path) for path in files}
        out("covering tests not run first on the unchanged copy" + (" (sample)" if options.sample else ""))
    else:
        verdicts = {}
        for path in files:
            for command in coverage(path):
                if command not in verdicts:
                    step(f"Baseline: {Tests.label(command)}")
                    verdicts[command] = tests.run(command, command[2] + 60, logs / "baseline.log")[0]
                    out(f"baseline: {Tests.label(command)} {verdicts[command]}")
                    if verdicts[command] != "passed":
                        out(f"baseline: {Tests.label(command)} {verdicts[command]} on the unchanged copy: not used")
            usable[path] = [c for c in coverage(path) if verdicts[c] == "passed"]

    order = sampled(by_file, commit) if options.sample else (m for path in files for m in by_file[path])
    results = []  # (mutant, outcome, by)
    unfinished = 0
    for mutant in order:
        if deadline and time.monotonic() >= deadline:
            break
        reason = equivalence(mutant, equivalent, repeated)
        if reason is not None:
            results.append((mutant, "equivalent", reason))
            out(f"{mutant.path}:{mutant.line} {mutant.operator} equivalent ({reason})")
            continue
        if not usable[mutant.path]:
            out(f"{mutant.path}:{mutant.line} {mutant.operator} not run: no usable test covers this file")
            unfinished += 1
            continue
        began = time.monotonic()
        log = logs / f"{len(results) + unfinished + 1:04}-{mutant.path.replace('/', '-')}-{mutant.line}.log"
        outcome, by, cut = run_mutant(mutant, usable[mutant.path], tests, deadline, log)
        seconds = time.monotonic() - began
        if cut:
            unfinished += 1
            out(f"{mutant.path}:{mutant.line} {mutant.operator} cut off by the sample's time ({seconds:.0f} s)")
            break
        results.append((mutant, outcome, by))
        out(f"{mutant.path}:{mutant.line} {mutant.operator} {outcome}" + (f" by {by}" if by else "")
            + f" ({seconds:.1f} s)")

    # The copy's builds are left as committed, not as the last mutant made them.
    step("Rebuilding the checkout unchanged" if options.in_place else "Rebuilding the scratch copy unchanged")
    build_native(900)
    if any(is_web(f) for f in files):
        build_page(900)
    summarise(out, files, results, unfinished)


def run_mutant(mutant, commands, tests, deadline, log):
    """Writes the mutant, rebuilds what its tests use, runs them until one fails, puts the file
    back. Returns (outcome, by, cut short by the sample's time)."""
    target = TREE / mutant.path
    original = target.read_text(encoding="utf-8")

    def remaining(wanted):
        return min(wanted, deadline - time.monotonic()) if deadline else wanted

    try:
        target.write_text(applied(original, mutant), encoding="utf-8")
        # The native build always: a file put back after an earlier mutant is rebuilt here too,
        # and the page's tests compare against the native library.
        for build, wanted in [(build_native, 900)] + ([(build_page, 900)] if is_web(mutant.path) else []):
            budget = remaining(wanted)
            result = build(budget, log)
            if result == "timeout" and budget < wanted:
                return None, None, True
            if result != "passed":
                return "not built", None, False
        for command in commands:
            budget = remaining(command[2] + 60)
            result, failed = tests.run(command, budget, log)
            if result == "timeout" and budget < command[2] + 60:
                return None, None, True
            if result == "failed":
                return "killed", failed, False
            if result == "timeout":
                return "killed", f"{Tests.label(command)} (timeout)", False
        return "survived", None, False
    finally:
        target.write_text(original, encoding="utf-8")


def summarise(out, files, results, unfinished):
    out()
    width = max([len(path) for path in files] + [4])
    out(f"{'file':{width}} {'killed':>6} {'equiv':>6} {'surv':>6} {'!built':>6} {'score':>6}")
    totals = {"killed": 0, "equivalent": 0, "survived": 0, "not built": 0}
    for path in files:
        counts = {kind: sum(1 for m, o, _ in results if m.path == path and o == kind) for kind in totals}
        if not any(counts.values()):
            continue
        for kind in totals:
            totals[kind] += counts[kind]
        decided = counts["killed"] + counts["survived"]
        score = f"{counts['killed'] / decided:.0%}" if decided else "-"
        out(f"{path:{width}} {counts['killed']:6} {counts['equivalent']:6} {counts['survived']:6} "
            f"{counts['not built']:6} {score:>6}")
    survivors = [m for m, o, _ in results if o == "survived"]
    out()
    out(f"survivors ({len(survivors)}), as file | line | operator | original | mutated:")
    for mutant in survivors:
        out(f"  {shown(mutant)}")
    killed, same, survived = totals["killed"], totals["equivalent"], totals["survived"]
    out()
    out(f"not built: {totals['not built']} (the compiler's, counted apart)"
        + (f"; not finished: {unfinished}" if unfinished else "")
        + f"; run time: {time.monotonic() - STARTED:.0f} s")
    out(f"mutants: {killed} killed, {same} equivalent, {survived} survived, of {killed + same + survived}")


if __name__ == "__main__":
    main()

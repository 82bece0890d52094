#!/usr/bin/env python3
"""A stopped command changes nothing: the commands of the table that change state, each stopped.

The commands come from the program's command table ("commands tex"). Each is classed by a
pattern of its words: it changes state (a setting, the theory, the invariant in force, the
store of invariants, a filter, a definition, a file) or it reads, and each reading class says
why. A command of the table in no class, or in two, fails the sweep (--check-list does only
that check).

Each command that changes state is run on a theory where it has work to do (the list LINES
below: the set-up and a line that runs it), in a process at a pseudo-terminal that is its
controlling terminal, and Ctrl-C is typed at a random moment of its run (and, with --late, about
2 s in as well). Before the command and after the stop a probe prints the state: every setting
("status parameters"), the invariant in force and the store ("browse bulk_invariant", "total
invariants", "browse invariants"), the theory ("total primaries"), and every file below the home
folder (its name and text, the home folder's path masked). Expected:

- the prompt takes the next line within two seconds of the Ctrl-C (--heard);
- a command that says it was interrupted left the state as it found it;
- one that does not say so completed: the state is that of a fresh process that ran the same
  set-up and the command without a stop (the state before, where the Ctrl-C came before the
  command began).

Each trial runs in a home folder of its own, made afresh and removed at its end.

    python3 tests/state_stop_sweep.py --tarvik build/release/tarvik              # every line
    python3 tests/state_stop_sweep.py --tarvik TARVIK --check-list               # the classes
    python3 tests/state_stop_sweep.py --tarvik TARVIK --command "compute filter" --tries 5

A developer tool, not a CTest test. Exit status 1 when a trial fails.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from error_prompt_sweep import Prompt  # noqa: E402
from stop_sweep import command_entries, command_of  # noqa: E402

CTRL_C = "\x03"
HEARD = 2.0

PROBE = ["status parameters", "browse bulk_invariant", "total invariants", "browse invariants",
         "total primaries"]

# Commands that only read, print or check (by a pattern of their words), with why they are not
# stopped here.
READS = [
    (r"(show|browse|total|get|check|display|status|commands|table|help|apropos|find|list|"
     r"unlist|print|evaluate|verify|float|time|weyl|indices|dimension|dynkin|expand|grade|"
     r"chiral|orbit|simple_fusion|fusion|pfusion|pmatrix|s|annulus|moebius|klein|identify|"
     r"supersymmetric|cancellabletachyon|benchmark|localize|compute (s_sum|gauss_sum|"
     r"galois_orbits|scale_orbits|s_analytic|permutations|massless_spectrum|"
     r"simple_current_spectrum|boundary permutations)|find basis|new column|intersect|"
     r"branescan|account heterotic)( .*)?",
     "reads, prints or checks: what it makes on first use is a cache, swept for stops by "
     "tests/stop_sweep.py and for what follows by tests/check_then_sweep.py"),
    (r"if|while|for|repeat|break|continue|return|execute|load|system|quit|finish|prompt|"
     r"background|terminal( on| off)?|extract",
     "the command language and the run: a stop in a block is the stop of the command it runs"),
]

# The lines of the commands that change state: (set-up, line). The set-up "cy" is a product of
# about 3000 fields, "cy+inv" with its collection of invariants and one selected, "het" a
# product with its heterotic spectrum, "su2" a single algebra.
SETUPS = {
    "cy": ["build cy 22266"],
    "cy+inv": ["build cy 22266", "collect simple_current_invariants", "select invariant 31"],
    "het": ["set OutputDir ~/out", "tensor", "g a 2 1", "g a 1 1", "g u 30", "g u 20",
            "compute spectrum", "set Heterotic factors 4", "compute heterotic"],
    "su2": ["algebra a 1 10", "select exceptional_invariant"],
    "none": [],
}

LINES = [
    ("cy", "build cy 33333"), ("cy", "build non_susy_cy 33333"),
    ("cy", "build brane_configuration 133313 0 0 76:4 126:4 125:4 101:4"),
    ("none", "algebra a 4 20"), ("none", "algebra e 6 12"), ("none", "algebra minimal 2 500"),
    ("none", "algebra orbifold 4000"), ("none", "algebra u 40000"),
    ("cy", "tensor"), ("het", "g a 1 12"), ("het", "h a 1 2"), ("het", "single"),
    ("cy", "current 1"),
    ("cy", "compute spectrum"),
    ("het", "compute heterotic"), ("het", "add filter 1 1 1 4"),
    ("het", "filter random 4"), ("het", "reset filter"),
    ("het", "add filter 1 1 1 4;compute filter;add filter 1 1 1 2;compute filter"),
    ("het", "pattern algebra 1 1 1 1"), ("het", "pattern reset"),
    ("het", "name rep Q 1 1 1"), ("het", "select rep 1 1 1 1"),
    ("cy", "collect simple_current_invariants"), ("cy", "generate simple_current_invariants"),
    ("cy", "scan simple_current_invariants"), ("cy", "scan hodge_numbers"),
    ("cy", "scan mipf_data"), ("cy", "collect hodge_numbers"), ("cy", "collect mipf_data"),
    ("cy", "collect extensions"), ("cy", "search galois_invariants"), ("cy", "search mipf"),
    ("cy", "select conjugation_invariant"), ("cy", "select diagonal_invariant"),
    ("su2", "select exceptional_invariant"), ("cy", "select simple_current_invariant 1"),
    ("cy+inv", "select invariant 100"), ("cy+inv", "scan invariants 1 2 3"),
    ("cy+inv", "multiply Invariant_1 Invariant_2"), ("cy+inv", "multiply close"),
    ("cy+inv", "store"), ("cy+inv", "conjugate"), ("cy+inv", "transpose"),
    ("cy+inv", "reset invariants"), ("cy+inv", "reset bulk"), ("cy", "reset tensor"),
    ("cy+inv", "reset orientifold"), ("cy+inv", "reset selection"), ("cy", "reset currents"),
    ("cy+inv", "reset tadpole"), ("cy+inv", "reset boundary_search"), ("cy", "reset errors"),
    ("cy", "create cft t22266"), ("cy", "create permutation"),
    ("cy+inv", "collect orientifolds"), ("cy+inv", "select orientifold 1"),
    ("cy+inv", "make bulk exceptional"), ("su2", "search boundaries 3"),
    ("su2", "search nimrep 3"), ("su2", "search boundaries 3;search moebius"),
    ("su2", "search boundaries 3;search crosscap"),
    ("su2", "search boundaries 3;search klein_bottle"),
    ("su2", "try boundary 1,0:1,0:2,0:2,0:2,0:2,0:2,0:2,0:2,0:2,0:1"),
    ("cy+inv", "solve tadpole"), ("cy+inv", "solve tadpole bounds"),
    ("cy+inv", "solve tadpole kernel"), ("cy+inv", "solve tadpole simple 1"),
    ("cy+inv", "solve tadpole scb"), ("cy+inv", "solve tadpole loops"),
    ("cy+inv", "search generic_sm 0 10"), ("cy+inv", "search standard_model"),
    ("cy+inv", "search crosscap"), ("cy", "search tachyons 22266"),
    ("cy+inv", "record tachyon-free ~/tf"), ("cy", "save preferences"),
    ("cy", "set outputdir ~/o2"), ("cy", "set autostore on"), ("cy", "set kleinbottle 1"),
    ("cy", "set crosscap_signs 1 1"), ("cy", "set tadpole maxconf 7"),
    ("cy", "define X 3"), ("cy", "global g"), ("cy", "free all"),
    ("cy", "file ~/f"), ("cy", "file append ~/f"),
    ("cy+inv", "fix cpmult 1 2"), ("cy+inv", "select klein 1"), ("cy+inv", "select klein nr 1"),
    ("cy+inv", "select boundary_set 0"), ("cy+inv", "select extension 1"),
    ("cy+inv", "assign extension_number 1 1"), ("cy", "start subgroup 1"),
    ("cy", "initialize simple_solution_stat"),
]

# Scans and searches that leave their files to be resumed from when stopped (docs/Files.md,
# docs/Searches.md): after the stop the command runs again to its end, and the state must then
# be that of a fresh process that ran it once.
RESUMABLE = re.compile(r"(scan|collect) (hodge_numbers|mipf_data)|search (generic_sm|"
                       r"standard_model)( .*)?")

# The words of the table that change state, by pattern, where LINES holds no line of them:
# with why no line runs them here.
UNSWEPT = [
    (r"(g|h|algebra) .*",
     "enters a building block: the kinds swept (algebra a, e, minimal, orbifold, u; g a; h a) "
     "run the loops of the others"),
    (r"set .*", "sets one value: the settings swept stand for the others (one assignment)"),
    (r"free .*|undefine|procedure|global|define",
     "the command language's definitions: one assignment each"),
    (r"search (mipf .*|klein_bottle .*|non_susy_sm|sm_solution)",
     "the loops of the search of its family that is swept"),
    (r"multiply close display|initialize|fusing .*|take up|file (on|off)|create cft|"
     r"algebra (cft|fcft)|scan (tadpoles|instanton)|assemble",
     "needs files or a set-up of its own (a model list, a record of a killed run, a created "
     "theory, the fusing build); its stops are swept by tests/stop_sweep.py"),
]


def class_of(name, swept):
    """The classes of a command of the table (lower-case words)."""
    found = []
    if name in swept:
        found.append("swept")
    for pattern, _ in READS:
        if re.fullmatch(pattern, name):
            found.append("reads")
            break
    if "swept" not in found:
        for pattern, _ in UNSWEPT:
            if re.fullmatch(pattern, name):
                found.append("unswept")
                break
    return found


def check_list(table):
    swept = {command_of(line.split(";")[-1], table) for _, line in LINES}
    problems = ['line "%s" runs no command of the table' % line for _, line in LINES
                if command_of(line.split(";")[-1], table) is None]
    for name in sorted(table):
        c = class_of(name, swept)
        if not c:
            problems.append('"%s" is in no class' % name)
        elif len(c) > 1 and c != ["swept", "reads"]:
            problems.append('"%s" is in %s' % (name, " and ".join(c)))
    return problems, swept


def files_below(home):
    out = {}
    for root, dirs, names in os.walk(home):
        dirs[:] = [d for d in dirs if d != "work"]
        for n in names:
            path = os.path.join(root, n)
            try:
                with open(path, "rb") as f:
                    text = f.read().replace(home.encode(), b"~")
            except OSError:
                continue
            # Times and the run's process numbers are no state.
            text = re.sub(rb"[0-9]+\.[0-9]+ seconds|CPU time.*", b"", text)
            # The names of a run's copies carry its process number.
            name = re.sub(r"[0-9]+@", "N@", os.path.relpath(path, home))
            out[name] = hashlib.sha1(text).hexdigest()
    return out


MASK = re.compile(r"CPU time.*|Total time.*|[0-9.]+ s\b")


def settle(p):
    """Reads what the program still says (a Ctrl-C echoed at the prompt) until it is quiet."""
    while p._more(0.3):
        pass


def probe(p, home):
    settle(p)
    text = ""
    for line in PROBE:
        p.send(line)
        text += p.read_to_prompt()
    return MASK.sub("", text.replace(home, "~")), files_below(home)


def session(tarvik, setup):
    home = tempfile.mkdtemp(prefix="tarvik_state_")
    work = os.path.join(home, "work")
    os.makedirs(work)
    p = Prompt(tarvik, home, work, keys=True)
    p.read_to_prompt()
    for line in SETUPS[setup]:
        p.send(line)
        p.read_to_prompt()
    return p, home


def run_lines(p, line):
    out = ""
    for part in line.split(";"):
        p.send(part)
        out += p.read_to_prompt()
    return out


def fresh_after(tarvik, setup, line):
    p, home = session(tarvik, setup)
    try:
        run_lines(p, line)
        return probe(p, home)
    finally:
        p.finish()
        shutil.rmtree(home, ignore_errors=True)


# A command that runs longer than this is stopped at moments up to it, and has no whole run to
# compare with: it must say it was interrupted and leave the state as it was.
LONG = 15.0


def wait_for_prompt(p, limit):
    """Seconds until the prompt comes back (the Ctrl-C echoed before it), or None."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        p._more(0.05)
        tail = p.said[-200:].replace("\r\n", "\n")
        if tail.endswith("> ") and not tail.endswith("==> "):
            return time.monotonic() - start
        question = re.search(r"\(([^()\n]*)/Help\):$", tail)
        if question and not p._more(0.3):
            p.send(question.group(1).split("/")[0])
    return None


def duration(tarvik, setup, line):
    """How long the line's last command runs; None past LONG."""
    p, home = session(tarvik, setup)
    try:
        parts = line.split(";")
        if len(parts) > 1:
            run_lines(p, ";".join(parts[:-1]))
        start = time.monotonic()
        p.send(parts[-1])
        if wait_for_prompt(p, LONG) is None:
            os.write(p.master, CTRL_C.encode())
            wait_for_prompt(p, 60)
            return None
        return time.monotonic() - start
    finally:
        p.finish()
        shutil.rmtree(home, ignore_errors=True)


# What a resumed quartet search records of its resumption and its times.
RESUME_RECORDS = re.compile(r".*\.(stat|tpi)$")


def differs(a, b, ignored=None):
    """The first lines or files that differ between two probes, or "" (files whose names match
    ignored left out)."""
    if ignored:
        a = (a[0], {n: h for n, h in a[1].items() if not ignored.match(n)})
        b = (b[0], {n: h for n, h in b[1].items() if not ignored.match(n)})
    if a[0] != b[0]:
        x, y = a[0].splitlines(), b[0].splitlines()
        for i in range(max(len(x), len(y))):
            if i >= len(x) or i >= len(y) or x[i] != y[i]:
                return "printed: %r / %r" % (x[i] if i < len(x) else None,
                                             y[i] if i < len(y) else None)
    if a[1] != b[1]:
        names = sorted(set(a[1]) ^ set(b[1])) or sorted(
            n for n in a[1] if a[1][n] != b[1].get(n))
        return "files: " + ", ".join(names[:4])
    return ""


def trial(tarvik, setup, line, at, after):
    """One stop at `at` seconds into the line's last command; a failure text or ""."""
    p, home = session(tarvik, setup)
    try:
        parts = line.split(";")
        if len(parts) > 1:
            run_lines(p, ";".join(parts[:-1]))
        before = probe(p, home)
        p.send(parts[-1])
        time.sleep(at)
        start_len = len(p.said)
        os.write(p.master, CTRL_C.encode())
        sent = time.monotonic()
        heard = wait_for_prompt(p, 60)
        if heard is None:
            return "no prompt within 60 s of the stop"
        heard = time.monotonic() - sent
        out = p.said[start_len:]
        state = probe(p, home)
        said = "interrupted" in out or "stopped" in out.lower()
        fault = []
        if heard > HEARD:
            fault.append("heard after %.1f s" % heard)
        if RESUMABLE.fullmatch(parts[-1]):
            if after is None:
                return "; ".join(fault), said, heard
            p.send(parts[-1])
            p.read_to_prompt()
            d = differs(after, probe(p, home), RESUME_RECORDS)
            if d:
                fault.append("run again after the stop, not as a fresh run: " + d)
        elif said:
            d = differs(before, state)
            if d:
                fault.append("said interrupted, yet changed: " + d)
        elif after is None:
            if differs(before, state):
                fault.append("a long command not said interrupted changed: " +
                             differs(before, state))
        elif differs(after, state) and differs(before, state):
            fault.append("not said interrupted, state neither before nor after: " +
                         differs(after, state))
        return "; ".join(fault), said, heard
    finally:
        p.finish()
        shutil.rmtree(home, ignore_errors=True)


def sweep_line(tarvik, setup, line, tries, late, seed):
    rnd = random.Random(seed)
    length = duration(tarvik, setup, line)
    after = fresh_after(tarvik, setup, line) if length is not None else None
    span = LONG if length is None else max(length, 0.05)
    moments = [rnd.uniform(0, span) for _ in range(tries)]
    if late and span > 2.5:
        moments.append(2.0)
    results = []
    for at in moments:
        r = trial(tarvik, setup, line, at, after)
        if isinstance(r, str):
            results.append((at, r, False, None))
        else:
            results.append((at, r[0], r[1], r[2]))
    return line, setup, length, results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tarvik", required=True)
    ap.add_argument("--check-list", action="store_true")
    ap.add_argument("--command", action="append", default=[])
    ap.add_argument("--tries", type=int, default=2)
    ap.add_argument("--late", action="store_true")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    tarvik = os.path.abspath(a.tarvik)
    table = [n for n, _ in command_entries(tarvik)]
    problems, swept = check_list(table)
    for pr in problems:
        print("list:", pr)
    if a.check_list:
        print("%d commands; %d swept; %d problems" % (len(table), len(swept), len(problems)))
        return 1 if problems else 0
    lines = [(s, l) for s, l in LINES
             if not a.command or any(c in l for c in a.command)]
    failed = 0
    stops = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = {pool.submit(sweep_line, tarvik, s, l, a.tries, a.late, a.seed + i): l
                   for i, (s, l) in enumerate(lines)}
        for f in concurrent.futures.as_completed(futures):
            try:
                line, setup, length, results = f.result()
            except Exception as e:  # a trial that hung or ended is a failure of its own
                print("FAIL %s (%s)" % (futures[f], e), flush=True)
                failed += 1
                continue
            for at, fault, said, heard in results:
                stops += 1
                heard_text = "-" if heard is None else "%.2f" % heard
                print("%-4s %-45s %-7s run %5s s, stop at %5.2f s, %s, heard %s s%s" % (
                    "FAIL" if fault else "ok", line[:45], setup,
                    "long" if length is None else "%.2f" % length, at,
                    "interrupted" if said else "completed", heard_text,
                    (": " + fault) if fault else ""), flush=True)
                failed += 1 if fault else 0
    print("%d lines, %d stops, %d faults" % (len(lines), stops, failed))
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())

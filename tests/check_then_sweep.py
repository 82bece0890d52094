#!/usr/bin/env python3
"""A check leaves what it checked as it found it.

Every command of the program's table that checks, browses, lists or totals (its words start with
"check", "browse", "total", "get" or "verify", and the read-only listings named below) is run on
small theories, once with arguments that work and once with each kind of error it can raise
(no argument, labels out of range, negative numbers, words where numbers belong, entries that
cannot be read, an entry after a refused one, multiplicities that do not solve the tadpole
conditions).
After each, a fixed set of "later" commands of the same theory is run (the tadpole solver and its
equations, the orientifolds and boundaries, matrices and spectra), and what they print must be
what a fresh process prints that ran the same set-up and the same later commands without the
check. A command of the table that is in neither the swept list nor the exempted one, with its
reason, fails the sweep; --check-list does only that check.

Each question a check asks is answered each way: with its first answer (as a run without
questions answers it), and in routes of their own with "Ignore", "Stop", Ctrl-C and Ctrl-D. The
questions of the later commands are answered with their first answer in both processes.

The program runs at a pseudo-terminal that is its controlling terminal, so that Ctrl-C typed
there reaches it as SIGINT and Ctrl-D ends a read. To keep the sweep short the checks of a theory
follow each other in one process, each followed by the later commands, whose output must equal
the fresh process's second run of them (a notice given once per process, or once after a
setting changed, may be there or not); after a difference the process starts again from the
set-up, so that each difference is that of one check. --fresh-each runs every check in a process
of its own instead, straight after the set-up.

    python3 tests/check_then_sweep.py --tarvik build/release/tarvik            # every theory
    python3 tests/check_then_sweep.py --tarvik TARVIK --check-list             # the lists only
    python3 tests/check_then_sweep.py --tarvik TARVIK --theory su2 --command "check cp"
    python3 tests/check_then_sweep.py --tarvik TARVIK --quick                  # CTest's subset
    python3 tests/check_then_sweep.py --tarvik TARVIK --pairs --quick          # CTest's order part
    python3 tests/check_then_sweep.py --tarvik TARVIK --full [--strict]        # everything

--pairs runs the order sweep (tests/order_sweep.py): each command that sets, fixes, selects,
collects, scans or resets, or takes an invariant, and each setting, beside each other one in both
orders. Its known faults (KNOWN_FAULTS there) are reported and fail it only with --strict.

Each process has a home and working folder of its own, removed at its end. Exit status 1 when a
later command differs, a process ends or hangs, or a command of the table is in no list.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from error_prompt_sweep import Prompt, shown  # noqa: E402
from stop_sweep import command_entries  # noqa: E402
import order_sweep  # noqa: E402

WAIT = 300
PROMPT_AT_END = re.compile(r"(^|\n)> $")
QUESTION_AT_END = re.compile(r"\(([^()\n]*)/Help\):$")
KEYWORD_AT_END = re.compile(r"Enter Keyword \(empty line to leave\) > $")
FILE_NAME_AT_END = re.compile(r"Enter file name :$")
CTRL_C, CTRL_D = "\x03", "\x04"

# The answers a check's question is answered with, each a route: typed text or a key. The first
# answer of the question is the default route; "Quit" ends the run, "Help" asks again, and
# "Auto" and "Scroll" answer or silence every later question of the session, as they say.
ROUTES = {"Ignore": "Ignore\n", "Stop": "Stop\n", "Ctrl-C": CTRL_C, "Ctrl-D": CTRL_D}

# ---- Which commands are swept ----

# The words a swept command starts with, and the read-only listings beside them: each prints what
# the theory holds (a matrix, an amplitude, a field's data, a spectrum) and is meant to change
# nothing a later command prints.
SWEPT_PREFIXES = ("check", "browse", "total", "get", "verify")
READ_ONLY = {
    "display", "display entry", "display massless", "display simple", "s", "fusion", "pmatrix",
    "annulus", "klein", "moebius", "pfusion", "orbit", "simple_fusion", "identify",
    "identify orientifold", "chiral", "supersymmetric", "cancellabletachyon", "indices",
    "intersect", "localize boundary", "localize crosscap", "dimension", "dynkin", "weyl group",
    "weyl multiply", "weyl orbit", "weyl order", "weyl parity orbits", "weyl reflection",
}

# Commands of the table that are not swept, by a pattern of their words, with why.
EXEMPT = [
    (r"(set|show|table) .*|status.*|commands.*|help|apropos|find|list|unlist|new column|list cy|"
     r"save preferences",
     "a setting, the run's own listings (commands, tables, settings, memory, help) or a choice "
     "of output: meant to set, or of no theory"),
    (r"define|undefine|evaluate|execute|float|global|print|procedure|return|break|continue|"
     r"extract|free .*|if|for|while|repeat|load|system|background|terminal.*|time|quit|prompt|"
     r"finish|file.*|take up",
     "the command language, the terminal and the run's files: a line or file run as typed, each "
     "command of it swept as itself (\"verify\" runs the swept checks)"),
    (r"(algebra|g|h) .*|tensor|single|current|build .*|create .*|reset .*|initialize.*|"
     r"start subgroup|make bulk exceptional|grade|expand|store|conjugate|transpose|multiply.*",
     "enters, builds or empties a theory, a product or a store: meant to change what later "
     "commands compute on"),
    (r"select .*|fix cpmult|assign extension_number|name rep|add filter|filter random|"
     r"pattern .*|try boundary|assemble|record tachyon-free|account heterotic",
     "a choice later commands compute with (an invariant, an orientifold, a Klein bottle, fixed "
     "multiplicities, a filter, a pattern, boundaries tried or put together), or a record "
     "written: meant to change state"),
    (r"solve .*|search .*|scan .*|collect .*|generate .*|compute .*|branescan|benchmark fusion|"
     r"find basis|fusing .*",
     "solves, searches, scans, collects or computes, and keeps what it found for later "
     "commands: meant to change state"),
]

# Swept commands that are run on no theory here, with why.
NOT_RUN = {
    "browse standard_model":
        "rebuilds one model of a model database (\"Models.list\" in ModelDir) as \"build cy\" "
        "does, which changes the theory; the sweep has no database",
}


def swept(name):
    return name.split()[0] in SWEPT_PREFIXES or name in READ_ONLY


def exempt_reason(name):
    return next((reason for pattern, reason in EXEMPT if re.fullmatch(pattern, name)), None)


def command_table(tarvik):
    """Each command of the program with the kinds of its parameters: [(words, [kind])]; the
    table writes a parameter as "[kind name]" (required) or "(kind name)" (optional)."""
    return [(name, [(m.group(1).split() or [""])[0].lower()
                    for m in re.finditer(r"[\[(]([^\])]*)[\])]", arguments)])
            for name, arguments in command_entries(tarvik)]


def check_list(table, setting_names):
    """What is wrong with the lists for the commands of the table: a command in neither list or
    in both, a command named by the lists that the table does not hold."""
    names = {name for name, _ in table}
    problems = []
    for name in sorted(names):
        reason = exempt_reason(name)
        if swept(name) and reason:
            problems.append('"%s" is swept and exempted (%s)' % (name, reason))
        elif not swept(name) and not reason:
            problems.append('"%s" is in neither list: sweep it (a check, browse, total, get or a '
                            'read-only listing) or exempt it with the reason' % name)
    for name in sorted((READ_ONLY | set(NOT_RUN) | set(OVERRIDES)) - names):
        problems.append('"%s" is named by the sweep but is no command of the table' % name)
    return problems + order_sweep.check_movers(table, setting_names)


# ---- The theories ----

# A theory: its set-up, the later commands that solve, search or print from it ("quick": those
# of the subset CTest runs), the values its labels take for the cases of the swept commands,
# multiplicities per boundary label that solve its tadpole conditions and some that do not, and
# the case lines that run for minutes on it, with why.
THEORIES = {
    # The bosonic string on su(2) at level 1 with Klein bottle current 1: one unitary pair of
    # branes carrying 4096.
    "su2": {
        "setup": ["set Super off", "algebra a 1 1", "set kleinbottle 1",
                  "set Tadpole show_solution on"],
        "later": ["solve tadpole", "browse tadpole equations", "browse CP",
                  "browse tadpole bounds", "browse tadpole kernel", "browse current orientifold",
                  "browse Orientifolds", "total boundaries", "s 0 1", "fusion 1 1 0",
                  "annulus 0 0 0", "klein 0", "moebius 0 0", "display",
                  "browse brane-spectrum 0:4096", "solve tadpole simple 1", "status parameters"],
        "quick": ["solve tadpole", "browse tadpole equations", "browse tadpole bounds",
                  "status parameters"],
        "labels": {"field": "1", "bound": "0", "ishibashi": "1", "current": "1"},
        "solution": "0:4096", "wrong": ["0:3", "0:4096 1:2"],
    },
    # A product of two su(2) at level 2 in the bosonic string: two stacks on orientifold 0.
    "product": {
        "setup": ["set Super off", "tensor", "reset tensor", "g a 1 2", "g a 1 2",
                  "compute spectrum", "set Tadpole show_solution on"],
        "later": ["solve tadpole", "browse tadpole equations", "browse CP",
                  "browse current orientifold", "browse Orientifolds", "total boundaries",
                  "s 1 2", "fusion 1 2", "pmatrix 1 2", "annulus 0 0 4", "display",
                  "browse brane-spectrum 0:2048 4:2048", "solve tadpole simple 2",
                  "status parameters"],
        "labels": {"field": "2", "bound": "4", "ishibashi": "2", "current": "1",
                   "fprim": "1"},
        "solution": "0:2048 4:2048", "wrong": ["0:3", "0:2048"],
    },
    # The Gepner model of the quintic with the first simple-current invariant of the
    # collection, read as a superstring: 4000 fields, 800 boundaries, one orientifold.
    "cy": {
        "setup": ["build cy 33333", "collect simple_current_invariants", "select invariant 1",
                  "set Tadpole show_solution on"],
        "later": ["solve tadpole", "browse tadpole equations 0", "browse current orientifold",
                  "total boundaries", "total orientifolds", "s 0 1", "fusion 1 2 3",
                  "annulus 0 0 1", "browse type-ii", "browse heterotic", "supersymmetric",
                  "Intersect 0 775", "browse brane-spectrum 775:4", "status parameters"],
        "labels": {"field": "2", "bound": "775", "ishibashi": "3", "current": "1",
                   "fprim": "1"},
        "solution": "775:4", "wrong": ["775:2", "0:3"],
        "long": dict([(c, "lists every field, or every field and boundary pair, of 4000 "
                          "fields and 800 boundaries: millions of lines")
                      for c in ["annulus", "fusion", "get nimrep", "get reflection", "moebius",
                                "pfusion", "pmatrix", "s"]] +
                     [(c, "sums over every field and boundary: minutes")
                      for c in ["check hopf", "check oriented_annulus",
                                "check trace_formula"]]),
    },
}

# The kinds of parameters that name a label of the theory.
LABEL_KINDS = {"field", "bound", "ishibashi", "current", "fprim", "fcur"}
# A value for each other kind of parameter.
PLAIN_VALUES = {"int": "1", "pos_int": "1", "non_neg_int": "0", "dim": "4", "simple_root": "1",
                "col": "1", "col_1": "1", "col_n": "1", "lbl_1": "1", "lbl_2r": "1",
                "factor": "0", "l_susy": "1", "r_susy": "1", "m1": "0", "m2": "0"}

# Commands whose cases are given here instead of read off their parameters: the entries of the
# tadpole commands ("SOLUTION" and "WRONG" stand for the theory's), names, and command lines.
OVERRIDES = {
    "check cp": ["SOLUTION", "WRONG", "WRONG 99999:1", "x", "99999:1", "0:-1", "", "SOLUTION x",
                 "SOLUTION 1:1"],
    "check cp_instanton": ["0 SOLUTION", "0 WRONG", "99999 SOLUTION", "0 x", "0 99999:1",
                           "-1 SOLUTION", "x", ""],
    "check tadpole solution": ["0:1", "0:4096", "0:2048 1:2048", "99999:1", "x", "0:1 x", ""],
    "check tadpole parameters": ["0:1", "99999:1", "x", ""],
    "browse brane-spectrum": ["SOLUTION", "WRONG", "x", "99999:1", "0:-1", ""],
    "browse tadpole equations": ["", "0", "99999", "x", "-1"],
    "browse bulk_invariant": ["", "Invariant_1", "nosuch"],
    "browse mipf": ["", "Invariant_1", "nosuch"],
    "check invariant": ["Invariant_1", "nosuch", ""],
    "check compare_algebras": ["a1 a1", "a1", "x y", ""],
    "check branching": ["1 2 1 1", "99 99 99 99", "x", ""],
    "check algebra": ["1 1", "x", ""],
    "browse susy": ["4 1 1 0 0 1", "4", "x", ""],
    "dynkin": ["1", "1 2", "x", ""],
    "verify": ["{check CP SOLUTION}", "{check CP WRONG}", "{check CP x}",
               "{check tadpole solution 0:1}", "{browse tadpole bounds}", "{s 0 1}",
               "{nosuch command}", ""],
}


def label_values(theory, kind):
    return theory["labels"].get(kind, "1")


def generic_cases(params, theory):
    """The argument lines of a command read off its parameters: none, all with values that
    work, each label out of range in turn, and the first negative or a word."""
    if not params:
        return [""]
    values = [label_values(theory, kind) if kind in LABEL_KINDS else PLAIN_VALUES.get(kind, "1")
              for kind in params]
    cases = ["", " ".join(values)]
    for n, kind in enumerate(params):
        if kind in LABEL_KINDS:
            cases.append(" ".join(values[:n] + ["99999"] + values[n + 1:]))
    cases += [" ".join(["-1"] + values[1:]), " ".join(["x"] + values[1:])]
    # Lines that coincide (one parameter: the first is the label) run once.
    return list(dict.fromkeys(cases))


def cases_of(name, params, theory):
    if name in OVERRIDES:
        lines = []
        for case in OVERRIDES[name]:
            for wrong in (theory["wrong"] if "WRONG" in case else [None]):
                line = case.replace("SOLUTION", theory["solution"])
                if wrong is not None:
                    line = line.replace("WRONG", wrong)
                lines.append(line)
        return list(dict.fromkeys(lines))
    return generic_cases(params, theory)


def case_line(name, args):
    return (name + " " + args).strip()


# ---- Running the program ----

# Lines that differ from run to run, or that a process prints once whichever command needs them
# first (a check may have printed them), and the echo of each typed line.
TIMES = re.compile(r"-?\d+(\.\d+)?\s*(sec\b|seconds\b)|CPU time used.*")
ONCE = re.compile(r"will not be repeated|^Implicit E_8 factor assumed|"
                  r"^Allocated \d+ x \d+ integers for |^All previous modular data|"
                  r"^WARNING: MIPF selection numbers")


class Failed(Exception):
    pass


class Session:
    """The program at the prompt of a pseudo-terminal, with the theory's set-up typed."""

    def __init__(self, tarvik, theory, limit=WAIT):
        self.limit = limit
        self.root = tempfile.mkdtemp(prefix="check_sweep_")
        self.home = os.path.join(self.root, "home")
        work = os.path.join(self.root, "work")
        os.mkdir(self.home)
        os.mkdir(work)
        self.prompt = Prompt(tarvik, self.home, work, keys=True)
        self.wait_prompt(0, None)
        for line in theory["setup"]:
            self.type(line)

    def wait_prompt(self, start, answer):
        """What the program said from start to the next prompt; a question is answered with
        answer (the first time; its first answer after), a keyword asked for with an empty
        line. Returns the text and the questions asked."""
        deadline = time.monotonic() + self.limit
        asked = []
        p = self.prompt
        while True:
            tail = p.said[-300:].replace("\r\n", "\n")
            if PROMPT_AT_END.search(tail) and len(p.said) > start:
                return p.said[start:], asked
            question = QUESTION_AT_END.search(tail)
            if question and not p._more(0.2):
                asked.append(question.group(1))
                if answer is not None:
                    os.write(p.master, answer.encode())
                    answer = None
                else:
                    p.send(question.group(1).split("/")[0])
                continue
            if (KEYWORD_AT_END.search(tail) or FILE_NAME_AT_END.search(tail)) and \
                    not p._more(0.2):
                p.send("" if KEYWORD_AT_END.search(tail) else "quit")
                continue
            if time.monotonic() > deadline:
                raise Failed("no prompt within %d s after: %s" % (self.limit, " / ".join(
                    l for l in shown(p.said[start:])[-5:] if l.strip())))
            if not p._more(0.5) and p.proc.poll() is not None:
                raise Failed("the program ended (exit code %d) after: %s" % (
                    p.proc.returncode, " / ".join(l for l in shown(p.said[start:])[-5:]
                                                  if l.strip())))

    def type(self, line, answer=None):
        start = len(self.prompt.said)
        self.prompt.send(line)
        return self.wait_prompt(start, answer)

    def run(self, lines):
        return [compared(self.type(line)[0]) for line in lines]

    def close(self):
        try:
            self.prompt.finish()
        finally:
            shutil.rmtree(self.root, ignore_errors=True)


def compared(text):
    """The lines of an output that are compared: no echo of the typed line or prompt, no time,
    no empty line."""
    lines = []
    for line in shown(text)[1:]:
        line = TIMES.sub("#", line).rstrip()
        if line.strip() and line.strip() != ">":
            lines.append(line)
    return lines


def without(lines, once):
    return [l for l in lines if l not in once and not ONCE.search(l)]


def differences(later, got, fresh):
    """The later commands whose output differs from the fresh process's: its second run of them,
    or its first, or either without the notices the first gave alone."""
    first, second = fresh
    found = []
    for n, line in enumerate(later):
        once = set(first[n]) - set(second[n])
        if got[n] in (first[n], second[n]) or without(got[n], once) == without(second[n], once):
            continue
        a, b = got[n], second[n]
        k = 0
        while k < len(a) and k < len(b) and a[k] == b[k]:
            k += 1
        found.append('"%s": line %d: now %s; fresh %s' % (
            line, k + 1, " / ".join(x.strip()[:90] for x in a[k:k + 3]) or "(nothing)",
            " / ".join(x.strip()[:90] for x in b[k:k + 3]) or "(nothing)"))
    return found


class Sweep:
    def __init__(self, args):
        self.args = args
        self.failures = []
        self.runs = 0

    def fresh(self, theory, later):
        session = Session(self.args.tarvik, theory, self.args.limit)
        try:
            return session.run(later), session.run(later)
        finally:
            session.close()

    def run_theory(self, name, theory, later, cases, fresh_each=False):
        """Each case, (command line, route), followed by the later commands; route None
        answers questions with their first answer. Returns the cases that asked a question on
        the default route, with the answers it offered. With fresh_each each case runs in a
        process of its own."""
        try:
            fresh = self.fresh(theory, later)
        except Failed as e:
            self.fail("%s: the set-up and the later commands" % name, [str(e)])
            return []
        asking = []
        session = None
        try:
            for line, route in cases:
                if session is None:
                    session = Session(self.args.tarvik, theory, self.args.limit)
                self.runs += 1
                what = "%s: %s%s" % (name, line, " [%s]" % route if route else "")
                began = time.monotonic()
                try:
                    _, asked = session.type(line, ROUTES.get(route))
                    if asked and route is None:
                        asking.append((line, asked[0]))
                    if route and not asked:
                        raise Failed("asked no question to answer with %s" % route)
                    got = session.run(later)
                except Failed as e:
                    self.fail(what, [str(e)])
                    session.close()
                    session = None
                    continue
                found = differences(later, got, fresh)
                if self.args.verbose and not found:
                    print("ok    %s (%.1f s)" % (what, time.monotonic() - began), flush=True)
                if found:
                    self.fail(what, found)
                if found or fresh_each or self.args.fresh_each:
                    session.close()
                    session = None
        finally:
            if session:
                session.close()
        return asking

    def fail(self, what, found):
        self.failures.append((what, found))
        print("FAIL  %s" % what, flush=True)
        for f in found:
            print("        " + f, flush=True)


# ---- The quick subset CTest runs ----

# The tadpole commands on su(2) at level 1, with every route of their questions, and a few other
# reads; each is a command whose check fixes, selects or computes on the way.
QUICK = {
    "su2": ["check cp", "check cp_instanton", "check tadpole solution",
            "check tadpole parameters", "browse brane-spectrum", "browse tadpole bounds",
            "browse tadpole kernel", "browse tadpole equations", "browse cp", "verify",
            "check klein", "get crosscap", "browse current orientifold"],
}


def routes_of(answers):
    """The routes of a question whose answers are "A/B/...": each answer of ROUTES it offers,
    and the keys, which every question takes."""
    offered = answers.split("/")
    return [r for r, keys in ROUTES.items() if keys in (CTRL_C, CTRL_D) or r in offered]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", default="build/release/tarvik")
    parser.add_argument("--theory", action="append", help="only these theories (repeatable)")
    parser.add_argument("--command", action="append",
                        help="only these commands of the table (repeatable)")
    parser.add_argument("--quick", action="store_true",
                        help="the subset CTest runs: the tadpole commands on su(2), all routes")
    parser.add_argument("--no-routes", action="store_true",
                        help="answer every question with its first answer only")
    parser.add_argument("--fresh-each", action="store_true",
                        help="each check in a process of its own, straight after the set-up")
    parser.add_argument("--check-list", action="store_true",
                        help="only check that every command of the table is swept or exempted")
    parser.add_argument("--limit", type=float, default=WAIT,
                        help="seconds to wait for the prompt after a line")
    parser.add_argument("--verbose", action="store_true", help="name every case as it runs")
    parser.add_argument("--pairs", action="store_true",
                        help="only the order sweep (with --quick: its theories of CTest)")
    parser.add_argument("--full", action="store_true",
                        help="the checks on every theory and the order sweep on every theory")
    parser.add_argument("--strict", action="store_true",
                        help="the order sweep's known faults fail it too")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="processes of the order sweep run at once")
    args = parser.parse_args()
    args.tarvik = os.path.abspath(args.tarvik)
    if not os.access(args.tarvik, os.X_OK):
        sys.exit("no program at " + args.tarvik)
    # Two runs of the program, side by side: each costs a second under the sanitizers.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        listed = pool.submit(order_sweep.settings, args.tarvik)
        table = command_table(args.tarvik)
        setting_names = {name.lower() for name, _, _ in listed.result()}
    problems = check_list(table, setting_names) if table and setting_names else \
        ["the program listed no commands or no settings"]
    for problem in problems:
        print("LIST  " + problem)
    if args.check_list:
        count = sum(1 for name, _ in table if swept(name))
        print("%d commands: %d swept, %d exempted; %d not listed" % (
            len(table), count, len(table) - count, len(problems)))
        return 1 if problems else 0
    failed = 1 if problems else 0
    if args.pairs or args.full:
        failed |= order_sweep.main(args, table)
        if args.pairs:
            return failed
    sweep = Sweep(args)
    skipped = 0
    for name in [t for t in args.theory or (list(QUICK) if args.quick else list(THEORIES))
                 if t in THEORIES]:
        theory = THEORIES[name]
        later = theory["quick"] if args.quick else theory["later"]
        lines = [case_line(c, a) for c, p in table
                 if swept(c) and c not in NOT_RUN and (not args.command or c in args.command) and
                 (not args.quick or c in QUICK.get(name, [])) for a in cases_of(c, p, theory)]
        long = theory.get("long", {})
        skipped += sum(1 for line in lines if line in long)
        cases = [(line, None) for line in lines if line not in long]
        asking = sweep.run_theory(name, theory, later, cases)
        if asking and not args.no_routes:
            # "Ignore" switches the message off for the rest of the process, and with it the
            # question: each route in a process of its own.
            sweep.run_theory(name, theory, later, [(line, r) for line, answers in asking
                                                   for r in routes_of(answers)], True)
    print("%d checks run (%d too long to run skipped), %d differ" % (
        sweep.runs, skipped, len(sweep.failures)))
    return 1 if sweep.failures or failed else 0


if __name__ == "__main__":
    sys.exit(main())

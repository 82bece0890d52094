#!/usr/bin/env python3
"""Ctrl-C sweep: is every stop heard?

Each long command of the README and docs/, and the long commands on the largest products, is
stopped one second after it starts, as a user at the prompt would with Ctrl-C. A stop is heard
when the prompt takes the next line within two seconds, a listing goes on for at most the line in
hand, nothing the command prints after the stop is a count or a verdict (a stopped command says
only that it was interrupted), and the command after it (a short probe of the theory) prints what
it printed before the stop.

Just before the stop the program is paused and its output read to the end, so that what the
terminal still held of it is not taken for lines written after the stop.

Lines go to the program through a pipe (a line after a Ctrl-C runs), its output comes back
through a pseudo-terminal, so that it is written line by line and progress lines show. The
program is started with SIGINT at its default: a job started in the background of a script
inherits it ignored.

A developer tool, not a CTest test: it takes an hour or more (an unheard stop runs its command
to the end) and gigabytes on the large products. Run it from the source folder with the release
build:

    cmake --workflow --preset release
    python3 tests/stop_sweep.py                    # every group, a table on standard output
    python3 tests/stop_sweep.py --list             # the groups and their commands
    python3 tests/stop_sweep.py --group cy111111111 --command "check modular" --at 1 --at 7

Each group runs in one process with a home folder of its own, made afresh and removed at the end.
"""

import argparse
import os
import pty
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PRODUCT_COMMANDS = [
    "display", "s", "fusion", "pmatrix", "check modular", "check unitarity", "check fusion",
    "indices", "total boundaries", "total orientifolds", "browse Orientifolds",
    "collect simple_current_invariants", "supersymmetric", "Intersect 0 1", "branescan",
    "check tachyon", "compute heterotic",
]

DOCS_SEARCH_PREP = [
    "set SM_search Nfamily 3", "set SM_search new_search on", "set SM_search pati-salam on",
    "collect simple_current_invariants", "select invariant 31",
]


def product_group(name, product, extra=(), before=()):
    return {
        "name": name,
        "setup": list(before) + ["build " + product],
        "probe": ["s 0 1", "fusion 1 2"],
        "commands": [(c, []) for c in PRODUCT_COMMANDS] + list(extra),
    }


GROUPS = [
    {"name": "su2", "setup": ["algebra a 1 3"], "probe": ["s 1 2"],
     "commands": [(c, []) for c in ["display", "s", "fusion 2", "check unitarity"]]},
    {"name": "tadpoles", "setup": ["set Super off", "algebra e 6 1", "set Tadpole completeness 1"],
     "probe": ["s 1 2"], "commands": [("solve tadpole", [])]},
    {"name": "a1_10", "setup": ["algebra a 1 10", "select exceptional_invariant"],
     "probe": ["s 1 2"],
     "commands": [(c, []) for c in ["search boundaries 3", "annulus 0", "search NIMrep 3",
                                    "search Moebius", "search crosscap", "search Klein_bottle"]]},
    # After a stopped build the probe starts from single-algebra mode, whatever the build left.
    {"name": "builds", "setup": ["algebra a 1 3"], "probe": ["single", "algebra a 1 3", "s 1 2"],
     "expect": "S(1,2) =      0.60150096",
     "commands": [(c, []) for c in ["build cy 33333", "build cy 222222", "build cy 22266",
                                    "build cy 1544481", "build cy 111111111",
                                    "build non_susy_cy 33333"]]},
    product_group("cy33333", "cy 33333", [("Intersect 0 133", ["supersymmetric"])]),
    product_group("cy222222", "cy 222222", [("Intersect 0 21", [])]),
    product_group("cy22266", "cy 22266", [
        ("search standard_model", DOCS_SEARCH_PREP),
        ("search generic_sm", DOCS_SEARCH_PREP),
        ("check CP 10:4 15:4 18:2 20:2 196:2 210:2 242:2",
         ["select invariant 31", "select orientifold 0", "set Tadpole show_solution on"]),
    ]),
    # Its S rows pass "S_matrix maxdisk": allowed beforehand, the question would take the sweep's
    # lines as answers.
    product_group("cy1544481", "cy 1544481", before=["set S_matrix maxdisk 3000"]),
    product_group("cy111111111", "cy 111111111"),
    # "build non_susy_cy" only enters the product: its spectrum is the long part.
    {"name": "non_susy33333", "setup": ["build non_susy_cy 33333"], "probe": ["total primaries"],
     "commands": [("compute spectrum", [])]},
    {"name": "non_susy33333_spectrum", "setup": ["build non_susy_cy 33333", "compute spectrum"],
     "probe": ["s 0 1"],
     "commands": [(c, []) for c in ["collect simple_current_invariants", "check modular",
                                    "total orientifolds"]]},
]

# The listings without arguments: one that runs on after a stop prints for hours, so the sweep
# waits for it only --listing-limit seconds.
LISTINGS = {"display", "s", "fusion", "pmatrix"}

DISPLAY_LINES = re.compile(r"Total time|started$|Progress: |Expected total time|"
                           r"will not be repeated|primaries is|Too many primaries|slower execution|"
                           r"^Allocating \d+ Mb for |^Creating directory ")

# Lines a stop itself prints: they are no part of a listing that ran on.
STOP_LINES = re.compile(r"(interrupted|stopped|aborted|[Ii]nterrupt|[Rr]esume)|^\s*$|^> ")

# What makes a line printed after the stop a result: a number or a verdict.
RESULT = re.compile(r"[0-9]|\b(OK|TRUE|FALSE|[Tt]otal|[Ff]ailed|[Ss]ucce|[Ff]ound|[Nn]one|[Nn]o )")


def shape(line):
    """A line with its numbers masked: lines of one listing share it."""
    return re.sub(r"-?[0-9]+(\.[0-9]+)?", "#", line.strip())


class Session:
    """One program fed through a pipe, its output read back through a pseudo-terminal."""

    def __init__(self, tarvik, memory_gb):
        self.home = tempfile.mkdtemp(prefix="tarvik_sweep_")
        master, slave = pty.openpty()
        limit = memory_gb << 30

        def child_setup():
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        env = dict(os.environ, HOME=self.home, COLUMNS="200")
        self.proc = subprocess.Popen([tarvik], stdin=subprocess.PIPE, stdout=slave, stderr=slave,
                                     env=env, preexec_fn=child_setup, close_fds=True)
        os.close(slave)
        self.master = master
        self.chunks = []  # (time, text)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.markers = 0

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 1 << 16)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.chunks.append((time.monotonic(), data.decode("utf-8", "replace")))

    def mark(self):
        """Forgets the output so far (a listing may run to gigabytes); later output counts from 0."""
        with self.lock:
            self.chunks = []
        return 0

    def text_since(self, index, until=None):
        with self.lock:
            return "".join(t for when, t in self.chunks[index:] if until is None or when <= until)

    def send(self, lines):
        try:
            self.proc.stdin.write(("\n".join(lines) + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def drain(self, quiet=0.3, limit=5.0):
        """Waits until no output came for quiet seconds (at most limit)."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            with self.lock:
                last = self.chunks[-1][0] if self.chunks else 0.0
            if time.monotonic() - last >= quiet:
                return
            time.sleep(0.05)

    def new_marker(self):
        self.markers += 1
        return "SWEEPMARK%d" % self.markers

    def scan(self, index, deadline, found, since=None):
        """Reads the output after index (and after time since) as it comes, keeping only its
        last few kilobytes; found(tail, quiet) tells when what is awaited has come, quiet being
        true once no output came for 0.3 s. The time of the chunk that brought it, or None."""
        seen, tail, last = index, "", None
        while True:
            with self.lock:
                new = self.chunks[seen:]
            seen += len(new)
            for when, chunk in new:
                if since is not None and when <= since:
                    continue
                tail = (tail + chunk.replace("\r", "\n"))[-8192:]
                last = when
                if found(tail, False):
                    return when
            if last is not None and not new and time.monotonic() - last > 0.3 and found(tail, True):
                return last
            if time.monotonic() >= deadline or self.proc.poll() is not None:
                return None
            time.sleep(0.02)

    def wait_for(self, index, pattern, deadline):
        """The time at which the output after index first held pattern, or None at the deadline."""
        regex = re.compile(pattern)
        return self.scan(index, deadline, lambda tail, quiet: regex.search(tail) is not None)

    def run(self, lines, limit):
        """Runs lines to their end; their output, or None when they did not end within limit."""
        marker = self.new_marker()
        index = self.mark()
        self.send(lines + ["print " + marker])
        when = self.wait_for(index, r"\n" + marker + r"\n", time.monotonic() + limit)
        if when is None:
            return None
        text = self.text_since(index)
        return text[: text.find("> print " + marker)]

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        try:
            os.close(self.master)
        except OSError:
            pass
        shutil.rmtree(self.home, ignore_errors=True)


def shown(text):
    """The lines as a terminal shows them: what came before a carriage return was overwritten."""
    lines = text.replace("\r\n", "\n").split("\n")
    return [line[line.rfind("\r") + 1:] for line in lines]


def probe_output(session, group, limit):
    text = session.run(group["probe"], limit)
    if text is None:
        return None
    # Progress displays and the messages shown once tell how the answer was found, not what it is.
    lines = [l for l in shown(text) if l.strip() and not l.startswith(">") and
             not DISPLAY_LINES.search(l)]
    return "\n".join(lines)


PROMPT = re.compile(r"(^|\n)> (print |$)")
QUESTION = re.compile(r"\n([^\n]*)\s*\n\([A-Z][A-Za-z]*(/[A-Z][A-Za-z]*)+\):")


def prompt_after(session, index, since, deadline):
    """When the prompt came back after time since: the next line read, or a prompt awaiting one
    (a listing line may begin with "> " too: such a prompt must stay the last output)."""
    def found(tail, quiet):
        match = None
        for match in PROMPT.finditer(tail):
            if match.group(2) == "print ":
                return True
        return quiet and match is not None and match.end() == len(tail)
    return session.scan(index, deadline, found, since)


def stop_one(session, command, at, limit):
    """Stops a command at seconds into it; what it did."""
    marker = session.new_marker()
    index = session.mark()
    started = time.monotonic()
    session.send([command, "print " + marker])
    echo = r"> print " + marker
    ended = session.wait_for(index, echo, started + at)
    if ended is not None:
        return {"ran": ended - started}
    # Paused, the program writes nothing more: what comes after the stop was written after it.
    session.proc.send_signal(signal.SIGSTOP)
    session.drain()
    before = shown(session.text_since(index)[-20000:])
    stopped = time.monotonic()
    session.proc.send_signal(signal.SIGINT)
    session.proc.send_signal(signal.SIGCONT)
    prompt = prompt_after(session, index, stopped, stopped + limit)
    result = {"stopped": stopped, "prompt": None if prompt is None else prompt - stopped}
    said = session.text_since(index)
    said = said[:200000] + "\n" + said[-200000:] if len(said) > 400000 else said
    question = QUESTION.search(said.replace("\r\n", "\n"))
    if question:
        result["question"] = question.group(1).replace("\x07", "").strip()
    if prompt is None:
        return result
    if session.wait_for(index, echo, time.monotonic() + 3) is None:
        # A question took the line after the command as its answer: the probe needs a prompt.
        result["line_taken"] = True
        session.send(["print " + marker])
        if session.wait_for(index, echo, time.monotonic() + 30) is None:
            result["prompt"] = None
            return result
    # Lines the command finished after the stop: a listing that ran on.
    with session.lock:
        after = "".join(t for when, t in session.chunks[index:] if stopped < when <= prompt)
    if "> print " + marker in after:
        after = after[: after.find("> print " + marker)]
    if len(after) > 1000000:
        result["lines_after"] = after.count("\n")
        result["tail"] = shown(after[-1000:])[-3:-1]
        return result
    complete = shown(after)[:-1]
    more = [l for l in complete if not STOP_LINES.search(l)]
    result["lines_after"] = len(more)
    result["tail"] = more[-2:]
    # The line in hand ends the listing as it began before the stop; any other line with a
    # number or a verdict, but for the end of a progress display, is a result of a stopped
    # command.
    last = [l for l in before[:-1] if l.strip() and not STOP_LINES.search(l)]
    in_hand = 1 if more and last and shape(more[0]) == shape(last[-1]) else 0
    result["results"] = [l.strip() for l in more[in_hand:]
                         if RESULT.search(l) and not DISPLAY_LINES.search(l)]
    return result


def describe(result, probe_ok):
    if "ran" in result:
        return "ended by itself in %.1f s" % result["ran"], None
    notes = ""
    if result.get("question"):
        notes += "; asked \"%s\"" % result["question"]
    if result.get("line_taken"):
        notes += ", which took the next line"
    if result["prompt"] is None:
        return "no prompt within the limit" + notes, False
    results = result.get("results", [])
    heard = result["prompt"] <= 2.0 and result["lines_after"] <= 1 and not results and probe_ok
    text = "prompt %.1f s, %d line(s) after the stop, next command %s" % (
        result["prompt"], result["lines_after"], "works" if probe_ok else "FAILS")
    if results:
        notes += "; printed after the stop: " + " / ".join(r[:60] for r in results[:3])
        if len(results) > 3:
            notes += " (and %d more)" % (len(results) - 3)
    return text + notes, heard


def run_group(group, args, report):
    session = None
    expected = None

    def start():
        nonlocal session, expected
        session = Session(args.tarvik, args.memory_gb)
        for line in group["setup"]:
            if session.run([line], args.setup_limit) is None:
                raise RuntimeError("set-up line did not end: " + line)
        if expected is None:
            # The first probe may build what the later ones find built.
            probe_output(session, group, args.setup_limit)
            expected = group.get("expect") or probe_output(session, group, args.setup_limit)

    start()
    prepared = []
    for command, prep in group["commands"]:
        if args.command and command not in args.command:
            continue
        for at in args.at:
            if prep and prep != prepared:
                session.run(prep, args.setup_limit)
            prepared = prep
            limit = args.listing_limit if command in LISTINGS else args.limit
            result = stop_one(session, command, at, limit)
            if result.get("prompt", 0) is None:
                # Unheard within the limit (or a question took the next line): start afresh.
                session.close()
                start()
                prepared = []
                probe_ok = False
            else:
                got = probe_output(session, group, args.setup_limit)
                probe_ok = got is not None and (expected in got if group.get("expect")
                                                else got == expected)
            text, heard = describe(result, probe_ok)
            verdict = "-" if heard is None else "heard" if heard else "UNHEARD"
            row = "| %s | %s | %g s | %s | %s |" % (group["name"], command, at, text, verdict)
            if not heard and result.get("tail"):
                row += " ran on: " + " / ".join(t.strip()[:60] for t in result["tail"])
            print(row, flush=True)
            report.write(row + "\n")
            report.flush()
    session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", default="build/release/tarvik")
    parser.add_argument("--group", action="append", help="only these groups (repeatable)")
    parser.add_argument("--command", action="append",
                        help="only these commands of the groups (repeatable)")
    parser.add_argument("--at", action="append", type=float,
                        help="seconds into each command to stop it (repeatable; default 1)")
    parser.add_argument("--limit", type=float, default=600,
                        help="seconds to wait for the prompt after a stop")
    parser.add_argument("--listing-limit", type=float, default=30,
                        help="the same for the listings without arguments")
    parser.add_argument("--setup-limit", type=float, default=900)
    parser.add_argument("--memory-gb", type=int, default=10)
    parser.add_argument("--report", default="stop_sweep.md", help="the table, also written here")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    args.at = args.at or [1.0]
    groups = [g for g in GROUPS if not args.group or g["name"] in args.group]
    if args.list:
        for g in groups:
            print(g["name"] + ": " + "; ".join(g["setup"]))
            for command, prep in g["commands"]:
                print("    " + command + ("   (after: " + "; ".join(prep) + ")" if prep else ""))
        return 0
    if not os.access(args.tarvik, os.X_OK):
        sys.exit("no program at " + args.tarvik + "; build the release preset first")
    with open(args.report, "w") as report:
        header = "| group | command | stop at | what followed | verdict |\n|---|---|---|---|---|"
        print(header, flush=True)
        report.write(header + "\n")
        for group in groups:
            try:
                run_group(group, args, report)
            except RuntimeError as error:
                row = "| %s | (set-up) | | %s | |" % (group["name"], error)
                print(row, flush=True)
                report.write(row + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

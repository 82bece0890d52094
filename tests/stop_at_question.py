#!/usr/bin/env python3
"""A command given up at a question says that it was interrupted, as one stopped by Ctrl-C does.

Typed at a pseudo-terminal, as a user types: each command asks a question (the failed write of
"branescan" into an output folder that is a plain file, the failed write of a listing's "file"
copy into a pipe whose reader went away, the file name of "file"), which is answered with each
answer that gives up: "Stop", Ctrl-C and Ctrl-D, and at the file name "quit" and "stop" in any
case (an empty line there is asked again). After the answer, up to the prompt, the command says '"COMMAND" interrupted' and
nothing of the rest of its line runs; the next line runs; no copy of the output is left under a
name of nothing; "quit" ends the run with exit code 0. A name given after names of nothing, or
after one that did not open, is taken.

After every stop the program at its prompt has none of the command's files open: no descriptor
(/proc/PID/fd), read or written, that it did not have before the command.

Then what a command held: a command that claims or writes files (HOLDERS) is made to ask by a
write that fails, each of its questions is answered with each answer that gives up, the
descriptors of the session at its prompt are counted (none of the command's, read or written),
and while the session waits there, a batch job of the same command runs in the same folders from
another process: it is neither refused nor kept waiting by what the stopped command held, and
ends as a job that did its work. The quick part (CTest) answers "Stop" to the first question of
the generic search and of "indices" over an index file at their first limit; --holders all sweeps every one
(minutes; a line of counts for each).

    python3 tests/stop_at_question.py --tarvik build/release/tarvik [--holders all]

The run has a home and working folder of its own, removed at its end. Exit status 1 on a failure.
"""

import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from error_prompt_sweep import Prompt, shown

WAIT = 120
QUESTION = r"\(OK/Quit/Stop/Auto/Help\):$"
ANY_QUESTION = r"\(([^()\n]*)/Help\):$"
FILE_NAME = r"Enter file name :$"
PROMPT = r"(^|\n)> $"

# The lines typed first: a theory with an orientifold, and an output folder that is a plain file.
SETUP = ["system touch ~/blocked", "build cy 33333", "set OutputDir ~/blocked"]

# A reader of the named pipe p that leaves after its first 100 bytes.
READER = "rm -f p; mkfifo p; (head -c 100 p > /dev/null) &\n"

CTRL_C, CTRL_D = "\x03", "\x04"

# The line typed, its questions with the keys that answer each, and the command said stopped.
CASES = [
    ("branescan", [(QUESTION, "Stop\n")], "branescan"),
    ("branescan", [(QUESTION, CTRL_C)], "branescan"),
    ("branescan", [(QUESTION, CTRL_D)], "branescan"),
    ("system sh reader.sh", [], None),
    ("file p", [], None),
    ("s", [(QUESTION, "Stop\n")], "s"),
    ("file", [(FILE_NAME, "quit\n")], "file"),
    ("file", [(FILE_NAME, "\n"), (FILE_NAME, "quit\n")], "file"),
    ("file", [(FILE_NAME, CTRL_C)], "file"),
    ("file", [(FILE_NAME, "\n"), (FILE_NAME, CTRL_D)], "file"),
    ("file ''", [(FILE_NAME, "quit\n")], "file"),
    ("file", [(FILE_NAME, "Stop\n")], "file"),
    ("file", [(FILE_NAME, "QUIT\n")], "file"),
    ("file nodir/x.txt", [(QUESTION, "OK\n"), (FILE_NAME, "\n"), (FILE_NAME, CTRL_C)], "file"),
]


# At the terminal a file name is asked for again until one is given, after names of nothing and
# after one that does not open (too long), and the copy goes where the name given says: the line
# typed, and the questions with the keys that answer each. (Lines piped in are never taken for a
# name.)
NAMES = [
    ("file", [(FILE_NAME, "\t\n"), (FILE_NAME, " \t \n"), (FILE_NAME, "' '\n"),
              (FILE_NAME, "\t~/kept.txt \n")]),
    ("file ~/" + "y" * 300, [(QUESTION, "OK\n"), (FILE_NAME, "~/kept.txt\n")]),
]

# The commands that claim or write files: (name, set-up lines, the command, file-size limits in
# bytes). Once the set-up has run, the program's file-size limit is lowered to each limit in turn
# for the command alone, so that one of its writes fails ("File too large") and it asks what to do.
SEARCH_12466 = ["build cy 12466", "set SM_search Nfamily 2", "collect simple_current_invariants",
                "select invariant 15"]
HOLDERS = [
    ("generic search", SEARCH_12466, "search generic_sm 32 33", [1000, 6000, 20000]),
    ("quartet search", SEARCH_12466, "search standard_model", [0, 3000, 20000]),
    # The write of the first example file fails while the scan reads the ".models" list.
    ("generic search model scan", ["build cy 22266", "collect simple_current_invariants",
                                   "select invariant 31", "set SM_search Nfamily 3"],
     "search generic_sm", [92160]),
    ("Hodge scan", ["build cy 12466"], "scan hodge_numbers", [0, 3000]),
    ("invariant-data scan", ["build cy 12466"], "scan mipf_data", [0, 3000]),
    ("invariant-data collection", ["build cy 12466"], "collect mipf_data", [0, 1000]),
    ("Hodge collection", ["build cy 12466"], "collect hodge_numbers", [0, 3000]),
    ("filter", ["set OutputDir ~/out", "tensor", "g a 2 1", "g a 1 1", "g u 30", "g u 20",
                "compute spectrum", "set Heterotic factors 4", "compute heterotic",
                "add filter 1 1 1 4"], "compute filter", [0, 1000, 3000]),
    ("indices", ["algebra a 2 3"], "indices", [0, 100, 1000]),
    ("indices read", ["system mkdir -p ~/Library/Tarvik", "system touch ~/Library/Tarvik/A2_indices",
                      "algebra a 2 3"], "indices 4", [0]),
    ("tachyons", ["build cy 12466", "collect simple_current_invariants", "select invariant 15"],
     "check tachyon", [0, 3000]),
]
# The answers that give up at a question.
GIVING_UP = [("Stop", "Stop\n"), ("Ctrl-C", CTRL_C), ("Ctrl-D", CTRL_D)]
# What a job kept off by another process's claim, lock or record says.
REFUSED = re.compile(r"Another process|left to that one|Waiting for process|holds the claim|"
                     r"holds the record lock|unfinished group|cannot be claimed")
NO_LIMIT = (resource.RLIM_INFINITY, resource.RLIM_INFINITY)


class Failed(Exception):
    pass


def descriptors(pid):
    """What the process has open: its descriptors, each with what it leads to."""
    found = {}
    folder = "/proc/%d/fd" % pid
    for fd in os.listdir(folder):
        try:
            found[int(fd)] = os.readlink(os.path.join(folder, fd))
        except OSError:
            pass
    return found


def opened_since(prompt, before):
    """The descriptors of files the program has open now and did not have before, as "FD ->
    FILE" (the watch of folders that the run keeps for all its commands is no file)."""
    now = descriptors(prompt.proc.pid)
    return ["%d -> %s" % (fd, target) for fd, target in sorted(now.items())
            if before.get(fd) != target and target.startswith("/")]


def wait_for(prompt, pattern, start):
    """What the program said from start on, once it ends in pattern."""
    deadline = time.monotonic() + WAIT
    while True:
        text = prompt.said[start:].replace("\r\n", "\n")
        if re.search(pattern, text[-300:]):
            return text
        if time.monotonic() > deadline:
            raise Failed("waited in vain for %r after:\n%s" % (pattern, text[-800:]))
        if not prompt._more(1.0) and prompt.proc.poll() is not None:
            raise Failed("the program ended with exit code %d:\n%s" % (prompt.proc.returncode,
                                                                       text[-800:]))


def type_line(prompt, line):
    start = len(prompt.said)
    prompt.send(line)
    return wait_for(prompt, PROMPT, start)


def run_case(prompt, line, answers, stopped):
    before = descriptors(prompt.proc.pid)
    start = len(prompt.said)
    # The rest of the line is left out after the stop.
    prompt.send(line + ("; print 4343" if stopped else ""))
    for question, keys in answers:
        wait_for(prompt, question, start)
        # What follows the answer is looked at from there on.
        start = len(prompt.said)
        os.write(prompt.master, keys.encode())
    after = shown(wait_for(prompt, PROMPT, start))
    if stopped is None:
        return
    said = '"%s" interrupted' % stopped
    if said not in after:
        raise Failed("%r answered %r: no %r before the prompt:\n%s" % (
            line, answers[-1][1], said, "\n".join(after)))
    if "4343" in after:
        raise Failed("%r answered %r: the rest of the line ran:\n%s" % (
            line, answers[-1][1], "\n".join(after)))
    held = opened_since(prompt, before)
    if held:
        raise Failed("%r answered %r: open at the prompt: %s" % (
            line, answers[-1][1], ", ".join(held)))
    if "77" not in shown(type_line(prompt, "print 77")):
        raise Failed("%r answered %r: the next line did not run" % (line, answers[-1][1]))


def name_taken(prompt, home, line, answers):
    start = len(prompt.said)
    prompt.send(line)
    for question, keys in answers:
        wait_for(prompt, question, start)
        start = len(prompt.said)
        os.write(prompt.master, keys.encode())
    wait_for(prompt, PROMPT, start)
    type_line(prompt, "print {kept here}")
    type_line(prompt, "file off")
    path = os.path.join(home, "kept.txt")
    try:
        with open(path) as f:
            kept = f.read()
        os.remove(path)
    except OSError as e:
        raise Failed("%r answered %r: no copy (%s)" % (line[:20], answers[-1][1], e))
    if kept != "kept here\n":
        raise Failed("%r answered %r: the copy holds %r" % (line[:20], answers[-1][1], kept))


def answer_questions(prompt, start, stop_at, keys):
    """Answers the command's questions from start on: the first ones with their first answer, the
    one numbered stop_at with keys; what followed, and whether that question came."""
    asked = 0
    while True:
        text = wait_for(prompt, "(" + ANY_QUESTION + ")|(" + PROMPT + ")", start)
        question = re.search(ANY_QUESTION, text[-300:])
        if not question:
            return text, False
        asked += 1
        start = len(prompt.said)
        first = question.group(1).split("/")[0] + "\n"
        os.write(prompt.master, (keys if asked > stop_at else first).encode())
        if asked > stop_at:
            return wait_for(prompt, PROMPT, start), True


def batch_job(tarvik, home, work, lines):
    """The lines run as a batch job in the folders of the session: its exit code and output."""
    path = os.path.join(work, "job.cmd")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = {"HOME": home, "PATH": "/usr/bin:/bin",
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")}
    run = subprocess.run([os.path.abspath(tarvik), "-b", path], cwd=work, env=env,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=WAIT)
    return run.returncode, run.stdout + run.stderr


def held_after_stop(tarvik, name, setup, command, limit, stop_at, answer):
    """The command stopped at its question stop_at under the limit; a failure, "no question" when
    it asked fewer, or None when the batch job ran."""
    root = tempfile.mkdtemp(prefix="stop_held_")
    home, work = os.path.join(root, "home"), os.path.join(root, "work")
    os.mkdir(home)
    os.mkdir(work)
    prompt = Prompt(os.path.abspath(tarvik), home, work, keys=True)
    try:
        wait_for(prompt, PROMPT, 0)
        for line in setup:
            type_line(prompt, line)
        resource.prlimit(prompt.proc.pid, resource.RLIMIT_FSIZE, (limit, NO_LIMIT[1]))
        before = descriptors(prompt.proc.pid)
        start = len(prompt.said)
        prompt.send(command)
        after, asked = answer_questions(prompt, start, stop_at, answer[1])
        resource.prlimit(prompt.proc.pid, resource.RLIMIT_FSIZE, NO_LIMIT)
        if not asked:
            return "no question"
        # Named by the command's words, without its numbers.
        said = '"%s" interrupted' % " ".join(w for w in command.split() if not w.isdigit())
        text = "\n".join(shown(after))
        if said.lower() not in text.lower():
            return "%s, limit %d, question %d, %s: no %r in: %s" % (
                name, limit, stop_at + 1, answer[0], said, " / ".join(shown(after)[-4:]))
        held = opened_since(prompt, before)
        if held:
            return "%s, limit %d, question %d, %s: open at the prompt: %s" % (
                name, limit, stop_at + 1, answer[0], ", ".join(held))
        code, out = batch_job(tarvik, home, work, setup + [command])
        refused = [l for l in out.splitlines() if REFUSED.search(l)]
        if refused or code != 0:
            return "%s, limit %d, question %d, %s: the job after it ended %d: %s" % (
                name, limit, stop_at + 1, answer[0], code,
                " / ".join((refused or out.splitlines())[-3:]))
        return None
    except (Failed, subprocess.TimeoutExpired) as e:
        return "%s, limit %d, question %d, %s: %s" % (name, limit, stop_at + 1, answer[0], e)
    finally:
        prompt.finish()
        shutil.rmtree(root, ignore_errors=True)


# The holders of the quick part; "indices" reads the index file it writes.
QUICK = ("generic search", "indices read")


def sweep_holders(tarvik, everything, only=None):
    """Every holder (those of QUICK alone, at their first limit, unless everything; those whose
    name holds only), each question and each answer that gives up; the failures, with a line of
    counts per holder."""
    failures = []
    for name, setup, command, limits in HOLDERS:
        if not everything and name not in QUICK:
            continue
        if only and only not in name:
            continue
        counts = {"stops": 0, "jobs ran": 0, "failed": 0}
        for limit in limits if everything else limits[:1]:
            for stop_at in range(10 if everything else 1):
                outcomes = [held_after_stop(tarvik, name, setup, command, limit, stop_at, answer)
                            for answer in (GIVING_UP if everything else GIVING_UP[:1])]
                if "no question" in outcomes:
                    break
                counts["stops"] += len(outcomes)
                counts["jobs ran"] += outcomes.count(None)
                failed = [o for o in outcomes if o is not None]
                counts["failed"] += len(failed)
                failures += failed
        print("%s (%s): %s" % (name, command, ", ".join("%d %s" % (n, k)
                                                         for k, n in counts.items())), flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", required=True)
    parser.add_argument("--holders", choices=["first", "all"], default="first",
                        help="the holders swept: the first at one limit (quick), or all")
    parser.add_argument("--only", help="only the holders whose name holds this")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="stop_at_question_")
    home, work = os.path.join(root, "home"), os.path.join(root, "work")
    os.mkdir(home)
    os.mkdir(work)
    with open(os.path.join(work, "reader.sh"), "w") as f:
        f.write(READER)
    prompt = Prompt(os.path.abspath(args.tarvik), home, work, keys=True)
    failures = []
    try:
        wait_for(prompt, PROMPT, 0)
        for line in SETUP:
            type_line(prompt, line)
        for line, answers, stopped in CASES:
            try:
                run_case(prompt, line, answers, stopped)
            except Failed as e:
                failures.append(str(e))
                # The prompt back, for the next case.
                type_line(prompt, "print 0")
        for line, answers in NAMES:
            try:
                name_taken(prompt, home, line, answers)
            except Failed as e:
                failures.append(str(e))
                type_line(prompt, "file off")
        code = prompt.finish()
        if code != 0:
            failures.append("\"quit\" ended the run with %s" % code)
        left = sorted(set(os.listdir(home)) | set(os.listdir(work)))
        if left != sorted([".Defaults", "Logs", "blocked", "p", "reader.sh"]):
            failures.append("files left: %s" % left)
    except Failed as e:
        prompt.finish()
        failures.append(str(e))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    failures += sweep_holders(args.tarvik, args.holders == "all", args.only)
    for failure in failures:
        print("fail: %s" % failure)
    print("fail" if failures else "pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

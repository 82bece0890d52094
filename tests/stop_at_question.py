#!/usr/bin/env python3
"""A command given up at a question says that it was interrupted, as one stopped by Ctrl-C does.

Typed at a pseudo-terminal, as a user types: each command asks a question (the failed write of
"branescan" into an output folder that is a plain file, the failed write of a listing's "file"
copy into a pipe whose reader went away, the file name of "file"), which is answered with each
answer that gives up: "Stop", Ctrl-C and Ctrl-D, and at the file name "quit" and "stop" in any
case (an empty line there is asked again). After the answer, up to the prompt, the command says '"COMMAND" interrupted' and
nothing of the rest of its line runs; the next line runs; no copy of the output is left under a
name of nothing; "quit" ends the run with exit code 0.

    python3 tests/stop_at_question.py --tarvik build/release/tarvik

The run has a home and working folder of its own, removed at its end. Exit status 1 on a failure.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

from error_prompt_sweep import Prompt, shown

WAIT = 120
QUESTION = r"\(OK/Quit/Stop/Auto/Help\):$"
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


class Failed(Exception):
    pass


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
    if "77" not in shown(type_line(prompt, "print 77")):
        raise Failed("%r answered %r: the next line did not run" % (line, answers[-1][1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", required=True)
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
    for failure in failures:
        print("fail: %s" % failure)
    print("fail" if failures else "pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""An error at the prompt ends its command as it ends a background run.

Every command file of tests/cmd whose background run ends on an error (its .out ends with a
non-zero "exit code" after "Error occurred on line N") is typed at the prompt, line by line, in a
pseudo-terminal, with "interactive" on as at every prompt: the lines before the failing one, then
the failing one. Each question on the way is answered with its first answer, as a run without
questions answers it. What the failing line prints from its error on, until the prompt comes
back, may hold the error's own lines (again, when the computation meets it more than once), the
question it asks and blank lines, and nothing else: a result line printed after it is made of
what the error said was missing. Then the prompt must take "quit" and the run end with exit
code 0. The same line is typed once more before "quit": where it does not give the same error, as
a fresh process would, what it gives is noted ("note"), without failing the file.

A file NAME.then.cmd whose run holds the error is typed after a background run of NAME.cmd in
the same home folder, as the test runs the two.

    python3 tests/error_prompt_sweep.py --tarvik build/release/tarvik            # every file
    python3 tests/error_prompt_sweep.py --tarvik TARVIK NAME...                   # some of them
    python3 tests/error_prompt_sweep.py --tarvik TARVIK --again NAME...           # notes fail

Each file runs in a home and working folder of its own (a copy of tests/cmd, as the command-file
runner makes), removed at its end. Exit status 1 when a file fails.
"""

import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

CMD_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cmd")
PROMPT_AT_END = re.compile(r"(^|\n)(==)?> $|\.\.\. $")
QUESTION_AT_END = re.compile(r"\(([^()\n]*)/Help\):$")
KEYWORD_AT_END = re.compile(r"Enter Keyword \(empty line to leave\) > $")
QUESTION_LINE = re.compile(r"/Help\):")
ERROR_POSITION = re.compile(r"^Error occurred on line (\d+), file (\S+)$")
ENDING = re.compile(r"; terminating execution$")
ORIGIN = re.compile(r"^\(routine .*, position -?\d+\)$")
# Said around an error whatever the error: the panel's own lines.
PANEL_LINE = re.compile(r"^(Serious error in routine .*|\d+ serious errors so far|"
                        r"\(This message will not be repeated\.\)|interrupted|"
                        r"end of input; taken as .*)$")
LINE_TIMEOUT = 300


class Ended(Exception):
    pass


class Prompt:
    """The program at a prompt of a pseudo-terminal; with keys, the terminal is its controlling
    terminal, so that Ctrl-C typed there reaches it as SIGINT and Ctrl-D ends a read."""

    def __init__(self, tarvik, home, work, keys=False):
        self.master, slave = pty.openpty()
        env = {"HOME": home, "PATH": "/usr/bin:/bin", "TERM": "dumb",
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")}

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            # A sweep started in the background of a script has Ctrl-C ignored, and the program
            # would inherit that: at a terminal of its own it hears Ctrl-C as a user's does.
            signal.signal(signal.SIGINT, signal.SIG_DFL)

        self.proc = subprocess.Popen([tarvik], cwd=work, env=env, stdin=slave, stdout=slave,
                                     stderr=slave, start_new_session=not keys,
                                     preexec_fn=own_terminal if keys else None)
        os.close(slave)
        self.said = ""

    def read_to_prompt(self):
        """What the program says until it waits for a line; questions answered on the way."""
        start = len(self.said)
        deadline = time.monotonic() + LINE_TIMEOUT
        while True:
            tail = self.said[-200:].replace("\r\n", "\n")
            if PROMPT_AT_END.search(tail) and len(self.said) > start:
                return self.said[start:]
            question = QUESTION_AT_END.search(tail)
            if question and not self._more(0.3):
                self.send(question.group(1).split("/")[0])
                continue
            # The keyword asked for by "help": an empty line leaves.
            if KEYWORD_AT_END.search(tail) and not self._more(0.3):
                self.send("")
                continue
            if time.monotonic() > deadline:
                raise Ended("no prompt within %d s" % LINE_TIMEOUT)
            if not self._more(1.0) and self.proc.poll() is not None:
                raise Ended("the program ended with exit code %d" % self.proc.returncode)

    def _more(self, wait):
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            return False
        self.said += data.decode("utf-8", "replace")
        return True

    def send(self, line):
        os.write(self.master, line.encode() + b"\n")

    def finish(self):
        try:
            self.send("quit")
            deadline = time.monotonic() + 60
            while self.proc.poll() is None and time.monotonic() < deadline:
                self._more(0.2)
        except OSError:
            pass
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            return None
        os.close(self.master)
        return self.proc.returncode


def error_files(names):
    found = []
    for out in sorted(os.listdir(CMD_DIR)):
        if not out.endswith(".out"):
            continue
        name = out[:-4]
        if names and name not in names:
            continue
        with open(os.path.join(CMD_DIR, out), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        if not lines or not lines[-1].startswith("exit code ") or lines[-1] == "exit code 0":
            continue
        found.append((name, lines))
    return found


def error_of(lines):
    """The failing line (position, file, text) and the origin lines of the error a background
    run's output ends on: the one before its last line, and those of messages held back."""
    position = None
    for i in range(len(lines) - 1, -1, -1):
        m = ERROR_POSITION.match(lines[i])
        if m:
            typed = lines[i + 1][len("Line: "):] if i + 1 < len(lines) and \
                lines[i + 1].startswith("Line: ") else None
            position = (int(m.group(1)), m.group(2), typed)
            held = [line for line in lines[i + 1:] if ORIGIN.match(line)]
            break
    ends = [i for i, line in enumerate(lines) if ENDING.search(line)]
    if not position or not ends:
        return None, None
    # A refusal that names what became of the command ("Nothing searched; terminating execution")
    # shows no origin in the background run: its last line stands for it, which the prompt, with
    # "error_trace" on, follows with the origin.
    last = next((line.strip() for line in reversed(lines[:ends[-1]]) if line.strip()), "")
    if last and not ORIGIN.match(last):
        return position, {last} | set(held)
    before = [line for line in lines[:ends[-1]] if ORIGIN.match(line)]
    return position, set(before[-1:] + held)


def shown(text):
    """The lines as the terminal shows them: a carriage return writes over what stood before."""
    return [re.sub(r".*\r", "", line).replace("\a", "").strip()
            for line in text.replace("\r\n", "\n").split("\n")]


def result_lines(after):
    """The lines that belong to no message: a message's lines run, without a blank line, to the
    line naming its origin."""
    results = []
    for i, line in enumerate(after):
        if not line or ORIGIN.match(line) or PANEL_LINE.match(line) or QUESTION_LINE.search(line):
            continue
        rest = after[i + 1:]
        end = next((j for j, l in enumerate(rest) if not l), len(rest))
        if not any(ORIGIN.match(l) for l in rest[:end]):
            results.append(line)
    return results


def sweep_one(tarvik, name, lines, strict_again=False):
    position, origins = error_of(lines)
    if not position:
        return "skip", "no error position in the background run's output"
    line_no, file_name, _ = position
    root = tempfile.mkdtemp(prefix="errsweep_")
    home, work = os.path.join(root, "home"), os.path.join(root, "work")
    os.mkdir(home)
    shutil.copytree(CMD_DIR, work)
    try:
        if file_name != name + ".cmd":
            if file_name != name + ".then.cmd":
                return "skip", "error in another file (%s)" % file_name
            subprocess.run([tarvik, "-b", name + ".cmd"], cwd=work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env={"HOME": home, "PATH": "/usr/bin:/bin",
                                "ASAN_OPTIONS": "detect_leaks=0"}, timeout=LINE_TIMEOUT)
        with open(os.path.join(work, file_name), encoding="utf-8", errors="replace") as f:
            typed = f.read().split("\n")
        # The position names the failing line, counted from 1.
        typed = typed[:line_no]
        prompt = Prompt(tarvik, home, work)
        try:
            prompt.read_to_prompt()
            # Each message closes with the line naming where it was raised.
            prompt.send("set error_trace ON")
            prompt.read_to_prompt()
            for line in typed[:-1]:
                prompt.send(line)
                prompt.read_to_prompt()
            prompt.send(typed[-1])
            said = shown(prompt.read_to_prompt())
            # The next command runs as in a fresh process: the failing line once more fails
            # as it did.
            prompt.send(typed[-1])
            again = shown(prompt.read_to_prompt())
        except Ended as e:
            prompt.finish()
            return "fail", "line %d: %s" % (line_no, e)
        code = prompt.finish()
        # The first line is the echo of the typed line, the last the prompt.
        said, again = said[1:-1], again[1:-1]
        at = next((i for i, line in enumerate(said) if line in origins), None)
        if at is None:
            return "skip", "line %d gives no such error at the prompt: %s" % (
                line_no, " | ".join(l for l in said if l)[:200])
        results = result_lines(said[at + 1:])
        if results:
            return "fail", "line %d %r: after \"%s\": %s" % (line_no, typed[-1], said[at],
                                                            " | ".join(results[:3]))
        # Noted, not failed: what the failed command left for the next one (a fresh process
        # gives the first error again).
        note = None
        if not any(line in origins for line in again):
            note = "line %d again: %s" % (line_no, " | ".join(l for l in again if l)[:200])
        if code != 0:
            return "fail", "line %d: \"quit\" after the error: %s" % (
                line_no, "no end" if code is None else "exit code %d" % code)
        if note and strict_again:
            return "fail", note
        return ("note", note) if note else ("pass", "line %d" % line_no)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", required=True)
    # The files named fail where the failing line typed again does not give its error again.
    parser.add_argument("--again", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    failed = 0
    files = error_files(set(args.names))
    for name in set(args.names) - {name for name, _ in files}:
        print("fail  %s: no command file whose run ends on an error" % name)
        failed += 1
    for name, lines in files:
        verdict, detail = sweep_one(os.path.abspath(args.tarvik), name, lines, args.again)
        print("%-5s %s: %s" % (verdict, name, detail), flush=True)
        failed += verdict == "fail"
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

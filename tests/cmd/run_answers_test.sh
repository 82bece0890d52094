#!/usr/bin/env bash
# Runs one file of lines at the prompt, where questions are asked, and compares what the program
# prints with the expected text: the lines go in through a pipe, commands and answers to questions
# alike, as a job's lines piped in (a question takes a line that is one of its answers; a command
# that failed or was stopped makes the exit code 1), and what comes out on standard output and
# standard error is compared as one text (the questions are asked on standard error). Each line is taken as the
# terminal shows it, without what a carriage return wrote over (the progress lines); the times of
# the progress displays, and the lines that carry the version, host, dates or CPU time, are
# masked.
set -u
tarvik=$1 lines=$2 expected=$3
source "$(dirname "$0")/runner_common.sh"
cd "$work"
shown() {
    sed -E -e 's/.*\r//' -e 's/(Total time) +[0-9.]+ sec\./\1 <time> sec./' | mask
}
actual=$(HOME="$home" "$tarvik" < "$lines" 2>&1; echo "exit code $?")
diff -u <(shown < "$expected") <(printf '%s\n' "$actual" | shown)

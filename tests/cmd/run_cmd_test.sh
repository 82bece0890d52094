#!/usr/bin/env bash
# Runs one command file in background mode with a throw-away HOME, from a throw-away working
# directory holding a copy of the test folder (commands write files where they run), and compares
# what the program prints on standard output with the expected text. Lines that carry the
# version, host, dates or CPU time are masked.
# A file NAME.then.cmd beside NAME.cmd is run next, as a second start with the same HOME (what the
# first run saved there); the expected text holds the two runs one after the other.
set -u
tarvik=$1 cmdfile=$2 expected=$3
source "$(dirname "$0")/runner_common.sh"
cp -r "$(dirname "$cmdfile")"/. "$work"
cd "$work"
# Standard output alone is compared: a background run writes all it has to say there, error
# texts included, so that a log that keeps only standard output loses nothing. What went to
# standard error is shown when the comparison fails.
errors=$(mktemp -p "$work")
run() {
    HOME="$home" "$tarvik" -b "$1" 2>> "$errors" < /dev/null
    echo "exit code $?"
}
actual=$(run "$(basename "$cmdfile")")
then_file=$(basename "$cmdfile" .cmd).then.cmd
if [ -f "$then_file" ]; then
    actual+=$'\n'$(run "$then_file")
fi
if ! diff -u <(mask < "$expected") <(printf '%s\n' "$actual" | mask); then
    if [ -s "$errors" ]; then
        echo "Standard error:"
        cat "$errors"
    fi
    exit 1
fi

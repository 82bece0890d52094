#!/usr/bin/env bash
# "compute filter" by two processes into one output folder: the files (".heterotic", ".origin",
# ".algebra", ".AlgebraList") end as the same filters run one after another as separate processes
# leave them, whether another process's filter runs between two filters of one process (the counts
# are read from the files at every filter, not kept from the one before) or two start together on
# the files of an earlier filter (one waits for the other's claim).
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
cd "$work"
body=$'set OutputDir ~/out\ntensor\ng a 2 1\ng a 1 1\ng u 30\ng u 20\ncompute spectrum\nset Heterotic factors 4\ncompute heterotic\n'
printf '%sadd filter 1 1 1 4\ncompute filter\n' "$body" > f1.cmd
printf '%sadd filter 1 1 1 2\ncompute filter\n' "$body" > f2.cmd
printf '%sadd filter 1 1 1 4\ncompute filter\nsystem "%s" -b %s/f2.cmd > /dev/null\nreset filter\nadd filter 1 1 1 2\ncompute filter\n' \
    "$body" "$tarvik" "$work" > interleaved.cmd
run() { HOME="$work/$1" "$tarvik" -b "$2.cmd" > /dev/null 2>&1 < /dev/null; }
mkdir one
run one f1
cp -a one after
run after f2
cp -a after sequential
run sequential f2
ls -R sequential | grep -q '\.origin$' || failed "the filters wrote no files"
mkdir interleaved
run interleaved interleaved
diff -rq sequential interleaved || failed "a filter between two filters of one process was lost"
for k in 1 2 3 4 5; do
    rm -rf pair
    cp -a one pair
    run pair f2 &
    run pair f2
    wait
    diff -rq sequential pair || failed "two filters started together (try $k) differ from two one after the other"
done
exit $fail

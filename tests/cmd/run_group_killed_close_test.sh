#!/usr/bin/env bash
# A write group killed in its close and taken up by the rerun.
# 1. "compute filter" killed (kill -9, by strace) at each link of its close after the one that
# makes its record, before any replacement is renamed over its file, its folder then copied (cp
# -a: every file gets another inode): every file is as it was before the killed run, and the rerun
# in the copy puts the group back and ends as one uninterrupted filter, exit 0. (The files whose
# second name was not made yet were taken for "changed since" and the rerun refused for good.)
# 2. "compute filter" killed at its first rename, after its appends, or at its second, after its
# ".AlgebraList" is in place, and one line of its record then taken out (a step's head, a file's
# name, the last name, the end line): what the killed run had changed cannot be told, so the rerun puts nothing
# back, refuses in a line naming the record, ends with exit 1 and changes no file (its dead
# temporaries aside). (The record was read as one cut while it was written: removed, and the filter
# appended its lines a second time, exit 0; killed at the second rename, the rerun wrote no
# ".algebra", the file the record is named after, and went on over the others, exit 0.)
# Skipped (exit 77) without strace.
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
command -v strace > /dev/null || { echo "skipped: needs strace"; exit 77; }
cd "$work"
body=$'tensor\ng a 2 1\ng a 1 1\ng u 30\ng u 20\ncompute spectrum\nset Heterotic factors 4\ncompute heterotic\n'
filter() { printf 'set OutputDir %s\n%sadd filter 1 1 1 %s\ncompute filter\n' "$1" "$body" "$2" > "$3"; }
run() { HOME=$home "$@" > /dev/null 2>&1; }
filter "$work/fresh" 4 fresh1.cmd; filter "$work/fresh" 2 fresh2.cmd
run "$tarvik" -b fresh1.cmd; run "$tarvik" -b fresh2.cmd
filter "$work/s" 4 first.cmd; filter "$work/s" 2 second.cmd
for k in 2 3; do
    rm -rf s copy
    run "$tarvik" -b first.cmd
    run strace -f -o /dev/null -e trace=link -e inject=link:signal=KILL:when=$k "$tarvik" -b second.cmd
    ls s/*/ | grep -q '\.group[0-9]*@' || failed "link $k: the killed filter left no record"
    cp -a s copy
    rm -rf s
    filter "$work/copy" 2 again.cmd
    HOME=$home "$tarvik" -b again.cmd > again.out 2>&1 ||
        failed "link $k: the rerun in the copy failed: $(grep -v '^ ' again.out | tail -2)"
    for f in fresh/*/*; do
        cmp -s "$f" "copy/${f#fresh/}" || failed "link $k: ${f##*/} differs from one uninterrupted run"
    done
    [ "$(ls copy/*/ | wc -l)" = "$(ls fresh/*/ | wc -l)" ] || failed "link $k: left beside: $(ls copy/*/)"
done
rm -rf s copy fresh
printf 'set OutputDir %s/s\n%sadd filter 1 1 1 4\ncompute filter\n' "$work" "$body" > first.cmd
printf 'set OutputDir %s/s\n%sadd filter 1 1 1 2\ncompute filter\n' "$work" "$body" > second.cmd
for rename in 1 2; do
    rm -rf s killed
    HOME=$home "$tarvik" -b first.cmd > /dev/null 2>&1
    HOME=$home strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when=$rename \
        "$tarvik" -b second.cmd > /dev/null 2>&1
    mv s killed
    record=$(cd killed && ls */*.group*)
    [ -n "$record" ] || failed "rename $rename: the killed filter left no record"
    last=$(wc -l < "killed/$record")
    lines="2 $last"
    [ $rename = 1 ] && lines="2 5 $((last - 2))"
    for line in $lines; do
        rm -rf s
        cp -a killed s
        sed -i "${line}d" "s/$record"
        cp -a s damaged
        HOME=$home "$tarvik" -b second.cmd > again.out 2>&1
        rc=$?
        case="rename $rename, line $line taken out"
        [ $rc = 1 ] || failed "$case: exit $rc"
        grep -qF "its record ($work/s/$record) is damaged and stays, and none of its files is put back" \
            again.out || failed "$case: no line naming the record: $(grep -v '^ ' again.out | tail -2)"
        diff -r -x '*_claim' -x '*.part*' damaged s > /dev/null || failed "$case: files changed"
        rm -rf damaged
    done
done
exit $fail

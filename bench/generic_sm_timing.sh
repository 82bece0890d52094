#!/bin/sh
# "search generic_sm" as a user runs it, chain search, numbering and model scan in one process,
# timed as CPU time (user + system) on one core with its peak memory; the files it leaves are kept
# for comparison.
# Run by hand with the release build; it is not part of the test suite (invariant 1 of 6666, whole,
# takes about 25 minutes of CPU, most of it in the scan).
#
#   bench/generic_sm_timing.sh TARVIK CODE INVARIANT [FIRST LAST] [KEEP_DIR]
#
# The invariant is numbered in the symmetric, permutation-free collection. FIRST and LAST bound
# the colour stacks as in "search generic_sm FIRST LAST". KEEP_DIR receives the output folder
# and Models.list; compare two of them with `cmp` (the files hold no times). The run is pinned to
# core 0, or to GENERIC_SM_CORE.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 TARVIK CODE INVARIANT [FIRST LAST] [KEEP_DIR]" >&2
    exit 2
fi
tarvik=$1 code=$2 invariant=$3
shift 3
range=""
if [ $# -ge 2 ]; then
    range=" $1 $2"
    shift 2
fi
keep=${1:-}

. "$(dirname "$0")/timing_common.sh"
cat >"$work/run.cmd" <<CMD
build cy $code
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant $invariant
search generic_sm$range
CMD
timed_run "$tarvik" "${GENERIC_SM_CORE:-0}" "$work/run.cmd" || echo "exit code $?" >&2
printf '%s: %s s CPU, %s MB at most\n' "$code invariant $invariant$range" "$(cpu_seconds)" \
    "$(peak_mb)"
printf '%s lines solved by the scan, %s aborted loop searches\n' \
    "$(cat "$work"/home/N_Tensor*/*.analysed 2>/dev/null | grep -vc '^-1' || true)" \
    "$(grep -c 'ABORTED (during loop search)' "$work/out" || true)"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp -r "$work"/home/N_Tensor* "$keep"/
    [ -f "$work/home/Models.list" ] && cp "$work/home/Models.list" "$keep"/
    cp "$work/out" "$keep/output"
fi

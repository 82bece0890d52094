#!/bin/sh
# The class analysis of "search standard_model" on a Calabi-Yau product as a user runs it, on one
# core: the search's own CPU line for the class analysis (mostly the diagonal annuli and Moebius
# sums of every boundary on every orientifold), and the CPU time and peak memory of the whole
# process when the candidate count that follows it appears, where the run is stopped.
# Run by hand with the release build; it is not part of the test suite. On 158282 (108,612
# fields, 42 currents) the class analysis took 755-906 s while every boundary's Moebius sum
# made its own column of S from the factors, and about 305 s once a boundary orbit shares one
# column (of which about 190 s are the Moebius weights, made at its first sum).
#
#   bench/class_analysis_timing.sh TARVIK CODE [CPU_LIMIT]
#
# The run is pinned to core 0, or to CLASS_ANALYSIS_CORE; CPU_LIMIT (seconds) stops it early.
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 TARVIK CODE [CPU_LIMIT]" >&2
    exit 2
fi
tarvik=$1 code=$2 limit=${3:-}
core=${CLASS_ANALYSIS_CORE:-0}

. "$(dirname "$0")/timing_common.sh"
if ! search_until "$tarvik" "$core" "$code" "Number of candidate C-type branes" "$limit"; then
    echo "the search ended (or was stopped) before its candidate count" >&2
    tail -n 3 "$work/search" >&2
    exit 1
fi
printf '%s class analysis: %s s CPU; at the candidate count: %s s CPU, %s MB at most\n' "$code" \
    "$(grep -A1 'Class analysis finished' "$work/search" | awk '/CPU time/ { print $3 }')" \
    "$(cat "$work/search_cpu")" "$(cat "$work/search_mb")"

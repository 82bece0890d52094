#!/bin/sh
# The unoriented set-up of a Calabi-Yau product as a user runs it, timed as CPU time (user +
# system) on one core: "browse tadpole equations" of orientifold 0 with "Super" on, whole, and
# "search standard_model" up to its line "Orientifolds considered" (the boundary conjugates and
# the Moebius sums of every orientifold), where the run is stopped.
# Run by hand with the release build; it is not part of the test suite. On 15411804 the two took
# 367 s and more than 13 minutes before the Moebius sums read their rows from the factors.
#
#   bench/unoriented_timing.sh TARVIK CODE
#
# The run is pinned to core 0, or to UNORIENTED_CORE.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 TARVIK CODE" >&2
    exit 2
fi
tarvik=$1 code=$2
core=${UNORIENTED_CORE:-0}

. "$(dirname "$0")/timing_common.sh"
cat >"$work/tadpoles.cmd" <<CMD
build cy $code
set Super on
compute spectrum
select orientifold 0
browse tadpole equations
CMD
timed_run "$tarvik" "$core" "$work/tadpoles.cmd" || echo "exit code $?" >&2
printf '%s browse tadpole equations: %s s CPU, %s MB at most\n' "$code" "$(cpu_seconds)" \
    "$(peak_mb)"

# The search runs on after the set-up: it is stopped when the line appears.
if search_until "$tarvik" "$core" "$code" "Orientifolds considered"; then
    printf '%s search standard_model set-up: %s s CPU, %s MB at most\n' "$code" \
        "$(cat "$work/search_cpu")" "$(cat "$work/search_mb")"
    exit 0
fi
echo "the search ended before its orientifold line" >&2
exit 1

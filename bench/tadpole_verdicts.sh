#!/bin/sh
# "solve tadpole" on the default invariant of c = 9 products, one process per product and
# orientifold: "build cy CODE", "set Super on", "compute spectrum", "select orientifold N",
# "solve tadpole", timed as CPU time (user + system) on one core. Run by hand with the release
# build; it is not part of the test suite. Each line gives the time, the peak resident memory and
# the verdict the solve printed; without pairs the solves that once ended at the loop budget are
# run.
#
#   bench/tadpole_verdicts.sh TARVIK [CORE] [CODE:ORIENTIFOLD ...]
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 TARVIK [CORE] [CODE:ORIENTIFOLD ...]" >&2
    exit 2
fi
tarvik=$1
core=${2:-0}
[ $# -ge 2 ] && shift 2 || shift 1
if [ $# -eq 0 ]; then
    set -- 22444:0 22444:1 22444:3 22266:2 22266:3 441010:0 441010:1 441010:2 441010:3 \
        6666:1 2101010:1 2101010:2
fi

. "$(dirname "$0")/timing_common.sh"

for pair in "$@"; do
    code=${pair%%:*}
    orientifold=${pair#*:}
    printf 'build cy %s\nset Super on\ncompute spectrum\nselect orientifold %s\nsolve tadpole\n' \
        "$code" "$orientifold" >"$work/run.cmd"
    timed_run "$tarvik" "$core" "$work/run.cmd" || echo "$pair: exit code $?" >&2
    verdict=$(grep -E 'Tadpole conditions solved|tadpole solutions found|No solution|Loop search aborted|Search interrupted|not \(yet\) solved' \
        "$work/out" | tail -n 1 | cut -c1-60)
    printf '%-12s %8.2f s %7.0f MB  %s\n' "$pair" "$(cpu_seconds)" "$(peak_mb)" "$verdict"
done

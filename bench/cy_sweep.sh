#!/bin/sh
# The string reading of c=9 products, one process per code: "build cy CODE", "browse heterotic"
# and "browse type-II", each timed as CPU time (user + system) on one core. Run by hand with the
# release build; it is not part of the test suite, since the whole table takes minutes.
#
#   bench/cy_sweep.sh TARVIK [CORE] [CODE ...]
#
# Without codes every product of "list cy" is read. One line per code, slowest last, then the
# total; codes over 10 s are marked.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 TARVIK [CORE] [CODE ...]" >&2
    exit 2
fi
tarvik=$1
core=${2:-0}
[ $# -ge 2 ] && shift 2 || shift 1

. "$(dirname "$0")/timing_common.sh"

if [ $# -eq 0 ]; then
    printf 'list cy\n' >"$work/list.cmd"
    timed_run "$tarvik" "$core" "$work/list.cmd" || true
    set -- $(sed -n 's/^ *(\([0-9,]*\)).*/\1/p' "$work/out" | tr -d ,)
fi

for code in "$@"; do
    printf 'build cy %s\nbrowse heterotic\nbrowse type-II\n' "$code" >"$work/run.cmd"
    timed_run "$tarvik" "$core" "$work/run.cmd" || echo "$code: exit code $?" >&2
    awk -v code="$code" -v t="$(cpu_seconds)" \
        'BEGIN { printf "%-10s %8.2f s%s\n", code, t, (t > 10 ? "  over 10 s" : "") }'
done | sort -k2 -n | awk '{ print; total += $2 } END { printf "%d codes, %.1f s in all\n", NR, total }'

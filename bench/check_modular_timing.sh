#!/bin/sh
# "check modular" on c = 9 products as users run it: "build cy CODE" then "check modular", one
# process per code pinned to one core, timed as CPU time (user + system). Run by hand with the
# release build; the target is under 60 s for 1625214, 172552 and 164646.
#
#   bench/check_modular_timing.sh TARVIK [CORE] [CODE ...]
set -eu
tarvik=${1:?usage: $0 TARVIK [CORE] [CODE ...]}
shift
core=0
if [ $# -gt 0 ]; then
    core=$1
    shift
fi
[ $# -gt 0 ] || set -- 2101010 1625214 172552 164646

. "$(dirname "$0")/timing_common.sh"
for code in "$@"; do
    printf 'build cy %s\ncheck modular\n' "$code" >"$work/run.cmd"
    timed_run "$tarvik" "$core" "$work/run.cmd" || true
    verdict=$(grep -E 'test OK|failure|Maximal deviation' "$work/out" | tr '\n' ' ')
    printf '%-10s %8.2f s CPU %8.0f MB  %s\n' "$code" "$(cpu_seconds)" "$(peak_mb)" "$verdict"
done

#!/bin/sh
# The rate of the quartet walk's first stage on a large product: "build cy CODE" and "search
# standard_model" from a fresh home, stopped at a CPU limit, for each given binary at once (one
# core each, so that they share the machine alike). Per binary: the CPU seconds of the class
# analysis (its "CPU time:" line), the first type with quartets, the quartets of it done when the
# limit stopped the run, and those per CPU second after the class analysis. Run by hand with
# release builds; it is not part of the test suite.
#
#   bench/quartet_stage_rate.sh TARVIK [TARVIK ...]
#
# QUARTET_CODE (default 158282) names the product, QUARTET_LIMIT (default 480) the CPU seconds;
# the limit must leave room after the class analysis (about 130 s for 158282 on a quiet machine).
set -eu
[ $# -ge 1 ] || { echo "usage: $0 TARVIK [TARVIK ...]" >&2; exit 2; }
code=${QUARTET_CODE:-158282}
limit=${QUARTET_LIMIT:-480}

. "$(dirname "$0")/timing_common.sh"

printf 'build cy %s\nsearch standard_model\n' "$code" >"$work/rate.cmd"
core=0
for tarvik in "$@"; do
    mkdir -p "$work/$core/home"
    (cd "$work/$core" && HOME="$work/$core/home" /usr/bin/time -f '%U %S %M' -o "$work/$core/time" \
        taskset -c "$core" sh -c 'ulimit -t "$1"; exec "$2" -b "$3"' sh "$limit" "$tarvik" \
        "$work/rate.cmd" >"$work/$core/out" 2>&1 || true) &
    core=$((core + 1))
done
wait

printf '%-40s %9s %5s %9s %9s %10s\n' binary class_cpu type quartets done per_second
core=0
for tarvik in "$@"; do
    awk -v bin="$tarvik" -v limit="$limit" -v timefile="$work/$core/time" '
        /^CPU time:/ && !class { class = $3 }
        /^Starting analysis of/ && !type { total = $4; type = $8 }
        /^[0-9]+\t/ && type && !later { left = $4 }
        /^Starting analysis of/ && type && $8 != type { later = 1 }
        END {
            while ((getline line < timefile) > 0)
                if (split(line, f, " ") == 3 && f[1] ~ /^[0-9.]+$/) cpu = f[1] + f[2]
            done = left == "" ? 0 : total - left
            stage = cpu - class
            printf "%-40s %9.1f %5s %9d %9d %10.2f%s\n", bin, class, type, total, done,
                   (stage > 0 ? done / stage : 0), (later ? " (next type reached)" : "")
        }' "$work/$core/out"
    core=$((core + 1))
done

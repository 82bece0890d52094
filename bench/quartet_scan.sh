#!/bin/sh
# The quartet search ("search standard_model") over every symmetric invariant of a sample of c=9
# products, one process per invariant, each timed as CPU time (user + system) on one core; then
# the CPU time of the same scan over every product of "list cy", extrapolated from the census of
# their invariants ("collect simple_current_invariants" with "set Selection symmetric on"): each
# product counts its invariants times the mean time per invariant of the sampled product nearest
# to it in primaries (on a log scale). Run by hand with the release build; it is not part of the
# test suite.
#
#   bench/quartet_scan.sh TARVIK [CORE] [CODE ...]
#
# Without codes the sample is a small, a medium and a large product (see below): about twenty
# minutes. A search that runs past QUARTET_LIMIT seconds of CPU (default 300) is stopped and
# counted at the limit: the estimate is then a lower bound and says so. A code given as CODE:K (or
# QUARTET_STEP=K for all) searches only every K-th invariant (1, 1 + K, ...) and takes their mean
# for all, for products or builds too slow to search them all. QUARTET_CENSUS names a file that
# keeps the census (code, primaries, invariants per line) between runs; it is made when missing.
set -eu
tarvik=${1:?"usage: $0 TARVIK [CORE] [CODE ...]"}
core=${2:-0}
shift $(($# >= 2 ? 2 : 1))
[ $# -eq 0 ] && set -- 133313 6666 1542922
limit=${QUARTET_LIMIT:-300}

. "$(dirname "$0")/timing_common.sh"

# Runs the command file $1 at the CPU limit; a stopped run is counted by the caller.
run() {
    timed_run "$tarvik" "$core" "$1" "$limit" || true
}

census=${QUARTET_CENSUS:-$work/census}
if [ ! -s "$census" ]; then
    printf 'list cy\n' >"$work/list.cmd"
    run "$work/list.cmd"
    for code in $(sed -n 's/^ *(\([0-9,]*\)).*/\1/p' "$work/out" | tr -d ,); do
        printf 'build cy %s\nset Selection symmetric on\ncollect simple_current_invariants\n' \
            "$code" >"$work/census.cmd"
        run "$work/census.cmd"
        # The count is the last of "generated: G (checked C, stored N)"; -1 when the census was
        # stopped. Progress lines may precede it on the same line.
        awk -v code="$code" '/primaries/ && p == "" { p = $3 }
            match($0, /stored [0-9]+\)/) { n = substr($0, RSTART + 7, RLENGTH - 8) }
            END { print code, p + 0, n == "" ? -1 : n }' "$work/out"
    done >"$census.part"
    mv "$census.part" "$census"
fi

# One line per sampled product: code, primaries, invariants, CPU seconds in all, searches stopped.
: >"$work/sample"
for given in "$@"; do
    code=${given%%:*}
    step=${QUARTET_STEP:-1}
    [ "$given" = "$code" ] || step=${given#*:}
    line=$(awk -v code="$code" '$1 == code' "$census")
    [ -n "$line" ] || { echo "$code: not in the census" >&2; continue; }
    count=$(echo "$line" | awk '{ print $3 }')
    total=0 stopped=0 searched=0 k=1
    while [ "$k" -le "$count" ]; do
        printf 'build cy %s\nset Selection symmetric on\ncollect simple_current_invariants\n' \
            "$code" >"$work/run.cmd"
        printf 'select invariant %d\nsearch standard_model\n' "$k" >>"$work/run.cmd"
        run "$work/run.cmd"
        t=$(cpu_seconds)
        if was_stopped; then
            stopped=$((stopped + 1))
            t=$limit
        fi
        printf '%-10s invariant %3d %8.2f s\n' "$code" "$k" "$t"
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
        searched=$((searched + 1))
        k=$((k + step))
    done
    # The mean of the searched invariants stands for all of them.
    total=$(awk -v t="$total" -v s="$searched" -v n="$count" 'BEGIN { print s ? t * n / s : 0 }')
    echo "$line $total $stopped" >>"$work/sample"
done

[ -s "$work/sample" ] || { echo "no product searched" >&2; exit 1; }
awk 'NR == FNR { code[NR] = $1; p[NR] = $2; inv[NR] = $3; sec[NR] = $4; stop[NR] = $5; n = NR
                 next }
     FNR == 1 {
         for (i = 1; i <= n; i++) {
             per[i] = inv[i] > 0 ? sec[i] / inv[i] : 0
             printf "sample %-10s %6d primaries %4d invariants %9.1f s (%.2f s each)%s\n",
                 code[i], p[i], inv[i], sec[i], per[i], stop[i] ? "  " stop[i] " stopped" : ""
             stopped += stop[i]
         }
     }
     $3 < 0 { unknown++; next }
     {
         best = 0
         for (i = 1; i <= n; i++) {
             d = log(($2 > 0 ? $2 : 1) / (p[i] > 0 ? p[i] : 1)); d = d < 0 ? -d : d
             if (best == 0 || d < bestd) { best = i; bestd = d }
         }
         if (best == 0) next
         est = $3 * per[best]; total += est; products++; invariants += $3
         bucket = $2 > 15000 ? "over 15000 primaries" : ($2 > 3000 ? "3000 to 15000" : "up to 3000")
         part[bucket] += est; count[bucket]++
     }
     END {
         for (b in part)
             printf "%-22s %3d products %8.2f CPU-hours\n", b, count[b], part[b] / 3600
         printf "%d products, %d symmetric invariants: %s%.2f CPU-hours\n", products, invariants,
             stopped ? "at least " : "", total / 3600
         if (unknown)
             printf "%d products left out: their invariants were not collected in time\n", unknown
     }' "$work/sample" "$census"

#!/bin/sh
# The CPU time of a scan of every c=9 product of "list cy": per product its orientifolds, one
# "solve tadpole" per pair of symmetric invariant and orientifold, and one quartet search
# ("search standard_model") per symmetric invariant. Run by hand with the release build; it is
# not part of the test suite.
#
#   bench/scan_estimate.sh TARVIK [CORES] [CODE[:I[:O]] ...]
#
# CORES is a comma list (default 0): one process per core at a time, each pinned, timed as CPU
# time on its core and held under SCAN_MEMORY kB of address space (default 6 GB). Per sampled
# product the search runs on I evenly spaced invariants (default SCAN_INVARIANTS, 3) and the
# solve on O evenly spaced orientifolds of each of them (default SCAN_ORIENTIFOLDS, 2). The
# census of invariants is QUARTET_CENSUS's (made when missing, as bench/quartet_scan.sh does); the
# orientifolds of every invariant of every product are counted once into SCAN_ORIENTIFOLD_CENSUS
# (made when missing; a count past SCAN_COUNT_LIMIT seconds, default 60, is left partial).
# Each product is charged its invariants times the mean search and its pairs times the mean solve
# of the sampled product nearest in primaries (log scale). The products of SCAN_CURRENT (default
# the three largest, 1:1 each) are sampled too but stand apart with their own figures. A run past
# SCAN_LIMIT seconds of CPU (default 300) is stopped and counted at the limit, and a run that
# ended without a verdict (an aborted loop search, a memory refusal) at its own time: the figures
# they enter are lower bounds and say so. The total names the products it covers; the current
# ones follow on their own lines and in a last total with them. SCAN_RESULTS names a file that keeps the timed runs, one a
# line; when it is there they are read from it instead of run again.
#
#   QUARTET_CENSUS=~/census.txt SCAN_ORIENTIFOLD_CENSUS=~/orientifolds.txt SCAN_LIMIT=120 \
#       bench/scan_estimate.sh build/release/tarvik 0,1,2
set -eu
tarvik=${1:?"usage: $0 TARVIK [CORES] [CODE[:I[:O]] ...]"}
cores=${2:-0}
shift $(($# >= 2 ? 2 : 1))
[ $# -eq 0 ] && set -- 133313 1112410 22444 222410 6666 441010 2101010 1102222:1:2 164646:1:2
current=${SCAN_CURRENT-1542922:1:1 15411804:1:1 158282:1:1}
limit=${SCAN_LIMIT:-300}
count_limit=${SCAN_COUNT_LIMIT:-60}
ulimit -v "${SCAN_MEMORY:-6291456}"

. "$(dirname "$0")/timing_common.sh"
. "$(dirname "$0")/scan_census.sh"

census=${QUARTET_CENSUS:-$work/census}
[ -s "$census" ] || invariant_census "$census" "$tarvik" "${cores%%,*}" "$limit"

# in_parallel LIST FUNCTION: FUNCTION CORE FIELDS... for every line of LIST, the lines dealt out
# in turn to one job per core, each job with a scratch folder of its own; the output comes back
# in the order of LIST, and each line goes to the standard error as it is made.
in_parallel() {
    rm -rf "$work"/job*
    jobs=$(echo "$cores" | tr , '\n' | grep -c .)
    j=0
    for core in $(echo "$cores" | tr , ' '); do
        (
            work=$work/job$j
            mkdir -p "$work"
            awk -v j="$j" -v n="$jobs" '(NR - 1) % n == j { print NR, $0 }' "$1" >"$work/list"
            while read -r nr fields; do
                # shellcheck disable=SC2086
                line=$("$2" "$core" $fields </dev/null)
                echo "$line" >&2
                echo "$nr $line"
            done <"$work/list" >"$work/lines"
        ) &
        j=$((j + 1))
    done
    wait
    cat "$work"/job*/lines | sort -n -k1,1 | cut -d' ' -f2-
}

# count_orientifolds CORE CODE: code, invariants counted, orientifolds of all of them, those of
# non-zero tension, and the orientifolds per invariant (a comma list, "-" for none).
count_orientifolds() {
    n=$(awk -v code="$2" '$1 == code { print $3 }' "$census")
    if [ "${n:--1}" -le 0 ]; then
        echo "$2 0 0 0 -"
        return
    fi
    census_commands "$2" >"$work/count.cmd"
    awk -v n="$n" 'BEGIN { for (k = 1; k <= n; k++)
        printf "select invariant %d\nTotal All_orientifolds\nTotal Orientifolds\n", k }' \
        >>"$work/count.cmd"
    timed_run "$tarvik" "$1" "$work/count.cmd" "$count_limit" || true
    # The two counts print a bare number each, in pairs after the collection.
    awk -v code="$2" 'go && /^[0-9]+$/ { v[m++] = $1 }
        /stored [0-9]+\)/ { go = 1 }
        END { k = int(m / 2); list = k ? "" : "-"
              for (i = 0; i < k; i++) {
                  all += v[2 * i]; tension += v[2 * i + 1]
                  list = list (i ? "," : "") v[2 * i]
              }
              print code, k, all + 0, tension + 0, list }' "$work/out"
}

# run_one CORE KIND CODE INVARIANT [ORIENTIFOLD]: one quartet search (KIND q) or one solve (KIND
# s); prints kind, code, invariant, orientifold, CPU seconds, peak MB, "stopped" or "ended", and
# the verdict the run printed last.
run_one() {
    census_commands "$3" >"$work/run.cmd"
    if [ "$2" = q ]; then
        printf 'select invariant %d\nsearch standard_model\n' "$4" >>"$work/run.cmd"
        pattern='olution|No quartets|aborted|interrupted|Memory limit|bad_alloc'
    else
        printf 'select invariant %d\nset Super on\ncompute spectrum\nselect orientifold %d\nsolve tadpole\n' \
            "$4" "$5" >>"$work/run.cmd"
        pattern='Tadpole conditions solved|tadpole solutions found|No solution|Loop search aborted|Search interrupted|not \(yet\) solved|Memory limit|bad_alloc'
    fi
    timed_run "$tarvik" "$1" "$work/run.cmd" "$limit" || true
    state=ended
    was_stopped && state=stopped
    verdict=$(grep -E "$pattern" "$work/out" | tail -n 1 | cut -c1-60)
    echo "$2 $3 $4 ${5:--} $(cpu_seconds) $(peak_mb) $state ${verdict:--}"
}

orientifolds=${SCAN_ORIENTIFOLD_CENSUS:-$work/orientifolds}
if [ ! -s "$orientifolds" ]; then
    awk '$3 >= 0 { print $1 }' "$census" >"$work/codes"
    in_parallel "$work/codes" count_orientifolds >"$orientifolds.part"
    mv "$orientifolds.part" "$orientifolds"
fi

# The runs: per sampled product its invariants and, of each, its orientifolds, evenly spaced.
for given in "$@" $current; do
    echo "$given"
done | awk -v ni="${SCAN_INVARIANTS:-3}" -v no="${SCAN_ORIENTIFOLDS:-2}" '
    FILENAME == ARGV[1] { split($5, per, ","); for (k in per) ori[$1, k] = per[k] + 0; next }
    FILENAME == ARGV[2] { inv[$1] = $3; next }
    {
        f = split($1, part, ":")
        code = part[1]; i = f > 1 ? part[2] : ni; o = f > 2 ? part[3] : no
        if (!(code in inv) || inv[code] <= 0) { print code ": no invariants in the census" > "/dev/stderr"; next }
        n = inv[code]; if (i > n) i = n
        for (a = 0; a < i; a++) {
            k = 1 + int(a * n / i)
            print "q", code, k
            m = ori[code, k]; oo = o > m ? m : o
            for (b = 0; b < oo; b++) print "s", code, k, int(b * m / oo)
        }
    }' "$orientifolds" "$census" - >"$work/runs"
results=${SCAN_RESULTS:-$work/results}
[ -s "$results" ] || in_parallel "$work/runs" run_one >"$results"

echo "current=$current" | cat - "$census" "$orientifolds" "$results" | awk -v limit="$limit" '
    NR == 1 { n = split(substr($0, 9), cl, " "); for (i = 1; i <= n; i++) { split(cl[i], x, ":"); cur[x[1]] = 1 }
              file = 0; next }
    /^[qs] / {
        # The verdict is the text after the seventh field; a run that gave up (an aborted loop
        # search, a memory refusal, an interruption) or printed none has no verdict.
        v = ""; for (i = 8; i <= NF; i++) v = v (i > 8 ? " " : "") $i
        given = $1 == "q" ? v ~ /olution|No quartets/ && v !~ /interrupted|Memory limit|bad_alloc/ \
                          : v ~ /Tadpole conditions solved|tadpole solutions found|No solution|not \(yet\) solved/
        t = $5 + 0; if ($7 == "stopped") t = limit
        if ($7 == "stopped" || !given) { stops[$2]++; kstops[$2, $1]++ }
        if ($1 == "q") { qsum[$2] += t; qn[$2]++ } else { ssum[$2] += t; sn[$2]++ }
        sampled[$2] = 1
        what = sprintf("  %s %s invariant %s%s", $1 == "q" ? "search" : "solve ", $2, $3, $1 == "s" ? " orientifold " $4 : "")
        if ($7 == "stopped") runs = runs sprintf("%s at %d s\n", what, limit)
        else if (!given) runs = runs sprintf("%s without a verdict after %.0f s (%s)\n", what, t, v)
        next
    }
    NF == 3 { prim[$1] = $2; inv[$1] = $3; order[++np] = $1; next }
    NF == 5 { counted[$1] = $2; oall[$1] = $3; oten[$1] = $4; next }
    END {
        for (c in sampled) {
            qm[c] = qn[c] ? qsum[c] / qn[c] : 0; sm[c] = sn[c] ? ssum[c] / sn[c] : 0
            per[c] = counted[c] ? oall[c] / counted[c] : 0
        }
        for (i = 1; i <= np; i++) {
            p = order[i]; if (inv[p] < 0) { unknown++; continue }
            best = ""
            for (c in sampled) {
                if (c in cur && c != p) continue
                d = log((prim[p] > 0 ? prim[p] : 1) / (prim[c] > 0 ? prim[c] : 1)); d = d < 0 ? -d : d
                if (best == "" || d < bestd) { best = c; bestd = d }
            }
            if (best == "") continue
            pairs = counted[p] >= inv[p] ? oall[p] : (counted[p] ? oall[p] * inv[p] / counted[p] : inv[p] * per[best])
            if (counted[p] < inv[p]) partial++
            tens = counted[p] ? oten[p] * inv[p] / counted[p] : 0
            q = inv[p] * qm[best]; s = pairs * sm[best]
            if (p in cur) { cq[p] = q; cs[p] = s; cpairs[p] = pairs; curlist = curlist " " p; continue }
            b = prim[p] > 15000 ? "over 15000 primaries" : (prim[p] > 3000 ? "3000 to 15000" : "up to 3000")
            bq[b] += q; bs[b] += s; bn[b]++; bi[b] += inv[p]; bp[b] += pairs
            tq += q; ts += s; ti += inv[p]; tp += pairs; tt += tens; products++
            lowq = lowq || kstops[best, "q"]; lows = lows || kstops[best, "s"]
        }
        print "Sampled products (mean CPU seconds per run):"
        for (c in sampled)
            printf "  %-10s %6d primaries %4d invariants %6.0f orientifolds  search %8.2f s (%d)  solve %8.2f s (%d)%s%s\n",
                c, prim[c], inv[c], inv[c] * per[c], qm[c], qn[c], sm[c], sn[c],
                stops[c] ? "  " stops[c] " lower bound" (stops[c] > 1 ? "s" : "") : "", c in cur ? "  current" : ""
        print "Estimate by class (CPU-hours):"
        split("up to 3000|3000 to 15000|over 15000 primaries", classes, "|")
        for (k = 1; k <= 3; k++)
            if ((b = classes[k]) in bq) printf "  %-22s %3d products %5d invariants %7.0f pairs  searches %8.2f  solves %8.2f\n",
                b, bn[b], bi[b], bp[b], bq[b] / 3600, bs[b] / 3600
        printf "%d products (every product of the census but the current ones%s%s), %d symmetric invariants, %.0f invariant-orientifold pairs (%.0f of non-zero tension):\n",
            products, curlist != "" ? ":" curlist : "", unknown ? ", and those left out below" : "",
            ti, tp, tt
        printf "  searches %s%.2f CPU-hours, solves %s%.2f CPU-hours, scan %s%.2f CPU-hours (%.1f days on 8 cores)\n",
            lowq ? "at least " : "", tq / 3600, lows ? "at least " : "", ts / 3600,
            lowq || lows ? "at least " : "", (tq + ts) / 3600, (tq + ts) / 3600 / 8 / 24
        for (c in cq) {
            printf "Current %-10s %6d primaries %4d invariants %6.0f pairs  searches %s%.2f, solves %s%.2f CPU-hours (run limit %d s)\n",
                c, prim[c], inv[c], cpairs[c], kstops[c, "q"] ? "at least " : "", cq[c] / 3600,
                kstops[c, "s"] ? "at least " : "", cs[c] / 3600, limit
            aq += cq[c]; as += cs[c]; alow = alow || stops[c]; np2++
        }
        if (np2) printf "With the current products, %d products: scan %s%.2f CPU-hours (%.1f days on 8 cores)\n",
            products + np2, lowq || lows || alow ? "at least " : "", (tq + ts + aq + as) / 3600,
            (tq + ts + aq + as) / 3600 / 8 / 24
        if (partial) printf "Products with orientifolds counted in part (pairs scaled up): %d\n", partial
        if (unknown) printf "Products left out (invariants not collected in time): %d\n", unknown
        if (runs != "") printf "Runs stopped at the limit or without a verdict (lower bounds):\n%s", runs
    }'

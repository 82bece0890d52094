# The census of the c=9 products the scan scripts under bench/ extrapolate from; sourced after
# timing_common.sh, not run:
#
#   . "$(dirname "$0")/scan_census.sh"
#
# invariant_census FILE TARVIK CORE LIMIT writes one line per product of "list cy": code,
# primaries and the number of symmetric invariants ("collect simple_current_invariants" with
# "set Selection symmetric on"), -1 when the collection ran past LIMIT seconds of CPU.
invariant_census() {
    printf 'list cy\n' >"$work/list.cmd"
    timed_run "$2" "$3" "$work/list.cmd" "$4" || true
    for code in $(sed -n 's/^ *(\([0-9,]*\)).*/\1/p' "$work/out" | tr -d ,); do
        census_commands "$code" >"$work/census.cmd"
        timed_run "$2" "$3" "$work/census.cmd" "$4" || true
        # The count is the last of "generated: G (checked C, stored N)"; -1 when the census was
        # stopped. Progress lines may precede it on the same line.
        awk -v code="$code" '/primaries/ && p == "" { p = $3 }
            match($0, /stored [0-9]+\)/) { n = substr($0, RSTART + 7, RLENGTH - 8) }
            END { print code, p + 0, n == "" ? -1 : n }' "$work/out"
    done >"$1.part"
    mv "$1.part" "$1"
}

# The commands that build product $1 and collect its symmetric invariants, numbered from 1.
census_commands() {
    printf 'build cy %s\nset Selection symmetric on\ncollect simple_current_invariants\n' "$1"
}

#!/usr/bin/env bash
# A generic search killed in the clean-up at its end (a time limit's kill -9), then submitted
# again: what the kill left is put in place by hand after one whole run (invariant 17 of
# "build cy 12466", colour stack 18, nine candidates), and the rerun, which finds the search
# complete, must clear the killed run's files and leave what another process or the user may
# still need: a ".models" whose candidates the complete ".analysed" holds is the killed run's, one
# with a candidate it lacks is not; a "Lock" of a process of this host that is gone is the killed
# run's, one of a live process, of another host, or kept locked by its holder (one of another
# process namespace, whose number this host does not know) is not.
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
cd "$work"
cat > search.cmd <<END
build cy 12466
set SM_search Nfamily 2
collect simple_current_invariants
select invariant 17
search generic_sm 18 19
END
dir="$home/N_Tensor12466"
base="$dir/Susy_MIPF__017[18:19]"
run() {
    HOME="$home" "$tarvik" -b search.cmd > run.log 2>&1 < /dev/null || {
        failed "$1: the rerun failed"
        cat run.log
    }
}
run "first run"
[ -f "$base.analysed" ] && [ ! -e "$base.models" ] || failed "the first run did not end complete"
host=$(uname -n)
gone=$(sh -c 'echo $$')
end='-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1'
# The candidates as the numbering wrote them: the results' lines with the status a scan starts at.
{ awk '$1 != -1 { $14 = 0; print }' "$base.analysed" | sort -u; echo "$end"; } > models
claim() { printf '12466\n%s %s 0123456789abcdef\n' "$1" "$2" > "$home/Lock"; }

# Killed as it removed ".models" after the end line of the results, and as it removed "Lock" and
# ".pre_models" after the numbering: everything cleared.
cp models "$base.models"
cp models "$base.pre_models"
claim "$host" "$gone"
run "killed run's files"
for f in "$base.models" "$base.pre_models" "$home/Lock"; do
    [ -e "$f" ] && failed "left by the rerun: ${f#$home/}"
done
grep -q "^Lock file $home/Lock: stale claim of process $gone on host $host" run.log ||
    failed "the broken claim was not named"

# A ".models" with a candidate that the results lack stays.
{ head -n 1 models | awk '{ $1 = 999; print }'; cat models; } > "$base.models"
run "uncovered .models"
[ -f "$base.models" ] || failed "a .models with a candidate not analysed was removed"
rm -f "$base.models"

# Claims that are not provably the killed run's stay.
holder() {
    exec python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, __import__("struct").pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))
print("held", flush=True)
time.sleep(60)' "$home/Lock"
}
for who in "live:$host 1" "other host:node7.example.org $gone" "held:$host $gone"; do
    what=${who%%:*}
    claim ${who#*:}
    hold=
    if [ "$what" = held ]; then
        if ! python3 -c 'import fcntl; fcntl.F_OFD_SETLK' 2> /dev/null; then
            echo "skipped: no python3 with open-file locks for the held claim"
            continue
        fi
        coproc HOLD { holder; }
        read -r _ <&"${HOLD[0]}"
        hold=$HOLD_PID
    fi
    run "$what claim"
    [ -f "$home/Lock" ] || failed "the $what claim was removed"
    [ -n "$hold" ] && kill "$hold"
done
exit $fail

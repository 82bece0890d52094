#!/usr/bin/env bash
# The numbering's claim "Lock" and searches in containers of the host's name (process namespaces
# of their own, each numbering its processes from 1). A search killed (kill -9) in its container
# while it numbers, or as it removes "Lock" at the end, leaves a claim naming a number that means
# another process here: the same search run again on the host breaks it at once, since nobody
# keeps it locked, and ends as a fresh run. Where the file system keeps no locks (the preloaded
# library fails every lock) a search stopped in its container while it holds "Lock" is waited for
# by a search in another container, whose own number is the holder's (each is the first process
# of its container), and both number their models once. A holder stopped there for what its claim
# shows as eleven minutes is not broken by a search on another host, which ends with exit 1 and
# names the claim and "take up"; taken up there, the claim lets that search number, and the holder,
# continued, adds nothing more and fails, its rerun ending as a fresh run. Skipped (exit 77) without
# root, unshare or strace.
set -u
tarvik=$(readlink -f "$1")
shim=$(readlink -f "$2")
source "$(dirname "$0")/runner_common.sh"
if [ "$(id -u)" != 0 ] || ! command -v strace > /dev/null ||
    ! unshare --pid --fork --mount-proc true 2> /dev/null; then
    echo "skipped: needs root, unshare --pid and strace"
    exit 77
fi
cd "$work"
# The shim comes before the sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
search() { # PREFIX: the search's command file
    printf 'build cy 12466\nset SM_search Nfamily 2\ncollect simple_current_invariants\nselect invariant 17\nset OutputFilePrefix %s\nsearch generic_sm 32 33\n' "$1"
}
search N > N.cmd
search M > M.cmd
results='N_Tensor12466/Susy_MIPF__017[32:33].analysed'
mkdir fresh
HOME="$work/fresh" "$tarvik" -b N.cmd > fresh.out 2>&1 < /dev/null || failed "the fresh run failed"
[ -s "fresh/Models.list" ] && [ -s "fresh/$results" ] || failed "the fresh run numbered nothing"
# What a run leaves equals the fresh run's: the database, the results, no claim.
same() { # FOLDER WHAT
    cmp -s fresh/Models.list "$1/Models.list" || failed "$2: Models.list differs from a fresh run's"
    cmp -s "fresh/$results" "$1/$results" || failed "$2: the results differ from a fresh run's"
    left=$(cd "$1" && ls -d Lock* 2> /dev/null)
    [ -z "$left" ] || failed "$2: left $left"
}
container() { unshare --pid --fork --mount-proc "$@"; }

# Killed at its first line of the database, and as it removes its claim at the end.
for kill in "Models.list write" "Lock unlink"; do
    set -- $kill
    rm -rf out && mkdir out
    HOME="$work/out" container strace -f -qq -o /dev/null -P "$work/out/$1" -e trace="$2" \
        -e inject="$2":signal=KILL:when=1 "$tarvik" -b N.cmd > killed.out 2>&1 < /dev/null
    [ -f out/Lock ] || failed "killed at the $kill: no claim left"
    pid=$(sed -n 2p out/Lock | cut -d' ' -f2)
    HOME="$work/out" timeout 60 "$tarvik" -b N.cmd > rerun.out 2>&1 < /dev/null
    rc=$?
    [ $rc = 0 ] || failed "killed at the $kill: the rerun ended with $rc: $(grep Waiting rerun.out | head -1)"
    grep -qxF "Lock file $work/out/Lock: stale claim of process $pid on host $(uname -n) (tensor product 12466) broken" rerun.out ||
        failed "killed at the $kill: the broken claim was not named: $(grep Lock rerun.out)"
    same out "killed at the $kill"
done

# A holder in one container, stopped at its first line of the database until a search in another
# container, where no lock can be had, has said that it waits for it.
rm -rf out && mkdir out
HOME="$work/out" LD_PRELOAD="$shim" unshare --pid --fork --mount-proc strace -f -qq -o /dev/null \
    -P "$work/out/Models.list" -e trace=write -e inject=write:signal=STOP:when=1 \
    "$tarvik" -b N.cmd > holder.out 2>&1 < /dev/null &
holder=$!
stoppedAt() { grep -q '^State:\s*[tT]' "/proc/$1/status" 2> /dev/null; }
# The program below the holder $1 (its unshare, its strace) once it has stopped holding its claim;
# nothing when the holder ends first.
stoppedHolder() {
    local pid
    for _ in $(seq 1200); do
        pid=$1
        while [ -n "$pid" ] && ! [ "/proc/$pid/exe" -ef "$tarvik" ]; do
            pid=$(cut -d' ' -f1 "/proc/$pid/task/$pid/children" 2> /dev/null)
        done
        # Stopped for good (a traced process stops a moment at every call), holding the claim.
        if [ -n "$pid" ] && [ -s out/Lock ] && [ -e out/Models.list ] && stoppedAt "$pid"; then
            sleep 0.3
            stoppedAt "$pid" && echo "$pid" && return
        fi
        kill -0 "$1" 2> /dev/null || return
        sleep 0.05
    done
}
stopped=$(stoppedHolder $holder)
[ -n "$stopped" ] && [ -s out/Lock ] || failed "the holder did not stop holding its claim"
# Started the same way, it has the holder's number in its container.
HOME="$work/out" LD_PRELOAD="$shim" timeout 300 unshare --pid --fork --mount-proc \
    strace -f -qq -o /dev/null -e trace=none "$tarvik" -b M.cmd > second.out 2>&1 < /dev/null &
second=$!
for _ in $(seq 1200); do
    grep -q '^Waiting for' second.out && break
    kill -0 $second 2> /dev/null || break
    sleep 0.05
done
[ -n "$stopped" ] && kill -CONT "$stopped"
wait $second
rc=$?
wait $holder || failed "the holder ended with $?"
[ $rc = 0 ] || failed "the second search ended with $rc"
grep -q "^Waiting for process [0-9]* on host $(uname -n) (tensor product 12466)$" second.out ||
    failed "the second search did not wait for the holder: $(grep 'Lock\|Waiting' second.out)"
grep -q broken second.out && failed "the second search broke a live claim: $(grep broken second.out)"
same out "two containers without locks"
cmp -s "out/$results" "out/M${results#N}" || failed "the two searches' results differ"

# A holder stopped at its first line of the database, its claim aged as ten minutes of suspension
# (or a clock ahead) would show it, and a search on another host.
rm -rf out && mkdir out
HOME="$work/out" LD_PRELOAD="$shim" strace -f -qq -o /dev/null -P "$work/out/Models.list" \
    -e trace=write -e inject=write:signal=STOP:when=1 "$tarvik" -b N.cmd > holder.out 2>&1 < /dev/null &
holder=$!
stopped=$(stoppedHolder $holder)
[ -n "$stopped" ] || failed "the holder did not stop holding its claim"
touch -d '-11 minutes' out/Lock
claim=$(cat out/Lock)
elsewhere() { HOME="$work/out" LD_PRELOAD="$shim" timeout 120 unshare --uts sh -c 'hostname nodeB && exec "$@"' sh "$@"; }
elsewhere "$tarvik" -b M.cmd > second.out 2>&1 < /dev/null
rc=$?
[ $rc = 1 ] || failed "the search on another host ended with $rc"
grep -qF "Lock file $work/out/Lock: claim of process $stopped on host $(uname -n) (tensor product 12466), not renewed for 11 minutes" second.out &&
    grep -qF "\"take up $work/out/Lock\" removes it" second.out ||
    failed "the search on another host did not name the claim: $(grep Lock second.out)"
grep -q 'New spectrum\| broken$' second.out && failed "the search on another host numbered: $(grep 'New spectrum\| broken$' second.out | head -2)"
[ "$(cat out/Lock)" = "$claim" ] || failed "the claim was not left as it was"
printf 'take up %s\n' "$work/out/Lock" > takeup.cmd
elsewhere "$tarvik" -b takeup.cmd > takeup.out 2>&1 < /dev/null || failed "take up ended with $?: $(grep Lock takeup.out)"
grep -qF "Took up lock file $work/out/Lock: the claim of process $stopped on host $(uname -n)" takeup.out ||
    failed "take up did not name the claim: $(grep Lock takeup.out)"
elsewhere "$tarvik" -b M.cmd > second.out 2>&1 < /dev/null || failed "the search on another host, after take up, ended with $?"
kill -CONT "$stopped"
wait $holder
rc=$?
[ $rc = 1 ] || failed "the holder whose claim was taken up ended with $rc"
grep -qxF "Lock file $work/out/Lock is no longer this run's claim: it was removed" holder.out ||
    failed "the holder did not say its claim was taken: $(grep Lock holder.out)"
cmp -s fresh/Models.list out/Models.list || failed "after take up: Models.list differs from a fresh run's"
HOME="$work/out" LD_PRELOAD="$shim" "$tarvik" -b N.cmd > rerun.out 2>&1 < /dev/null || failed "the holder's rerun ended with $?"
same out "a holder whose claim was taken up, run again"
cmp -s "out/$results" "out/M${results#N}" || failed "after take up: the two searches' results differ"
exit $fail

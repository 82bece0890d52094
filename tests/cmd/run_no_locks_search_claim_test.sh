#!/usr/bin/env bash
# Where the file system keeps no locks (a shim makes every lock fail with ENOLCK), "search
# generic_sm" claims its invariant by a file that names its process, as a filter does: a second
# search of the same model while a process of this host that holds the claim runs is refused at
# once, as where locks work, naming its holder; claims of another host renewed minutes ago (a job
# killed there) refuse it, named together with the way on; a claim of another host that nobody
# renewed for eleven minutes is named with its holder, its age and the way on, and refuses the job
# without being taken, with every other claim of the job that refuses it; a refused search leaves
# the folder as it found it; "take up" then removes them on the user's word, and the search run
# again ends as a search with locks.
set -u
tarvik=$(readlink -f "$1")
shim=$(readlink -f "$2")
source "$(dirname "$0")/runner_common.sh"
cd "$work"
# The shim comes before the sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

printf 'set OutputDir <out>\nbuild cy 12466\nset SM_search Nfamily 2\ncollect simple_current_invariants\nselect invariant 17\nset OutputFilePrefix N\nsearch generic_sm 32 33\n' > search.cmd
run() { # OUTPUT-FOLDER NAME [PRELOAD]: the search, its output in NAME.out, its exit code in NAME.rc
    mkdir -p "$1" "$home/$2"
    sed "s#<out>#$1#" search.cmd > "$2.run"
    HOME="$home/$2" LD_PRELOAD="${3:-}" "$tarvik" -b "$2.run" > "$2.out" 2>&1 < /dev/null
    echo $? > "$2.rc"
}
results='N_Tensor12466/Susy_MIPF__017[32:33]'
run "$work/locked" locked
[ "$(cat locked.rc)" = 0 ] && [ -s "locked/$results.analysed" ] || failed "the search with locks failed"

mkdir -p "unlocked/N_Tensor12466"
claim="$work/unlocked/$results.mipf_data_claim"
space=$(readlink /proc/self/ns/pid | tr -dc 0-9)
# Held by a process of this host that runs (this script's shell), as a search at work holds it.
start=$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f20)
echo "$(hostname) $$ 00000000000000aa $space $start" > "$claim"
run "$work/unlocked" held "$shim"
[ "$(cat held.rc)" = 1 ] || failed "a search beside a live holder's claim: exit $(cat held.rc)"
grep -q "Another process is searching this model (<work>/unlocked/N_Tensor12466/Susy_MIPF__017\[32:33\]); it is left to that one" <(mask < held.out) ||
    failed "a search beside a live holder's claim said: $(mask < held.out | tail -4)"
mask < held.out | grep -qF "Process $$ holds the claim <work>/unlocked/$results.mipf_data_claim (last renewed less than a minute ago) and runs on this host: the claim goes when it ends" ||
    failed "a search beside a live holder's claim did not name it: $(mask < held.out | tail -4)"
[ ! -e "unlocked/$results.analysed" ] || failed "a search beside a live holder's claim wrote results"
# A refused run leaves the folder as it found it: not even the empty ".mipf_data" of its claim.
[ ! -e "unlocked/$results.mipf_data" ] || failed "a search beside a live holder's claim left its .mipf_data"

# A job killed on another host three minutes ago, in the scan of its models, resubmitted here: its
# claims on the invariant and on the ".models" it scanned both refuse the search, and the one
# refusal names both, with their holder and the way on; nothing is taken or removed.
echo "nodeA 4242 00000000000000aa $space 77" > "$claim"
echo "nodeA 4242 00000000000000aa $space 77" > "unlocked/$results.models_claim"
touch -d '-3 minutes' "$claim" "unlocked/$results.models_claim"
run "$work/unlocked" young "$shim"
[ "$(cat young.rc)" = 1 ] || failed "a search beside claims of another host: exit $(cat young.rc)"
for file in mipf_data models; do
    said="Process 4242 on host nodeA holds the claim <work>/unlocked/$results.${file}_claim, last renewed 3 minutes ago (a run at work renews it every 30 s): once that run is known to be gone, \"take up <work>/unlocked/$results.${file}_claim\" frees it"
    mask < young.out | grep -qF "$said" || failed "a search beside claims of another host did not name its $file claim: $(mask < young.out | tail -4)"
done
[ -e "unlocked/$results.models_claim" ] || failed "the claim of the models was removed"
[ ! -e "unlocked/$results.mipf_data" ] || failed "a search beside claims of another host left its .mipf_data"
rm "unlocked/$results.models_claim"

# Of another host, not renewed for eleven minutes: named, and left. The same job, killed there as
# it scanned its models six minutes later, left the claim of the ".models" too, and one of its
# numbering before: the refusal by the stale claim names them all at once, and takes none.
echo "nodeA 4242 00000000000000aa $space 77" > "$claim"
echo "nodeA 4242 00000000000000aa $space 77" > "unlocked/$results.models_claim"
echo "12466 nodeA 4242 00000000000000aa pidns:$space start:77" > unlocked/Lock
touch -d '-11 minutes' "$claim" unlocked/Lock
touch -d '-5 minutes' "unlocked/$results.models_claim"
run "$work/unlocked" stale "$shim"
[ "$(cat stale.rc)" = 1 ] || failed "a search beside a stale claim: exit $(cat stale.rc)"
said="Process 4242 on host nodeA holds the claim <work>/unlocked/$results.mipf_data_claim and has not renewed it for 11 minutes: its run may be gone, or stopped, or cut off from this folder; once that run is known to be gone, \"take up <work>/unlocked/$results.mipf_data_claim\" (or removing the file) frees it; nothing done"
said="$said
Process 4242 on host nodeA holds the claim <work>/unlocked/$results.models_claim, last renewed 5 minutes ago (a run at work renews it every 30 s): once that run is known to be gone, \"take up <work>/unlocked/$results.models_claim\" frees it
Lock file <work>/unlocked/Lock: claim of process 4242 on host nodeA (tensor product 12466), last renewed 11 minutes ago: once its run is known to be gone, \"take up <work>/unlocked/Lock\" removes it "
[[ "$(mask < stale.out)" == *"$said"* ]] || failed "a search beside stale claims said: $(mask < stale.out | tail -6)"
[ "$(cat "$claim")" = "nodeA 4242 00000000000000aa $space 77" ] || failed "the stale claim was not left as it stood"
[ -e "unlocked/$results.models_claim" ] && [ -e unlocked/Lock ] || failed "a claim named was taken"
[ ! -e "unlocked/$results.mipf_data" ] || failed "a search beside a stale claim left its .mipf_data"

# The way on: each claim named taken up, from the one message.
mask < stale.out | grep -o '"take up [^"]*"' | sed 's/^"//; s/"$//; s#<work>#'"$work"'#' > takeup.cmd
[ "$(wc -l < takeup.cmd)" = 3 ] || failed "the ways on named: $(cat takeup.cmd)"
HOME="$home/stale" LD_PRELOAD="$shim" "$tarvik" -b takeup.cmd > takeup.out 2>&1 < /dev/null ||
    failed "take up: $(mask < takeup.out | tail -3)"
[ ! -e "$claim" ] && [ ! -e unlocked/Lock ] && [ ! -e "unlocked/$results.models_claim" ] ||
    failed "take up left a claim"
run "$work/unlocked" again "$shim"
[ "$(cat again.rc)" = 0 ] || failed "the search after take up: exit $(cat again.rc): $(mask < again.out | tail -3)"
cmp -s "locked/$results.analysed" "unlocked/$results.analysed" ||
    failed "the search after take up: its results differ from a search with locks"
left=$(find unlocked -name '*_claim*')
[ -z "$left" ] || failed "left behind: $left"
exit $fail

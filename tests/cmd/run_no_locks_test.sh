#!/usr/bin/env bash
# Where the file system keeps no locks (a shim makes every lock fail with ENOLCK), a filter, the
# tachyon check, the indices and a generic search with its model scan keep apart from other runs
# by files that name their process, and the log and the search's numbering go on unclaimed: each
# run says which once for each folder, ends as a run with locks does (exit 0, the same files), and
# leaves no claim, record or temporary. Two searches started together there, on the same candidates under
# two output names, are kept apart by "Lock" alone: the database and the results are those of one
# search.
set -u
tarvik=$(readlink -f "$1")
shim=$(readlink -f "$2")
source "$(dirname "$0")/runner_common.sh"
cd "$work"
# The shim comes before the sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

theory='tensor\ng a 2 1\ng a 1 1\ng u 30\ng u 20\ncompute spectrum\nset Heterotic factors 4\n'
run() { # OUTPUT-FOLDER HOME NAME [PRELOAD]: the command file NAME.cmd, its exit code in NAME.rc
    sed "s#<out>#$1#" "$3.cmd" > "$3.run"
    HOME="$2" LD_PRELOAD="${4:-}" "$tarvik" -b "$3.run" > "$3.$(basename "$1").out" 2>&1 < /dev/null
    echo $? > "$3.$(basename "$1").rc"
}
printf "set OutputDir <out>\n${theory}compute heterotic\nadd filter 1 1 1 4\ncompute filter\ncompute filter\n" > filter.cmd
printf 'set OutputDir <out>\ntensor\ng d 8 1\nset Super on\ncompute spectrum\ncheck tachyon\n' > tachyon.cmd
printf 'set log on\nalgebra a 2 3\nindices 4\nprint 6*7\n' > indices.cmd
search() { # OUTPUT-PREFIX
    printf 'set OutputDir <out>\nbuild cy 12466\nset SM_search Nfamily 2\ncollect simple_current_invariants\nselect invariant 17\nset OutputFilePrefix %s\nsearch generic_sm 32 33\n' "$1"
}
search N > search.cmd
mkdir locked unlocked "$home/locked" "$home/unlocked"
for name in filter tachyon indices search; do
    run "$work/locked" "$home/locked" $name
    run "$work/unlocked" "$home/unlocked" $name "$shim"
done

byName=' keeps no file locks (No locks available): runs there are kept apart by claims that name their process instead, and a record a killed run left there is judged by its process number'
unclaimed=' keeps no file locks (No locks available): this run writes its files there unclaimed, and runs at once in it are not kept apart'
for name in filter tachyon indices search; do
    [ "$(cat $name.unlocked.rc)" = 0 ] || failed "$name without locks: exit $(cat $name.unlocked.rc): $(mask < $name.unlocked.out | grep -v '^ *$' | tail -3)"
    [ "$(cat $name.locked.rc)" = 0 ] || failed "$name with locks: exit $(cat $name.locked.rc)"
    grep -q 'keeps no file locks' $name.locked.out && failed "$name with locks said it had none"
done
# Once for each folder: the filter's folder in its run, the tachyon check's in its, the library
# in the run of the indices, and the folder of its log, which is written unclaimed.
folders() { mask < "$1" | grep -F "$2" | sed "s#^Folder \(.*\)$2\$#\1#" | sort | tr '\n' ' '; }
[ "$(folders filter.unlocked.out "$byName")" = "$(cd unlocked && ls -d "$work"/unlocked/N_TensorA2* | sed "s#$work#<work>#") " ] ||
    failed "the filter said: $(folders filter.unlocked.out "$byName")"
[ "$(folders tachyon.unlocked.out "$byName")" = "<work>/unlocked/N_Tensor " ] ||
    failed "the tachyon check said: $(folders tachyon.unlocked.out "$byName")"
[ "$(folders indices.unlocked.out "$byName")" = "<home>/unlocked/Library/Tarvik " ] ||
    failed "the indices said: $(folders indices.unlocked.out "$byName")"
[ "$(folders indices.unlocked.out "$unclaimed")" = "<home>/unlocked/Logs " ] ||
    failed "the indices said of the log: $(folders indices.unlocked.out "$unclaimed")"
[ "$(folders search.unlocked.out "$unclaimed")" = "<work>/unlocked " ] ||
    failed "the search said: $(folders search.unlocked.out "$unclaimed")"
[ "$(folders search.unlocked.out "$byName")" = "<work>/unlocked/N_Tensor12466 " ] ||
    failed "the search said of its folder: $(folders search.unlocked.out "$byName")"
# What the runs wrote is what runs with locks write, and nothing of the program's own stays.
(cd locked && find . -type f | sort) > locked.files
(cd unlocked && find . -type f | sort) > unlocked.files
cmp -s locked.files unlocked.files || failed "files: $(diff locked.files unlocked.files)"
while read -r file; do
    cmp -s "locked/$file" "unlocked/$file" || failed "$file differs without locks"
done < locked.files
for file in Library/Tarvik/A2_indices Library/Tarvik/A2_characters; do
    cmp -s "$home/locked/$file" "$home/unlocked/$file" || failed "$file differs without locks"
done
left=$(find "$work/unlocked" "$home/unlocked" -name '*_claim' -o -name '*.group*' -o -name '*.part*' -o -name '*.kept*' -o -name 'Lock*' -o -name '*.pre_models')
[ -z "$left" ] || failed "left behind: $left"

# Two searches at once.
search M > second.cmd
mkdir pair "$home/pair"
run "$work/pair" "$home/pair" search "$shim" &
run "$work/pair" "$home/pair" second "$shim"
wait
[ "$(cat search.pair.rc) $(cat second.pair.rc)" = "0 0" ] ||
    failed "two searches without locks: exit $(cat search.pair.rc) and $(cat second.pair.rc)"
results='Tensor12466/Susy_MIPF__017[32:33].analysed'
cmp -s locked/Models.list pair/Models.list || failed "two searches without locks: Models.list differs from one search's"
for prefix in N M; do
    cmp -s "locked/N_$results" "pair/${prefix}_$results" ||
        failed "two searches without locks: the results under $prefix differ from one search's"
done
[ -z "$(find pair -name 'Lock*' -o -name '*.pre_models')" ] || failed "two searches without locks left a claim"
exit $fail

#!/bin/bash
# A finished job run again under other settings (a generic search with two families, a quartet
# search with "new_search on"), killed (kill -9, by strace) at each of the first renames or links
# of its start, those that move the files aside: wherever it is cut, the job marker says
# "Finished" only beside the files of the finished search, all of them in their places.
# Skipped (exit 77) without strace.
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
command -v strace > /dev/null || { echo "skipped: needs strace"; exit 77; }
# The searches write under the home folder.
cd "$home"
run() { HOME=$home "$@" > /dev/null 2>&1; }
calls=rename,renameat,renameat2,link,linkat
job=$'build cy 123418\nselect invariant 3\n'
for search in generic_sm standard_model; do
    again='set SM_search Nfamily 2'
    [ $search = standard_model ] && again='set SM_search new_search on'
    rm -rf "$work/finished" N_Tensor123418
    printf '%ssearch %s\nfinish\n' "$job" $search > "$work/first.cmd"
    printf '%s%s\nsearch %s\nfinish\n' "$job" "$again" $search > "$work/again.cmd"
    run "$tarvik" -b "$work/first.cmd"
    [ "$(cat N_Tensor123418/*.finish 2> /dev/null)" = Finished ] || failed "$search: not finished"
    mv N_Tensor123418 "$work/finished"
    for k in 1 2 3 4; do
        rm -rf N_Tensor123418
        cp -a "$work/finished" N_Tensor123418
        run strace -f -o /dev/null -e trace=$calls -e inject=$calls:signal=KILL:when=$k \
            "$tarvik" -b "$work/again.cmd"
        rc=$?
        [ $rc = 0 ] && break
        [ "$(cat N_Tensor123418/*.finish 2> /dev/null)" = Finished ] || continue
        for f in "$work"/finished/*; do
            [ -e "N_Tensor123418/${f##*/}" ] ||
                failed "$search cut at rename $k: \"Finished\" beside ${f##*/} moved aside"
        done
    done
done
exit $fail

#!/usr/bin/env bash
# Four background runs of "search generic_sm" at once on the colour ranges 0-10, 10-20, 20-30 and
# 30-40 of the Gepner model 122224 with invariant 43, all into one output directory (a throw-away
# HOME), as cluster jobs share one: every run ends with exit code 0, every range leaves its ".none"
# marker or a complete ".models", a "Models.list" (when one was written) holds model k on line k,
# and no lock file or ".pre_models" is left behind.
set -u
tarvik=$1
home=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$home" "$work"' EXIT
cd "$work"
ranges=("0 10" "10 20" "20 30" "30 40")
pids=()
for r in "${ranges[@]}"; do
    f="range_${r% *}.cmd"
    cat > "$f" <<END
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
search generic_sm $r
END
    HOME="$home" "$tarvik" -b "$f" > "$f.log" 2>&1 < /dev/null &
    pids+=($!)
done
fail=0
for k in "${!pids[@]}"; do
    if ! wait "${pids[$k]}"; then
        echo "range ${ranges[$k]} ended with a failure:"
        cat "range_${ranges[$k]% *}.cmd.log"
        fail=1
    fi
done
dir="$home/N_Tensor122224"
for r in "${ranges[@]}"; do
    base="$dir/Susy_MIPF__043[${r% *}:${r#* }]"
    if [ -f "$base.none" ]; then
        continue
    fi
    if [ -f "$base.models" ] &&
        tail -n 1 "$base.models" | grep -Eq '^(-1 ){12}name (-1|0)$'; then
        continue
    fi
    echo "range $r left neither a .none marker nor a complete .models"
    fail=1
done
if [ -f "$home/Models.list" ] &&
    ! awk 'NF != 61 || $57 != NR { bad = 1 } END { exit bad }' "$home/Models.list"; then
    echo "Models.list is not numbered line by line"
    fail=1
fi
if [ -e "$home/Lock" ] || ls "$dir"/*.pre_models > /dev/null 2>&1; then
    echo "a lock file or a .pre_models file was left behind"
    fail=1
fi
ls "$dir"
exit $fail

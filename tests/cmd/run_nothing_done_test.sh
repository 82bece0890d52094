#!/usr/bin/env bash
# Background jobs whose scan or search does nothing of what it was asked: each ends as on an
# error (exit code 1, a last line that names it, no later command, so no ".finish"), with a line
# that says what was not found, and leaves no result that a later run would take as an answer
# (".none", ".stat"). A scan of a ".models" that holds its end line alone does what it was asked
# (its results completed) and the job goes on to "finish"; so does its scan again, once the scan
# that completed the results removed the ".models": nothing is left to do.
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
cd "$work"
line='9 22266 31 0 9 198 222 9 3 2 2 1 U4S2O2_VVV_1_9 0'
end='-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1'
invariant=$'build cy 122224\nset Selection symmetric on\nset Reject permutations on
collect simple_current_invariants\nselect invariant 43'
# An exceptional invariant has no orientifold list, whatever its Klein bottles: no search or scan
# of its orientifolds has anything to do on it.
exceptional=$'build cy 123418\nselect invariant 3\nmake bulk exceptional'
no_list='Invariant 3 has no orientifold list to search: the searches run over the list of a symmetric simple-current invariant'
# name | the file's text (none: no file) | the job's commands | a line the job says | its last line
cases=(
    "model_number|$line|scan tadpoles x.models 99999|No line of x.models is of model 99999; nothing is scanned|Nothing scanned; terminating execution"
    "empty_file||scan tadpoles x.models|x.models holds no model line (it is empty, cut short, or still being written); nothing is scanned|Nothing scanned; terminating execution"
    "damaged_lines|9 22266 31 zero|scan tadpoles x.models|x.models holds no model line (it is empty, cut short, or still being written); nothing is scanned|Nothing scanned; terminating execution"
    "plain_file_number|$line|scan tadpoles x.lines 99999|No line of x.lines is of model 99999; nothing is scanned|Nothing scanned; terminating execution"
    "instanton_number|$line|scan instanton x.models 99999|No line of x.models is of model 99999; nothing is scanned|Nothing scanned; terminating execution"
    "equal_bounds|-|$invariant
search generic_sm 7 7|No colour stack a with 7 <= a < 7 (of 40 usable boundaries); nothing is searched|Nothing searched; terminating execution"
    "bounds_beyond|-|$invariant
search generic_sm 50 60|No colour stack a with 50 <= a < 40 (of 40 usable boundaries); nothing is searched|Nothing searched; terminating execution"
    "exceptional_quartet|-|$exceptional
search standard_model|$no_list|Nothing searched; terminating execution"
    "exceptional_generic|-|$exceptional
search generic_sm|$no_list|Nothing searched; terminating execution"
    "exceptional_branescan|-|$exceptional
branescan|This invariant has no orientifold list to scan|Nothing scanned; terminating execution"
    "end_line_alone|$end|scan tadpoles x.models|-|-"
    "model_minus_one|$line|scan tadpoles x.models -1|No line of x.models is of model -1; nothing is scanned|Nothing scanned; terminating execution"
    "instanton_minus_one|$line|scan instanton x.models -1|No line of x.models is of model -1; nothing is scanned|Nothing scanned; terminating execution"
    "scanned_again|$end|scan tadpoles x.models
scan tadpoles x.models|-|-"
    "scanned_model_again|$end|scan tadpoles x.models
scan tadpoles x.models 9|No line of x.models is of model 9 (its lines are listed in|Nothing scanned; terminating execution"
    "instanton_after_scan|$end|scan tadpoles x.models
scan instanton x.models 9|No line of x.models is of model 9; nothing is scanned|Nothing scanned; terminating execution"
)
for c in "${cases[@]}"; do
    IFS='|' read -r -d '' name text commands said last <<< "$c"
    last=${last%$'\n'}
    rm -rf "$home"/* "$home"/.[!.]* x.* job.cmd
    if [ "$text" != - ]; then
        [ -z "$text" ] && : > x.models || printf '%s\n' "$text" > x.models
        cp x.models x.lines
    fi
    printf '%s\nprint after\nfinish\n' "$commands" > job.cmd
    out=$(HOME="$home" "$tarvik" -b job.cmd 2>&1 < /dev/null)
    rc=$?
    finished=$(find "$home" -name '*.finish' | wc -l)
    if [ "$last" = - ]; then
        [ $rc = 0 ] && [ "$finished" = 1 ] && grep -qx after <<< "$out" ||
            failed "$name: exit code $rc, $finished .finish, output: $(tail -5 <<< "$out")"
        continue
    fi
    [ $rc = 1 ] || failed "$name: exit code $rc, not 1"
    [ "$finished" = 0 ] || failed "$name: a .finish was written"
    answers=$(find "$home" -name '*.none' -o -name '*.stat')
    [ -z "$answers" ] || failed "$name: it left $answers"
    grep -qx after <<< "$out" && failed "$name: the command after it ran"
    grep -qF -- "$said" <<< "$out" || failed "$name: no line \"$said\" in: $(tail -8 <<< "$out")"
    grep -qxF -- "$last" <<< "$out" || failed "$name: no line \"$last\" in: $(tail -8 <<< "$out")"
done
exit $fail

#!/usr/bin/env bash
# A job run as a cluster job is started ("tarvik -b job.cmd", or "tarvik job.cmd" with the prompt
# after its files) that meets an error which ends a background run (a refusal of the tadpole check;
# a search whose write fails under a file-size limit): the lines after it are left out, also those
# of a second command file, no ".finish" is written, and the run ends with exit code 1, also where
# lines piped in after the files run at the prompt ("finish" among them marks nothing). A question
# that a background run answers and carries on past ends the file in neither form, and a file that
# does not open is skipped and makes the exit code 1. Lines piped in with their answers
# ("tarvik < job.cmd") decide as at the prompt: "Ignore" carries the job on to "finish". Failures
# of other kinds (an output file that does not open, none named, a command not known, a command
# file to load that is missing, an expression cut short) end both forms alike, and no output goes
# to a stand-in file the user never named.
# Lines piped in are the prompt: each runs, once, also after a failure, but a command that failed
# or was stopped makes the run end with exit code 1 and "finish" mark nothing, as after the command
# files; a question takes a piped line only where it is one of its answers (another line runs as
# the next command, the question taking what the end of input takes), and no file name is asked
# for. Standard input run as a command file ("tarvik /dev/stdin < job.cmd") is not read again at
# the prompt.
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

refusal=$'set Super off\nalgebra a 1 1\nset kleinbottle 1\ncheck CP 0:3'
search=$'build cy 12466\nset SM_search Nfamily 2\ncollect simple_current_invariants
select invariant 17\nsearch generic_sm 32 33'
# su(2) at level 2 has no superstring data: the solve asks whether to go on, and a background run
# takes "No", says why, and goes on.
declined=$'algebra a 1 2\nset Super on\nsolve tadpole'
printf 'print second\n' > second.cmd
# An output file in a folder that does not exist: no stand-in takes its place.
unopened="$work/no_such_folder/out.txt"
unopenable="file $unopened"
# Turned on in a job's file, "interactive" brings back no question: nobody is there to answer, and
# the lines piped in after the files are no answers. "Quit" at the prompt after them ends the run
# as its other ends do.
interactive=$'set interactive on\n'
# An output copy that cannot be put in place at the end of the run (a folder stands at its name by
# then): the job did not do all it was asked, in whatever form its lines came.
copyLost=$'file ~/out.txt\nprint {the only copy}\nsystem mkdir ~/out.txt'
failedSaid='A command of the command files failed or was stopped; exit code 1'
pipedSaid() { # LINE TEXT: what ends a run whose line piped in failed
    echo "A command piped in failed or was stopped (line $1: $2); exit code 1"
}

# name | job | how it is run ("<": its lines piped in, pipe: the same through a pipe, stdin: the
# job as the command file /dev/stdin) | what follows the job's lines in the pipe, or is piped in
# after the files (- nothing) | file-size limit in KiB (- none) | exit code | whether the line
# after the job ran and ".finish" was written (ran), the line ran and nothing was marked
# (unmarked), or neither (left) | a line said
cases=(
    "refusal -b|$refusal|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "refusal file|$refusal|job.cmd|-|-|1|left|Command failed; the rest of the command files is not run"
    "refusal two files|$refusal|job.cmd second.cmd|-|-|1|left|Error occurred on line 4, file job.cmd"
    "refusal file, lines piped after|$refusal|job.cmd|print typed\nfinish|-|1|left|A command of the command files failed or was stopped: the job is not marked finished"
    "refusal file, the exit said|$refusal|job.cmd|-|-|1|left|A command of the command files failed or was stopped; exit code 1"
    "refusal piped, answered Ignore|$refusal|<|Ignore|-|0|ran|-"
    "write -b|$search|-b job.cmd|-|4|1|left|(File too large); the search stopped"
    "write file|$search|job.cmd|-|4|1|left|Error occurred on line 5, file job.cmd"
    "declined -b|$declined|-b job.cmd|-|-|0|ran|Tadpole conditions not solved: the space-time reading is inconsistent"
    "declined file|$declined|job.cmd|-|-|0|ran|Tadpole conditions not solved: the space-time reading is inconsistent"
    "declined piped, answered|$declined|<|No|-|0|ran|Tadpole conditions not solved: the space-time reading is inconsistent"
    "unopened file|$declined|missing.cmd job.cmd|-|-|1|ran|cannot open input file missing.cmd"
    "unopened file -b|$declined|-b missing.cmd job.cmd|-|-|1|ran|cannot open input file missing.cmd"
    "output unopenable -b|$unopenable|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "output unopenable file|$unopenable|job.cmd|-|-|1|left|Command failed; the rest of the command files is not run"
    "output unopenable file, lines piped after|$unopenable|job.cmd|print typed\nfinish|-|1|left|Cannot open $unopened (No such file or directory)"
    "output unnamed -b|file|-b job.cmd|-|-|1|left|No file specified"
    "output unnamed file|file|job.cmd|-|-|1|left|Error occurred on line 1, file job.cmd"
    "unknown command -b|frobnicate 3|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "unknown command file|frobnicate 3|job.cmd|-|-|1|left|Command failed; the rest of the command files is not run"
    "load missing -b|load missing.cmd|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "load missing file|load missing.cmd|job.cmd|-|-|1|left|Command failed; the rest of the command files is not run"
    "expression -b|evaluate (1+|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "expression file|evaluate (1+|job.cmd|-|-|1|left|Command failed; the rest of the command files is not run"
    "Quit at the prompt after a failure|frobnicate 3|job.cmd|print typed\n$refusal\nQuit|-|1|left|$failedSaid"
    "Quit at another question after a failure|frobnicate 3|job.cmd|print typed\nfile $unopened\nQuit|-|1|left|$failedSaid"
    "interactive on, output unopenable file|$interactive$unopenable|job.cmd|print typed\nfinish|-|1|left|Command failed; the rest of the command files is not run"
    "interactive on, refusal file|$interactive$refusal|job.cmd|Ignore\nprint typed\nfinish|-|1|left|$failedSaid"
    "interactive on, refusal -b|$interactive$refusal|-b job.cmd|-|-|1|left|Syntax error; terminating execution"
    "interactive on, declined file|$interactive$declined|job.cmd|print typed|-|0|ran|Tadpole conditions not solved: the space-time reading is inconsistent"
    "interactive on, unnamed file|${interactive}file|job.cmd|print typed|-|1|left|No file specified"
    "refusal piped, unanswered|$refusal|<|-|-|1|unmarked|\"print after\" is no answer; taken as Stop"
    "refusal piped, the exit said|$refusal|<|-|-|1|unmarked|$(pipedSaid 4 'check CP 0:3')"
    "refusal piped, answered quit|$refusal|<|quit|-|1|left|$(pipedSaid 4 'check CP 0:3')"
    "refusal piped through a pipe|$refusal|pipe|-|-|1|unmarked|$(pipedSaid 4 'check CP 0:3')"
    "declined piped, unanswered|$declined|<|-|-|1|unmarked|\"print after\" is no answer; taken as Stop"
    "unknown command piped|frobnicate 3|<|-|-|1|unmarked|A command piped in failed or was stopped (line 1: frobnicate 3): the job is not marked finished"
    "output unopenable piped|$unopenable|<|-|-|1|unmarked|Cannot open $unopened (No such file or directory)"
    "output unnamed piped|file|<|-|-|1|unmarked|No file specified"
    "write piped|$search|<|-|4|1|unmarked|(File too large); the search stopped"
    "refusal as standard input|$refusal|stdin|-|-|1|left|Standard input was run as a command file; it is not read again"
    "declined as standard input|$declined|stdin|-|-|0|ran|Standard input was run as a command file; it is not read again"
    "output copy lost -b|$copyLost|-b job.cmd|-|-|1|ran|its output is kept in"
    "output copy lost piped|$copyLost|<|-|-|1|ran|its output is kept in"
    "output copy lost as standard input|$copyLost|stdin|-|-|1|ran|its output is kept in"
)
for c in "${cases[@]}"; do
    IFS='|' read -r -d '' name job how piped limit code outcome said <<< "$c"
    said=${said%$'\n'}
    rm -rf "$home"/* "$home"/.[!.]*
    if [ "$how" = "<" ] || [ "$how" = pipe ]; then
        if [ "$piped" = - ]; then
            printf '%s\nprint after\nfinish\n' "$job" > job.cmd
        else
            printf '%s\n%b\nprint after\nfinish\n' "$job" "$piped" > job.cmd
        fi
        : > after.in
    else
        printf '%s\nprint after\nfinish\n' "$job" > job.cmd
        if [ "$piped" = - ]; then : > after.in; else printf '%b\n' "$piped" > after.in; fi
    fi
    # The limit is the program's alone: what it prints goes through a pipe.
    out=$(
        [ "$limit" = - ] || ulimit -S -f "$limit"
        if [ "$how" = "<" ]; then
            HOME="$home" "$tarvik" < job.cmd 2>&1
        elif [ "$how" = pipe ]; then
            cat job.cmd | HOME="$home" "$tarvik" 2>&1
        elif [ "$how" = stdin ]; then
            HOME="$home" "$tarvik" /dev/stdin < job.cmd 2>&1
        else
            # shellcheck disable=SC2086
            HOME="$home" "$tarvik" $how < after.in 2>&1
        fi
        echo "exit code $?"
    )
    out=$(tr '\r' '\n' <<< "$out")
    finished=$(find "$home" -name '*.finish' | wc -l)
    [[ $out == *$'\n'"exit code $code" ]] || failed "$name: not exit code $code: $(tail -4 <<< "$out")"
    if [ "$outcome" = left ]; then
        grep -qx after <<< "$out" && failed "$name: the line after it ran"
        grep -qx second <<< "$out" && failed "$name: the second command file ran"
    else
        grep -qx after <<< "$out" || failed "$name: the line after it did not run"
    fi
    [ "$(grep -cx after <<< "$out")" -le 1 ] || failed "$name: the line after it ran twice"
    [ "$outcome" = ran ] && [ "$finished" != 1 ] && failed "$name: no .finish was written"
    [ "$outcome" != ran ] && [ "$finished" != 0 ] && failed "$name: a .finish was written"
    [ "$piped" = - ] || [ "$how" = "<" ] || [ "$how" = pipe ] || grep -qx typed <<< "$out" ||
        failed "$name: the lines piped in after the files did not run"
    grep -qE 'Enter file name|Invalid input' <<< "$out" && failed "$name: a job line was asked for"
    grep -q 'Writing to' <<< "$out" && failed "$name: the output went to a stand-in"
    [ "$said" = - ] || grep -qF -- "$said" <<< "$out" ||
        failed "$name: no line \"$said\" in: $(tail -8 <<< "$out")"
done
exit $fail

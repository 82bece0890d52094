#!/usr/bin/env bash
# Background runs ended by a signal while "file" copies their output.
# - SIGTERM (a batch system's time limit), SIGHUP (the terminal of a job that was not started with
#   nohup went away), SIGQUIT (Ctrl-\) and Ctrl-C end the run as a stop does: the computation
#   stops at its next check, the rest of the command file is left out, the copy is put in place of
#   its file, whole to the line that says how the run ended, and the process ends by that signal.
#   So does Ctrl-\ typed at a terminal, at the prompt, while a command computes and while a shell
#   command runs.
# - kill -9 leaves the copy beside its file, as "out.txt.copy", the process and the host, whole
#   to the last line printed, and a later run that writes in that folder leaves it there.
# - Standard output into a pipe whose reader has gone ("| head", a pager quit) ends the run as the
#   terminal going away does, in the background and at the prompt alike.
# - A shell command that runs meanwhile gets the signal too, also when stopped, and at a terminal
#   it is in the job of the program.
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

cat > long.cmd << 'EOF'
file ~/out.txt
print before
i=0
while {i<100000000} {i=i+1}
print after
file off
EOF

# Starts long.cmd in the background (Ctrl-C and Ctrl-\ at their defaults, as at a terminal: a
# background job of a script inherits them ignored), waits (at most 60 seconds) until its copy holds its first
# line, and sends signal $1; sets $pid and $code (the exit code as the shell gives it). A run
# that does not end within two minutes is killed.
endWith() {
    local copy watchdog
    HOME="$home" env --default-signal=INT,QUIT "$tarvik" -b long.cmd > run.out 2>&1 < /dev/null &
    pid=$!
    (for ((j = 0; j < 1200; j++)); do
        sleep 0.1
        kill -0 $pid 2> /dev/null || exit 0
    done
    kill -KILL $pid) &
    watchdog=$!
    for ((i = 0; i < 600; i++)); do
        copy=$(cat "$home"/out.txt.copy* 2> /dev/null)
        [ "$copy" = before ] && break
        sleep 0.1
    done
    [ "$copy" = before ] || failed "$1: the copy never held its first line: $(cat run.out)"
    kill -s "$1" "$pid"
    wait "$pid"
    code=$?
    wait $watchdog
}

# No core file, should the signal's end leave one.
ulimit -c 0
for sig in TERM HUP INT QUIT; do
    rm -f "$home"/out.txt*
    endWith $sig
    [ $code -eq $((128 + $(kill -l $sig))) ] || failed "SIG$sig: the run ended with $code"
    # The command stopped says so: the loop, or the command of its body it was running.
    expected='before
"while" interrupted
Signal SIG'$sig' received; terminating
CPU time used <time> seconds'
    [ "$(mask < "$home/out.txt" | sed 's/^"i=i+1" interrupted$/"while" interrupted/')" = \
        "$expected" ] ||
        failed "SIG$sig: the copy is not in place whole: $(ls "$home"; cat "$home/out.txt")"
    cmp -s "$home/out.txt" <(tail -n 4 run.out) || failed "SIG$sig: $(cat run.out)"
    compgen -G "$home/out.txt.*" > /dev/null && failed "SIG$sig: a temporary is left: $(ls "$home")"
done

rm -f "$home"/out.txt*
endWith KILL
copy="$home/out.txt.copy$pid@$(hostname)"
[ "$(cat "$copy")" = before ] || failed "kill -9: no copy $copy: $(ls "$home")"
printf 'file ~/other.txt\nprint hello\nfile off\n' > other.cmd
HOME="$home" "$tarvik" -b other.cmd > /dev/null 2>&1 < /dev/null
[ "$(cat "$home/other.txt")" = hello ] || failed "the later run wrote no file"
[ "$(cat "$copy")" = before ] || failed "kill -9: a later run removed the copy: $(ls "$home")"
[ -e "$home/out.txt" ] && failed "kill -9: a copy cut short was put in place"

# The reader goes once the loop has begun; the loop prints on until the run hears that nobody
# reads.
cat > printing.cmd << 'EOF'
file ~/out.txt
print before
k=0
while {k<100000000} {k=k+1; print {k}}
print after
file off
EOF
for how in -b prompt; do
    rm -f "$home"/out.txt*
    if [ $how = -b ]; then
        HOME="$home" timeout -s KILL 120 "$tarvik" -b printing.cmd 2> run.err < /dev/null |
            grep -q -m 1 -x 2
    else
        HOME="$home" timeout -s KILL 120 "$tarvik" 2> run.err < printing.cmd | grep -q -m 1 -x 2
    fi
    code=${PIPESTATUS[0]}
    what="$how, reader gone"
    [ $code -eq 141 ] || failed "$what: the run ended with $code: $(cat run.err)"
    compgen -G "$home/out.txt.*" > /dev/null && failed "$what: a temporary is left"
    if [ ! -f "$home/out.txt" ]; then
        failed "$what: the copy is not in place: $(ls "$home")"
        continue
    fi
    [ "$(head -n 1 "$home/out.txt")" = before ] || failed "$what: $(head -n 3 "$home/out.txt")"
    [ "$(mask < "$home/out.txt" | tail -n 2)" = 'Signal SIGPIPE received; terminating
CPU time used <time> seconds' ] || failed "$what: $(tail -n 3 "$home/out.txt")"
    grep -q ' interrupted$' "$home/out.txt" || failed "$what: no stop said: $(tail -n 3 "$home/out.txt")"
    grep -qx after "$home/out.txt" && failed "$what: the rest of the input ran"
done

# The reader of the copy goes (a pager quit) while standard output is still read: a failed write
# of the copy, asked as a full disk is asked, and the answers "OK", "Stop" and "Auto" give the
# prompt back; only standard output's reader going away ends a run, and it ends with exit code 1,
# as a job piped in whose command failed. The loop prints more than a pipe holds, so that it
# writes on after the reader has gone.
rm -f pager
mkfifo pager
for answer in OK Stop Auto; do
    what="the copy's reader gone, answer $answer"
    head -c 100 pager > /dev/null &
    reader=$!
    printf 'file pager\nk=0\nwhile {k<100000} {k=k+1; print {k}}\n%s\nprint 4242\n' "$answer" |
        HOME="$home" timeout -s KILL 120 "$tarvik" > run.out 2>&1
    code=$?
    wait $reader
    [ $code -eq 1 ] || failed "$what: the run ended with $code: $(tail -n 3 run.out)"
    grep -q "^Could not write file pager (Broken pipe)" run.out ||
        failed "$what: no question: $(tail -n 3 run.out)"
    grep -qx 4242 run.out || failed "$what: the session did not go on: $(tail -n 3 run.out)"
done

# A shell command running when a signal asks the run to end gets the signal too: it ends at once,
# not when it would have ended by itself. The command records the signal it got; a Ctrl-C or a
# SIGQUIT (not trapped) ends it without a record. In the background the signal goes to the program
# alone; at a prompt fed through a pipe, a Ctrl-C sent to the program alone reaches the command
# too. SIGQUIT then ends the run as it does at any other moment, by that signal, with the copy in
# place.
cat > child.sh << 'EOF'
trap 'echo TERM > "$HOME/child.end"; exit 1' TERM
trap 'echo HUP > "$HOME/child.end"; exit 1' HUP
: > "$HOME/child.started"
sleep 20
echo done > "$HOME/child.end"
EOF
printf 'file ~/out.txt\nprint before\nsystem sh %s/child.sh\nprint after\nfile off\n' "$work" \
    > system.cmd
# The copy of the run in $1 is in place, whole to the line of signal $2, with nothing run after.
inPlaceWithSignal() {
    compgen -G "$home/out.txt.*" > /dev/null && failed "$1: a temporary is left: $(ls "$home")"
    if [ ! -f "$home/out.txt" ]; then
        failed "$1: the copy is not in place: $(ls "$home")"
        return
    fi
    [ "$(head -n 1 "$home/out.txt")" = before ] || failed "$1: $(cat "$home/out.txt")"
    [ "$(mask < "$home/out.txt" | tail -n 2)" = "Signal SIG$2 received; terminating
CPU time used <time> seconds" ] || failed "$1: the copy ends: $(tail -n 3 "$home/out.txt")"
    grep -qx after "$home/out.txt" && failed "$1: the rest of the input ran"
}
for how in TERM HUP INT QUIT prompt; do
    rm -f "$home"/out.txt* "$home"/child.*
    if [ $how = prompt ]; then
        HOME="$home" env --default-signal=INT "$tarvik" > run.out 2>&1 < system.cmd &
    else
        HOME="$home" env --default-signal=INT,QUIT "$tarvik" -b system.cmd > run.out 2>&1 \
            < /dev/null &
    fi
    pid=$!
    for ((i = 0; i < 600; i++)); do
        [ -e "$home/child.started" ] && break
        sleep 0.1
    done
    kill -s ${how/prompt/INT} $pid
    wait $pid
    code=$?
    ended=$(cat "$home/child.end" 2> /dev/null)
    case $how in
    TERM | HUP | QUIT)
        # SIGQUIT, not trapped, ends the command without a record.
        [ "$ended" = "${how/QUIT/}" ] ||
            failed "SIG$how during \"system\": the command ended with \"$ended\""
        [ $code -eq $((128 + $(kill -l $how))) ] || failed "SIG$how during \"system\": exit $code"
        inPlaceWithSignal "SIG$how during \"system\"" $how ;;
    *)
        [ -z "$ended" ] || failed "$how, Ctrl-C during \"system\": the command ended with \"$ended\""
        grep -q '^"system" interrupted$' run.out || failed "$how, Ctrl-C: $(cat run.out)" ;;
    esac
done

# A kill of the run's whole process group (a batch system's time limit, "timeout -s KILL") ends
# the shell command and what it started with the run, outside a terminal too.
printf ': > "$HOME/child.started"\nsleep 20\necho done > "$HOME/child.end"\n' > grouped.sh
printf 'system sh %s/grouped.sh\nprint after\n' "$work" > grouped.cmd
rm -f "$home"/child.*
HOME="$home" setsid "$tarvik" -b grouped.cmd > run.out 2>&1 < /dev/null &
pid=$!
for ((i = 0; i < 600; i++)); do
    [ -e "$home/child.started" ] && break
    sleep 0.1
done
shell=$(pgrep -P $pid)
command=$(pgrep -P "$shell")
[ -n "$command" ] || failed "the grouped shell command never started: $(cat run.out)"
kill -KILL -- -"$(ps -o pgid= -p $pid | tr -d ' ')"
wait $pid
for each in $shell $command; do
    for ((i = 0; i < 50; i++)); do
        state=$(awk '{print $3}' "/proc/$each/stat" 2> /dev/null)
        [ -z "$state" ] || [ "$state" = Z ] && break
        sleep 0.1
    done
    if [ -n "$state" ] && [ "$state" != Z ]; then
        failed "the run's process group killed: $(tr '\0' ' ' < /proc/$each/cmdline) runs on"
        kill -KILL $each
    fi
done

# Ctrl-C and Ctrl-\ reach the shell command as they reach a command started from a shell: at
# their defaults, whatever this process does with them while it waits.
printf 'system grep SigIgn /proc/self/status\n' > ignored.cmd
ignored=$(HOME="$home" env --default-signal=INT,QUIT "$tarvik" -b ignored.cmd < /dev/null |
    sed -n 's/^SigIgn:\t*//p')
[ -n "$ignored" ] && (((0x$ignored & 0x6) == 0)) ||
    failed "the shell command ignores Ctrl-C or Ctrl-\\: SigIgn $ignored"

# The program's process, started in a pseudo-terminal by "script" (the command in $1 run by sh,
# whatever the caller's SHELL), as a job of that terminal; sets $pid once its shell command has
# started, or fails with what the run printed. The terminal's input stays open (an end of it would
# hang the terminal up) until endAtTerminal. A command that starts the program alone "exec"s it:
# the sh that leads the terminal's session is not an interactive shell, which would ignore
# Ctrl-\, and its death by Ctrl-\ would hang the terminal up under the program.
startAtTerminal() {
    rm -f keyboard
    mkfifo keyboard
    SHELL=/bin/sh env --default-signal=INT,QUIT script -qec "$1" /dev/null < keyboard \
        > /dev/null 2>&1 &
    root=$!
    exec 7> keyboard
    for ((i = 0; i < 600; i++)); do
        pid=$(ps -e -o pid=,ppid=,comm= | awk -v root=$root -v name="$(basename "$tarvik")" '
            { parent[$1] = $2; comm[$1] = $3 }
            END { for (p in comm) if (comm[p] == name) {
                      for (q = p; q in parent && q != root; q = parent[q]) ;
                      if (q == root) print p } }')
        [ -n "$pid" ] && [ -e "$home/child.started" ] && return 0
        sleep 0.1
    done
    failed "at a terminal ($1): the shell command never started: $(cat run.out)"
    endAtTerminal
    return 1
}

endAtTerminal() {
    kill -KILL $(pgrep -P "$pid") $pid $root 2> /dev/null
    exec 7>&-
    wait
}

# At a terminal, where the command shares the terminal's job with the program, a Ctrl-C sent to
# the program alone (not by the terminal, which gives it to the whole job) is passed on too: in
# "-b" it ends the run as a stop.
rm -f "$home"/out.txt* "$home"/child.*
if startAtTerminal "exec env HOME='$home' '$tarvik' -b system.cmd > run.out 2>&1"; then
    kill -INT "$pid"
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    endAtTerminal
    grep -q '^"system" interrupted$' run.out ||
        failed "Ctrl-C sent to the program alone at a terminal: $(cat run.out)"
    grep -qx after run.out && failed "Ctrl-C sent to the program alone: the rest of the input ran"
    [ "$(cat "$home/child.end" 2> /dev/null)" = done ] &&
        failed "Ctrl-C sent to the program alone: the command ran to its end"
fi

# Ctrl-\ typed at the terminal (the signal goes to the whole job): at the prompt (after the command
# file given has run), while a command computes, and while a shell command runs, which it ends too.
for moment in prompt computing system; do
    rm -f "$home"/out.txt* "$home"/child.*
    case $moment in
    prompt) last='system : > "$HOME/child.started"' ;;
    computing) last='system : > "$HOME/child.started"
i=0
while {i<100000000} {i=i+1}' ;;
    system) last="system sh $work/child.sh" ;;
    esac
    printf 'file ~/out.txt\nprint before\n%s\n' "$last" > moment.cmd
    if startAtTerminal "exec env HOME='$home' '$tarvik' moment.cmd"; then
        sleep 0.5
        printf '\034' >&7
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2> /dev/null && failed "Ctrl-\\ at a terminal, $moment: not heard"
        endAtTerminal
        inPlaceWithSignal "Ctrl-\\ at a terminal, $moment" QUIT
        [ $moment = system ] && [ "$(cat "$home/child.end" 2> /dev/null)" = done ] &&
            failed "Ctrl-\\ at a terminal: the shell command ran to its end"
    fi
done

# A run in the background of a shell with job control, whose command reads the terminal: the read
# stops the whole job, as the shell's job control expects (the command stopped alone would hold
# the run where "fg" cannot reach it).
printf 'system sh %s/reader.sh\n' "$work" > reader.cmd
printf ': > "$HOME/child.started"\nread line\n' > reader.sh
rm -f "$home"/child.*
if startAtTerminal "set -m; HOME='$home' '$tarvik' -b reader.cmd > run.out 2>&1 & sleep 60"; then
    for ((i = 0; i < 50; i++)); do
        state=$(awk '{print $3}' "/proc/$pid/stat" 2> /dev/null)
        [ "$state" = T ] && break
        sleep 0.1
    done
    [ "$state" = T ] ||
        failed "a read of the terminal in a background job stopped the command alone: $state"
    endAtTerminal
fi

# A stopped command does not hold a run that is asked to end: it is continued with the signal,
# as the shell's "kill" continues a stopped job.
printf 'system exec sh %s/stopped.sh\nprint after\n' "$work" > stopped.cmd
printf ': > "$HOME/child.started"\nkill -STOP $$\n' > stopped.sh
rm -f "$home"/child.*
HOME="$home" "$tarvik" -b stopped.cmd > run.out 2>&1 < /dev/null &
pid=$!
for ((i = 0; i < 600; i++)); do
    [ -e "$home/child.started" ] && break
    sleep 0.1
done
sleep 0.5
kill -TERM $pid
for ((i = 0; i < 100; i++)); do
    kill -0 $pid 2> /dev/null || break
    sleep 0.1
done
if kill -0 $pid 2> /dev/null; then
    failed "SIGTERM while the shell command is stopped: not heard"
    kill -KILL $(pgrep -P $pid) $pid 2> /dev/null
    wait $pid
else
    wait $pid
    code=$?
    [ $code -eq 143 ] || failed "SIGTERM while the shell command is stopped: exit $code: $(cat run.out)"
fi

exit $fail

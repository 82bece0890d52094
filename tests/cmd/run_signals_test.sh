#!/usr/bin/env bash
# Background runs ended by a signal while "file" copies their output.
# - SIGTERM (a batch system's time limit), SIGHUP (the terminal of a job that was not started with
#   nohup went away) and Ctrl-C end the run as a stop does: the computation stops at its next
#   check, the rest of the command file is left out, the copy is put in place of its file, whole
#   to the line that says how the run ended, and the process ends by that signal.
# - kill -9 leaves the copy beside its file, as "out.txt.copy", the process and the host, whole
#   to the last line printed, and a later run that writes in that folder leaves it there.
# - Standard output into a pipe whose reader has gone ("| head", a pager quit) ends the run as the
#   terminal going away does, in the background and at the prompt alike.
# - A shell command that runs meanwhile gets the signal too.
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

# Starts long.cmd in the background (Ctrl-C at its default, as at a terminal: a background job
# of a script inherits it ignored), waits (at most 60 seconds) until its copy holds its first
# line, and sends signal $1; sets $pid and $code (the exit code as the shell gives it). A run
# that does not end within two minutes is killed.
endWith() {
    local copy watchdog
    HOME="$home" env --default-signal=INT "$tarvik" -b long.cmd > run.out 2>&1 < /dev/null &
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

for sig in TERM HUP INT; do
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

# A shell command running when a signal asks the run to end gets the signal too: it ends at once,
# not when it would have ended by itself. The command records the signal it got; a Ctrl-C (not
# trapped) ends it without a record. In the background the signal goes to the program alone; at a
# prompt fed through a pipe, a Ctrl-C sent to the program alone reaches the command too.
cat > child.sh << 'EOF'
trap 'echo TERM > "$HOME/child.end"; exit 1' TERM
trap 'echo HUP > "$HOME/child.end"; exit 1' HUP
: > "$HOME/child.started"
sleep 20
echo done > "$HOME/child.end"
EOF
printf 'file ~/out.txt\nprint before\nsystem sh %s/child.sh\nprint after\nfile off\n' "$work" \
    > system.cmd
for how in TERM HUP INT prompt; do
    rm -f "$home"/out.txt* "$home"/child.*
    if [ $how = prompt ]; then
        HOME="$home" env --default-signal=INT "$tarvik" > run.out 2>&1 < system.cmd &
    else
        HOME="$home" env --default-signal=INT "$tarvik" -b system.cmd > run.out 2>&1 < /dev/null &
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
    TERM | HUP)
        [ "$ended" = $how ] || failed "SIG$how during \"system\": the command ended with \"$ended\""
        [ $code -eq $((128 + $(kill -l $how))) ] || failed "SIG$how during \"system\": exit $code" ;;
    *)
        [ -z "$ended" ] || failed "$how, Ctrl-C during \"system\": the command ended with \"$ended\""
        grep -q '^"system" interrupted$' run.out || failed "$how, Ctrl-C: $(cat run.out)" ;;
    esac
done

# Ctrl-C and Ctrl-\ reach the shell command as they reach a command started from a shell: at
# their defaults, whatever this process does with them while it waits.
printf 'system grep SigIgn /proc/self/status\n' > ignored.cmd
ignored=$(HOME="$home" env --default-signal=INT,QUIT "$tarvik" -b ignored.cmd < /dev/null |
    sed -n 's/^SigIgn:\t*//p')
[ -n "$ignored" ] && (((0x$ignored & 0x6) == 0)) ||
    failed "the shell command ignores Ctrl-C or Ctrl-\\: SigIgn $ignored"
exit $fail

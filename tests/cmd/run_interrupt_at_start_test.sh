#!/usr/bin/env bash
# Ctrl-C from the first moment the program catches it. Lines piped in: Ctrl-C pressed again and
# again through the start-up and while the prompt waits is noted and nothing more, and the lines
# that come afterwards all run. A background run still ends at Ctrl-C, also during its start-up.
# The runs start with SIGINT at its default action, as a program started at a terminal has it (a
# background job of a script inherits it ignored).
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

# A pause of $1 seconds without starting a process: a read that times out on a pipe nobody
# writes to.
mkfifo pause
exec 4<> pause
pause() {
    read -r -t "$1" -u 4 _
}

# Sends Ctrl-C to process $1 every 2 ms until its output file $2 ends in the prompt, and then a
# few more times at the prompt.
interruptUntilPrompt() {
    local output i
    for ((i = 0; i < 5000; i++)); do
        kill -INT "$1" 2>/dev/null || return 1
        IFS= read -r -d '' output < "$2"
        [ "${output: -2}" = "> " ] && break
        pause 0.002
    done
    for i in 1 2 3; do
        pause 0.05
        kill -INT "$1" 2>/dev/null || return 1
    done
}

fail=0
mkfifo lines
HOME="$home" env --default-signal=INT "$tarvik" < lines > piped.out 2>&1 &
pid=$!
exec 3> lines
if catchesSignal $pid 2 && interruptUntilPrompt $pid piped.out; then
    printf 'algebra a 1 3\nget weight 1\n' >&3
fi
exec 3>&-
wait $pid
echo "exit code $?" >> piped.out
diff -u <(mask <<'END'
<banner>
Using the built-in defaults; "save preferences" keeps your own in "<home>/.Defaults/Tarvik6"
> algebra a 1 3
CFT A1 level 3; 4 primaries (2 simple currents)
> get weight 1
3/4
> 
CPU time used <time> seconds
exit code 0
END
) <(mask < piped.out) || fail=1

# A loop of some seconds, which Ctrl-C cuts short.
printf 'i=0\nwhile {i<200000} {i=i+1}\n' > long.cmd
HOME="$home" env --default-signal=INT "$tarvik" -b long.cmd > background.out 2>&1 < /dev/null &
pid=$!
catchesSignal $pid 2 || { echo "the background run never caught Ctrl-C"; fail=1; }
kill -INT $pid
wait $pid
code=$?
if [ $code -ne $((128 + 2)) ]; then
    echo "the background run ended with $code, not by Ctrl-C:"
    cat background.out
    fail=1
fi
exit $fail

#!/usr/bin/env bash
# A command file is read as a stream, whatever it is: lines piped in as /dev/stdin, a process
# substitution ("-b <(...)") and a named pipe given to "load" run (they were refused as no plain
# file), and SIGTERM is heard while the writer of the pipe is silent.
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

expect() {
    diff -u <(printf '%s\n' "$2") <(mask < "$3") > /dev/null ||
        failed "$1: $(mask < "$3")"
}

ran='<banner>
Using the built-in defaults; "save preferences" keeps your own in "<home>/.Defaults/Tarvik6"
42
End of command file(s) reached; terminating
CPU time used <time> seconds
exit code 0'

echo 'print 7*6' | HOME="$home" "$tarvik" -b /dev/stdin > stdin.out 2>&1
echo "exit code $?" >> stdin.out
expect "-b /dev/stdin" "$ran" stdin.out

HOME="$home" "$tarvik" -b <(echo 'print 7*6') > substituted.out 2>&1
echo "exit code $?" >> substituted.out
expect "-b <(...)" "$ran" substituted.out

# Piped lines end at one longer than any command line, with the lines before it run and a
# failure of the job; the error's position names that line, not the last one run.
{ printf 'print 1\n'; head -c $(((16 << 20) + 1)) /dev/zero | tr '\0' x; printf '\nprint 3\n'; } |
    HOME="$home" "$tarvik" -b /dev/stdin > long.out 2>&1
echo "exit code $?" >> long.out
expect "a piped line too long" '<banner>
Using the built-in defaults; "save preferences" keeps your own in "<home>/.Defaults/Tarvik6"
1
Command file /dev/stdin has a line longer than 16777216 bytes (line 2); its lines from there on are not run 
(routine executeCommandFile, position 0)

Syntax error; terminating execution
Error occurred on line 2, file /dev/stdin
Line: (not read: the file has a line longer than 16777216 bytes (line 2))

exit code 1' long.out

# Piped lines end at a zero byte, with the lines before it run: the error's position names the
# line it is in (counted from 1, a carriage return ending a line) and what was read of it, not
# the last line run.
zeroByteEnds() {
    printf "$1" | HOME="$home" "$tarvik" -b /dev/stdin > zero.out 2>&1
    local code=$? what="a piped zero byte in \"$1\""
    [ $code -eq 1 ] || failed "$what: exit $code"
    [ "$(grep -x '[0-9]' zero.out | tr '\n' ' ')" = "$2" ] || failed "$what: $(cat zero.out)"
    grep -q "^Rubbish in file /dev/stdin at position $4 " zero.out || failed "$what: $(cat zero.out)"
    [ "$(grep -A 1 '^Error occurred' zero.out)" = "Error occurred on line $3, file /dev/stdin
Line: $5" ] || failed "$what: $(grep -A 1 '^Error occurred' zero.out)"
}
zeroByteEnds 'print 1\nprint 2\nprint\0 3\nprint 4\n' '1 2 ' 3 21 \
    'print (not read past a zero byte at position 21)'
zeroByteEnds '\0print 1\n' '' 1 0 '(not read past a zero byte at position 0)'
zeroByteEnds 'print 1\rprint\0 2\n' '1 ' 2 13 'print (not read past a zero byte at position 13)'

# Piped lines that end the run on an error name the line an editor shows: counted from 1, the
# comment and empty lines included, a carriage return before a line feed ending one line.
printf 'print 1\r\n%% a comment\r\n\r\nno_such_command\r\nprint 2\r\n' |
    HOME="$home" "$tarvik" -b /dev/stdin > crlf.out 2>&1
[ "$(grep -A 1 '^Error occurred' crlf.out)" = "Error occurred on line 4, file /dev/stdin
Line: no_such_command" ] || failed "piped lines ended by CR LF: $(cat crlf.out)"

mkfifo fifo
# A writer that nobody reads gives up.
timeout 30 sh -c "echo 'print 7*6' > fifo" &
printf 'load fifo\nprint 1+1\n' | HOME="$home" "$tarvik" > load.out 2>&1
echo "exit code $?" >> load.out
kill $! 2>/dev/null
wait $!
expect "load of a named pipe" '<banner>
Using the built-in defaults; "save preferences" keeps your own in "<home>/.Defaults/Tarvik6"
> load fifo
42
> print 1+1
2
> 
CPU time used <time> seconds
exit code 0' load.out

# The writer opens the pipe and says nothing: SIGTERM ends the wait.
sleep 60 > fifo &
writer=$!
HOME="$home" "$tarvik" -b fifo > silent.out 2>&1 &
pid=$!
if catchesSignal $pid 15; then
    sleep 0.5
    kill -TERM $pid
    for ((i = 0; i < 100; i++)); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 $pid 2>/dev/null; then
        failed "SIGTERM unheard 5 s after it came, while the writer of the pipe was silent"
        kill -KILL $pid
    fi
else
    failed "the run never caught SIGTERM"
fi
wait $pid
code=$?
kill $writer
wait $writer 2>/dev/null
[ $code -eq $((128 + 15)) ] || failed "the run waiting on a silent pipe ended with $code: $(cat silent.out)"
exit $fail

#!/usr/bin/env bash
# Two runs in one home folder, both with "log" on: the second leaves the log of the first, which
# is still running, to it and writes its own beside it, said once; each log holds its own run's
# lines whole and still runs as a command file. A run after both begins the log anew, as a run
# does that finds no other writing it: a process that the first run's shell command left behind
# holds nothing.
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

# The first run waits inside its shell command until the second one has run.
cat > wait.sh << 'END'
sleep 3 > /dev/null 2>&1 &
: > "$HOME/first.waits"
for i in $(seq 600); do [ -e "$HOME/second.done" ] && break; sleep 0.1; done
END
printf 'set log on\nprint 111\nsystem sh %s/wait.sh\nprint 112\n' "$work" > first.cmd
printf 'set log on\nprint 221\n' > second.cmd
HOME="$home" "$tarvik" -b first.cmd > first.out 2>&1 < /dev/null &
first=$!
for ((i = 0; i < 600; i++)); do
    [ -e "$home/first.waits" ] && break
    sleep 0.1
done
HOME="$home" "$tarvik" -b second.cmd > second.out 2>&1 < /dev/null
: > "$home/second.done"
wait $first

header='%Tarvik command file 
%created <date>
%------------------------------------------------------------'
[ "$(mask < "$home/Logs/Tarvik.log")" = "$header
print 111
system sh <work>/wait.sh
print 112" ] || failed "the first run's log: $(cat "$home/Logs/Tarvik.log")"
[ "$(mask < "$home/Logs/Tarvik_2.log")" = "$header
print 221" ] || failed "the second run's log: $(cat "$home/Logs/Tarvik_2.log" 2>&1)"
said='<home>/Logs/Tarvik.log is in use by another run; this run writes its log to <home>/Logs/Tarvik_2.log'
[ "$(mask < second.out | grep -c -x -F "$said")" = 1 ] || failed "the second run: $(cat second.out)"
grep -q 'in use' first.out && failed "the first run: $(cat first.out)"

HOME="$home" "$tarvik" -b second.cmd > third.out 2>&1 < /dev/null
[ "$(mask < "$home/Logs/Tarvik.log")" = "$header
print 221" ] || failed "the log of a run after both: $(cat "$home/Logs/Tarvik.log"; cat third.out)"

# A log that leads to the run's own output (a link to it, to watch the log) is written there, in
# place, after what the output held: it is no other run's log, and the run's output is kept.
rm -rf "$home/Logs" && mkdir "$home/Logs" && ln -s /proc/self/fd/1 "$home/Logs/Tarvik.log"
echo "earlier line" > run.log
HOME="$home" "$tarvik" -b second.cmd >> run.log 2> linked.err < /dev/null
[ "$(mask < run.log)" = "earlier line
<banner>
Using the built-in defaults; \"save preferences\" keeps your own in \"<home>/.Defaults/Tarvik6\"
$header
print 221
221
End of command file(s) reached; terminating
CPU time used <time> seconds" ] || failed "a log linked to the run's output: $(cat run.log linked.err)"
[ -L "$home/Logs/Tarvik.log" ] || failed "the log's link was replaced"
grep -q 'in use' run.log linked.err && failed "a log linked to the run's output: $(cat linked.err)"

# A log that is a named pipe is one stream for the run: its reader reads every line, and one that
# leaves (a pager quit) ends the log for the run, which goes on, where it waited for a new reader
# at every line.
rm -rf "$home/Logs" && mkdir "$home/Logs" && mkfifo "$home/Logs/Tarvik.log"
printf 'set log on\nprint 331\nprint 332\nprint 333\n' > piped.cmd
cat "$home/Logs/Tarvik.log" > read.log &
HOME="$home" timeout 20 "$tarvik" -b piped.cmd > piped.out 2>&1 < /dev/null
code=$?
wait
[ $code = 0 ] && [ "$(mask < read.log)" = "$header
print 331
print 332
print 333" ] || failed "a log read through a pipe (exit $code): $(cat read.log piped.out)"
(head -c 10 "$home/Logs/Tarvik.log" > /dev/null && : > reader.gone) &
echo 'for i in $(seq 200); do [ -e reader.gone ] && break; sleep 0.1; done' > wait_reader.sh
printf 'set log on\nprint 331\nsystem sh wait_reader.sh\nprint 332\nprint 333\n' > piped.cmd
HOME="$home" timeout 20 "$tarvik" -b piped.cmd > piped.out 2>&1 < /dev/null
code=$?
wait
gone='Could not write file <home>/Logs/Tarvik.log (Broken pipe); "log" is off for this run'
[ $code = 0 ] && [ "$(mask < piped.out | grep -c -x -F -e "$gone" -e 333)" = 2 ] ||
    failed "a log whose reader left (exit $code): $(cat piped.out)"
exit $fail

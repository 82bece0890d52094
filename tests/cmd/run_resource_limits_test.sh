#!/usr/bin/env bash
# Background runs under the limits a shared cluster sets on its jobs.
# - A file-size limit ("ulimit -f"): the write that passes it fails as on a full disk, with the
#   limit's error, instead of the signal that ends the process without a word; the output file
#   is left as it was.
# - An address-space limit ("ulimit -v"), at a range of sizes: every run ends either whole or
#   with "Cannot allocate ..." and exit code 1, wherever the allocation fails (the program's own
#   structures or the standard containers), never with an abort. A program built with the address
#   sanitizer cannot start under such a limit: the runs are then left out (run this script with
#   the release build: run_resource_limits_test.sh build/release/tarvik).
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"

printf 'old\n' > "$home/out.txt"
cat > big.cmd << 'EOF'
file ~/out.txt
terminal off
repeat 2000 {print "0123456789012345678901234567890123456789"}
terminal on
file off
EOF
said=$( (ulimit -f 16; HOME="$home" "$tarvik" -b big.cmd < /dev/null 2>&1); echo "exit code $?")
[[ $said == *"Could not write file $home/out.txt (File too large)"* ]] ||
    failed "file-size limit: no report of the failed write: $said"
[[ $said == *"exit code 1" ]] || failed "file-size limit: the run did not end with 1: $said"
[ "$(cat "$home/out.txt")" = old ] || failed "file-size limit: the old output file was changed"
compgen -G "$home/out.txt.*" > /dev/null && failed "file-size limit: a temporary is left"

# The command log and the diagnostics file past the limit: each is given up for the run, said
# once, and every line runs.
{
    echo "set log on"
    echo "set error_log on"
    for i in $(seq 1 50); do
        echo "algebra a 2 $i"
        echo "algebra b 3 $i"
    done
    echo "print done"
} > logs.cmd
rm -rf "$home/Logs"
said=$( (ulimit -f 1; HOME="$home" "$tarvik" -b logs.cmd < /dev/null 2>&1); echo "exit code $?")
for switch in log error_log; do
    [ "$(grep -c "\"$switch\" is off for this run" <<< "$said")" = 1 ] ||
        failed "file-size limit: the $switch file was not given up once: $said"
done
[[ $said == *$'\ndone\nEnd of command file(s) reached; terminating\n'*"exit code 0" ]] ||
    failed "file-size limit: the run with logs did not go on to its end: $(tail -c 600 <<< "$said")"

# A run that a failed write ends while a collection of invariants is open ends as any run does:
# the sanitizer's build read and wrote freed memory at exit (the list of what a stop undoes was
# destroyed before the collection's entry in it).
printf 'build cy 33333\ncollect hodge_numbers\n' > collect.cmd
said=$( (ulimit -f 1; HOME="$home" "$tarvik" -b collect.cmd < /dev/null 2>&1); echo "exit code $?")
[[ $said == *"33333.hodge (File too large); the scan stopped"*"exit code 1" ]] ||
    failed "file-size limit: the collection did not end on its failed write: $(tail -c 600 <<< "$said")"
[[ $said == *AddressSanitizer* ]] &&
    failed "file-size limit: the collection's end used freed memory: $(grep -a -m 3 'ERROR\|#4' <<< "$said")"

# A scan that takes up a search's files under another tadpole criterion moves its results aside
# and records its own settings. A limit that fails that record (512 bytes, as a full disk would)
# leaves the record the search wrote beside ".models": the search's candidates are still read
# under the search's settings (two families), not under another scan's (three), and nothing
# records them as three.
mkdir -p "$home/scan"
b='Susy_MIPF__017[32:33]'
printf 'set OutputDir ~/scan\nbuild cy 12466\nset SM_search Nfamily 2\ncollect simple_current_invariants\nselect invariant 17\nsearch generic_sm 32 33\n' > search.cmd
HOME="$home" "$tarvik" -b search.cmd > /dev/null 2>&1 < /dev/null
(
    cd "$home/scan/N_Tensor12466" || exit
    grep -v name "$b.analysed" | sed 's/ -*[0-9]*$/ 0/' > "$b.models"
    tail -1 "$b.analysed" >> "$b.models"
    sed -i 4q "$b.analysed"
)
printf 'set OutputDir ~/scan\nbuild cy 12466\nset SM_search Nfamily %s\n%s\nscan tadpoles ~/scan/N_Tensor12466/%s.models\n' \
    2 'set Tadpole allow_OH_matter 0' "$b" > limited.cmd
said=$( (set -o posix; ulimit -f 1; HOME="$home" "$tarvik" -b limited.cmd < /dev/null 2>&1); echo "exit code $?")
[[ $said == *"$b.settings"*" (File too large)"*"exit code 1" ]] ||
    failed "file-size limit: the scan's record did not fail: $(tail -c 600 <<< "$said")"
grep -q 'SM_search Nfamily: 2' "$home/scan/N_Tensor12466/$b.settings" 2> /dev/null ||
    failed "file-size limit: the candidates were left without the record of their search"
printf 'set OutputDir ~/scan\nbuild cy 12466\nset SM_search Nfamily %s\n%s\nscan tadpoles ~/scan/N_Tensor12466/%s.models\n' \
    3 '' "$b" > other.cmd
said=$(HOME="$home" "$tarvik" -b other.cmd < /dev/null 2>&1)
[[ $said == *"Settings as recorded in"*"SM_search Nfamily 2"* ]] &&
    grep -q 'SM_search Nfamily: 2' "$home/scan/N_Tensor12466/$b.settings" 2> /dev/null &&
    ! grep -q 'SM_search Nfamily: 3' "$home/scan/N_Tensor12466/$b".settings* 2> /dev/null ||
    failed "file-size limit: the candidates of two families were scanned as three: $(tail -c 600 <<< "$said")"

if ! { (ulimit -v 400000; "$tarvik" -i > /dev/null 2>&1); } 2> /dev/null; then
    echo "address-space limit: left out, this program cannot start under one"
    exit $fail
fi
cat > memory.cmd << 'EOF'
set OutputDir ~/out
build cy 22266
collect simple_current_invariants
select invariant 36
search standard_model
EOF
for limit in $(seq 100000 8000 300000); do
    said=$( (ulimit -v "$limit"; HOME="$home" "$tarvik" -b memory.cmd < /dev/null 2>&1); echo "exit code $?")
    rm -rf "$home/out"
    case "$said" in
    *"exit code 0") ;;
    *"Cannot allocate "*"exit code 1") ;;
    *) failed "address-space limit $limit KB: $(printf '%s' "$said" | tail -c 300)" ;;
    esac
done
exit $fail

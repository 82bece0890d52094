#!/usr/bin/env bash
# A folder shared by hosts and users: "compute filter" killed (kill -9, by strace at its first
# rename) between its appends and its renames leaves its record; the same filter run by another
# host (a host name of its own, by unshare), or by another user of a group folder (mode 2775,
# umask 002), refuses in one line naming the record and who puts it back, ends with exit 1 and
# changes none of its files, and says no file written. The killed run's user then puts the files
# back and runs the filter again, on its host, or for another host's record on a third host, where
# it takes the record up ("take up RECORD", for a host that never comes back): the files end as
# the two filters run once each leave them. Skipped (exit 77) where it cannot run: without root,
# unshare or strace.
set -u
tarvik=$1
source "$(dirname "$0")/runner_common.sh"
if [ "$(id -u)" != 0 ] || ! command -v strace > /dev/null || ! command -v setpriv > /dev/null ||
    ! unshare --uts true 2> /dev/null; then
    echo "skipped: needs root, unshare --uts, setpriv and strace"
    exit 77
fi
cd "$work"
umask 002
body=$'tensor\ng a 2 1\ng a 1 1\ng u 30\ng u 20\ncompute spectrum\nset Heterotic factors 4\ncompute heterotic\n'
for out in shared fresh; do
    printf 'set OutputDir %s/%s\n%sadd filter 1 1 1 4\ncompute filter\n' "$work" $out "$body" > first.$out.cmd
    printf 'set OutputDir %s/%s\n%sadd filter 1 1 1 2\ncompute filter\n' "$work" $out "$body" > second.$out.cmd
done
# A run on a host of the given name, as the given user (root, or nobody of the folder's group).
on() {
    local host=$1 user=$2
    shift 2
    local as=()
    [ "$user" = root ] || as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    HOME="$home/$user" unshare --uts sh -c 'hostname "$0" && exec "$@"' "$host" "${as[@]}" "$@"
}
mkdir -p "$home/root" "$home/nobody"
chown 65534:65534 "$home/nobody"
chmod 755 "$home" "$work"
on nodeA root "$tarvik" -b first.fresh.cmd > /dev/null 2>&1
on nodeA root "$tarvik" -b second.fresh.cmd > /dev/null 2>&1
for other in "nodeB root" "nodeA nobody"; do
    rm -rf shared
    mkdir -m 2775 shared
    chgrp 65534 shared
    on nodeA root "$tarvik" -b first.shared.cmd > /dev/null 2>&1 || failed "$other: the first filter failed"
    on nodeA root strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL \
        "$tarvik" -b second.shared.cmd > /dev/null 2>&1
    ls shared/*/ | grep -q '\.group[0-9]*@nodeA$' || failed "$other: the killed filter left no record"
    rm -rf killed
    cp -a shared killed
    on $other "$tarvik" -b second.shared.cmd > other.out 2>&1
    rc=$?
    [ $rc = 1 ] || failed "$other: exit $rc after the record of another"
    case $other in
    nodeB*) whose="on host nodeA" where="on nodeA" ;;
    *) whose="of user root" where="as root" ;;
    esac
    record=$(ls shared/*/*.group*@nodeA)
    pid=${record##*.group}
    here=
    [ "$other" = "nodeB root" ] && here=", or \"take up $work/$record\" here if nodeA will not come back"
    grep -qF "The files of process ${pid%@*} $whose, killed while it put them in place, are not put back yet ($work/$record): run the command $where first, which puts them back$here; nothing written" other.out ||
        failed "$other: no refusal naming the record: $(grep -v '^ ' other.out | tail -3)"
    ! grep -q "File written" other.out || failed "$other: a refused filter said \"File written\""
    # The files of the filter and the record; the claim is let go and a dead temporary removed.
    diff -r -x '*_claim' -x '*.part*' killed shared || failed "$other: files changed over another's record"
    if [ "$other" = "nodeB root" ]; then
        # nodeA never comes back: its record is taken up on a third host.
        printf 'take up %s\n' "$work/$record" | cat - second.shared.cmd > takeup.cmd
        on nodeC root "$tarvik" -b takeup.cmd > again.out 2>&1 || failed "$other: the take-up and the run again failed"
        ls shared/*/ | grep -q '@nodeA$' && failed "$other: the take-up left files of nodeA: $(ls shared/*/)"
    else
        on nodeA root "$tarvik" -b second.shared.cmd > again.out 2>&1 || failed "$other: the run again failed"
    fi
    grep -q "was killed while it put these files in place; they are as they were before it" again.out ||
        failed "$other: the run again did not put the files back: $(grep -v '^ ' again.out | tail -3)"
    diff -r fresh shared > /dev/null || failed "$other: the files differ from two filters run once each"
done
exit $fail

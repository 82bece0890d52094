#!/usr/bin/env bash
# Whatever stands where the preferences are kept (a named pipe, a folder or a loop of symbolic
# links at "~/.Defaults/Tarvik6", or in place of "~/.Defaults"), a run starts at once, says in one
# line what it found, asks nothing and runs its lines; "save preferences" then fails with the
# reason and leaves what stands there as it was. Each run is given a minute (a run that waits for
# a writer of the pipe would never end); none of them needs more than a second or two.
set -u
tarvik=$(readlink -f "$1")
source "$(dirname "$0")/runner_common.sh"
cd "$work"
printf 'algebra a 1 3\nget weight 1\nsave preferences\nprint {not reached}\n' > run.cmd

fail=0
# $1 names the case, $2 makes what stands at $3; $4 is the line the start says and $5 the report
# of the failed save, which names what became of the command and shows no routine.
check() {
    rm -rf "$home"/.Defaults "$home"/Logs
    mkdir -p "$home"/.Defaults
    eval "$2"
    local before after
    before=$(stat -c '%F %i' "$3")
    HOME="$home" timeout 60 "$tarvik" -b run.cmd > run.out 2>&1 < /dev/null
    echo "exit code $?" >> run.out
    after=$(stat -c '%F %i' "$3")
    if ! diff -u <(mask <<END
<banner>
$4
CFT A1 level 3; 4 primaries (2 simple currents)
3/4
$5 
Preferences not saved; terminating execution
Error occurred on line 3, file run.cmd
Line: save preferences

exit code 1
END
) <(mask < run.out); then
        echo "case: $1"
        fail=1
    fi
    if [ "$before" != "$after" ]; then
        echo "case: $1: $3 was $before and is $after"
        fail=1
    fi
}

file=$home/.Defaults/Tarvik6
notRead() {
    echo "Preferences not read: $file $1; the built-in values are used"
}
check "a named pipe" 'mkfifo "$file"' "$file" "$(notRead "is a named pipe")" \
    "Preferences not saved: $file is a named pipe"
check "a folder" 'mkdir "$file"' "$file" "$(notRead "is a folder")" \
    "Preferences not saved: $file is a folder"
check "a link loop" 'ln -s Tarvik6 "$file"' "$file" "$(notRead "is a loop of symbolic links")" \
    "Preferences not saved: $file is a loop of symbolic links"

folder=$home/.Defaults
notAFolder() {
    echo "Preferences cannot be read or saved: $folder $1, not a folder"
}
check "a named pipe for the folder" 'rmdir "$folder"; mkfifo "$folder"' "$folder" \
    "$(notAFolder "is a named pipe")" \
    "Could not write file $file (Not a directory); the preferences were not saved"
check "a link loop for the folder" 'rmdir "$folder"; ln -s .Defaults "$folder"' "$folder" \
    "$(notAFolder "is a loop of symbolic links")" \
    "Could not write file $file (Too many levels of symbolic links); the preferences were not saved"

# Lines piped in, as at a terminal: the pipe is named, and the lines after it run as commands, not
# as the answers to a question.
rm -rf "$home"/.Defaults "$home"/Logs
mkdir -p "$home"/.Defaults
mkfifo "$home"/.Defaults/Tarvik6
printf 'algebra a 1 3\nget weight 1\n' | HOME="$home" timeout 60 "$tarvik" > piped.out 2>&1
echo "exit code $?" >> piped.out
diff -u <(mask <<'END'
<banner>
Preferences not read: <home>/.Defaults/Tarvik6 is a named pipe; the built-in values are used
> algebra a 1 3
CFT A1 level 3; 4 primaries (2 simple currents)
> get weight 1
3/4
> 
CPU time used <time> seconds
exit code 0
END
) <(mask < piped.out) || { echo "case: piped lines with a named pipe"; fail=1; }
exit $fail

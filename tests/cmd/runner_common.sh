# Shared by the command-file runners: a throw-away HOME ($home) and working directory ($work),
# removed when the runner ends, and the masking of what varies between runs: lines that carry the
# version, host, dates or CPU time, the names of this process's copies, and the two folders.
home=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$home" "$work"' EXIT
mask() {
    sed -E -e 's/^Tarvik( \(on .*\))?, version .*/<banner>/' \
           -e 's/^CPU: .*/<cpu>/' \
           -e 's/^(CPU time used) +[0-9.]+ seconds/\1 <time> seconds/' \
           -e 's/^(CPU time:) +[0-9.]+ sec\./\1 <time> sec./' \
           -e 's/^([A-Z][a-z]+( [a-z]+)*: +)[0-9.]+ (\(total analysed [0-9]+\))$/\1<time> \3/' \
           -e 's/created .*/created <date>/' \
           -e "s/\.copy[0-9]+@[^ ]+/.copy<pid>@<host>/g" \
           -e "s#$home#<home>#g" -e "s#$work#<work>#g"
}
# A scripted test says what failed and goes on with its other cases; it ends with exit $fail.
fail=0
failed() {
    echo "$1"
    fail=1
}
# Waits, at most 60 seconds, until process $1 is the program ($tarvik) and catches signal $2 (its
# bit in the mask SigCgt); false when it ends first. Builtins alone, so that a signal sent next
# follows at once.
catchesSignal() {
    local key value end=$((SECONDS + 60))
    while ((SECONDS < end)); do
        [ -e "/proc/$1" ] || return 1
        [ "/proc/$1/exe" -ef "$tarvik" ] || continue
        while read -r key value; do
            [ "$key" = SigCgt: ] && ((16#$value & (1 << ($2 - 1)))) && return 0
        done < "/proc/$1/status"
    done
    return 1
}

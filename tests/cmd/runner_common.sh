# Shared by the command-file runners: a throw-away HOME ($home) and working directory ($work),
# removed when the runner ends, and the masking of what varies between runs: lines that carry the
# version, host, dates or CPU time, and the two folders.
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
           -e "s#$home#<home>#g" -e "s#$work#<work>#g"
}
# A scripted test says what failed and goes on with its other cases; it ends with exit $fail.
fail=0
failed() {
    echo "$1"
    fail=1
}

# The runner the timing scripts under bench/ share; sourced, not run:
#
#   . "$(dirname "$0")/timing_common.sh"
#
# It makes the scratch folder $work (removed at exit). timed_run runs one tarvik process the way
# users run it, in batch mode from a fresh home and pinned to one core, so no run reads what an
# earlier one left; its output goes to $work/out and its CPU time and peak memory to $work/time.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed_run TARVIK CORE COMMAND_FILE [CPU_LIMIT]
# A CPU_LIMIT in seconds stops the process there ("ulimit -t"); /usr/bin/time then writes a line
# about the signal before its figures. The exit code is tarvik's (or time's).
timed_run() {
    rm -rf "$work/home"
    mkdir -p "$work/home"
    HOME="$work/home" /usr/bin/time -f '%U %S %M' -o "$work/time" taskset -c "$2" \
        sh -c '[ -z "$1" ] || ulimit -t "$1"; exec "$2" -b "$3"' sh "${4:-}" "$1" "$3" \
        >"$work/out" 2>&1
}

# The CPU seconds (user + system) of the last run.
cpu_seconds() {
    awk 'NF == 3 && $1 ~ /^[0-9.]+$/ { t = $1 + $2 } END { printf "%.2f\n", t }' "$work/time"
}

# The peak resident memory of the last run in MB.
peak_mb() {
    awk 'NF == 3 && $1 ~ /^[0-9.]+$/ { m = $3 } END { printf "%.0f\n", m / 1024 }' "$work/time"
}

# True when the last run was stopped at its CPU limit (or by another signal).
was_stopped() {
    grep -q 'terminated by signal' "$work/time"
}

# search_until TARVIK CORE CODE PATTERN [CPU_LIMIT]
# Runs "build cy CODE" and "search standard_model" from a fresh home and stops the process when
# a line of its output matches PATTERN; its output goes to $work/search. True when the line came:
# then $work/search_cpu and $work/search_mb hold the CPU seconds (user + system) and peak memory
# in MB of the process at that moment, or, when it finished between two looks, its own last CPU
# line and nothing.
search_until() {
    printf 'build cy %s\nsearch standard_model\n' "$3" >"$work/search.cmd"
    rm -rf "$work/search-home"
    mkdir -p "$work/search-home"
    HOME="$work/search-home" taskset -c "$2" \
        sh -c '[ -z "$1" ] || ulimit -t "$1"; exec "$2" -b "$3"' sh "${5:-}" "$1" \
        "$work/search.cmd" >"$work/search" 2>&1 &
    _pid=$!
    while kill -0 "$_pid" 2>/dev/null; do
        if grep -q "$4" "$work/search"; then
            awk -v t="$(getconf CLK_TCK)" '{ print int(($14 + $15) / t) }' "/proc/$_pid/stat" \
                >"$work/search_cpu"
            awk '/VmHWM/ { printf "%.0f\n", $2 / 1024 }' "/proc/$_pid/status" >"$work/search_mb"
            kill "$_pid"
            return 0
        fi
        sleep 1
    done
    grep -q "$4" "$work/search" || return 1
    awk '/CPU time used/ { print $4 }' "$work/search" >"$work/search_cpu"
    : >"$work/search_mb"
}

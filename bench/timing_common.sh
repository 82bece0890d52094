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

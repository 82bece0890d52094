#!/usr/bin/env bash
# Runs the examples of one section of a document (README.md, docs/*.md), or of all its sections
# one after the other as one session, and compares what the program prints with the output the
# document shows. A block fenced as "```tarvik" holds commands, one fenced as "```output" what
# they print; a line "..." in an output block stands for any number of lines left out.
# All sections one after the other must leave every setting that an example sets ("set NAME ...")
# as a fresh start has it: a command typed after them (a search) must not run under it.
# Each example runs twice. As a command file ("tarvik -b") it must print what the document shows.
# Typed at the prompt (the commands fed to the terminal loop, where questions are asked) it must
# print the same lines in the same order, with the status lines and empty lines that only the
# prompt shows in between. Neither run may meet a question. The lines printed at start-up and at
# the end of a run are not compared, nor are blanks at the ends of lines.
# Usage: run_readme_test.sh TARVIK DOCUMENT SECTION   (SECTION: a "## " title, or "all")
set -u
tarvik=$1 doc=$2 section=$3
source "$(dirname "$0")/runner_common.sh"

# The fenced blocks of the section (or of every section) into two files.
awk -v want="$section" -v cmds="$work/examples.cmd" -v outs="$work/expected" '
    /^## / { title = substr($0, 4); next }
    /^```/ && fence == "" && (want == "all" || title == want) {
        fence = substr($0, 4); next
    }
    /^```/ && fence != "" { fence = ""; next }
    fence == "tarvik" { print > cmds }
    fence == "output" { print > outs }
' "$doc"
if [ ! -s "$work/examples.cmd" ] || [ ! -s "$work/expected" ]; then
    echo "$doc: no \"tarvik\" and \"output\" blocks in section \"$section\""
    exit 1
fi
cd "$work"

# A saved defaults file, so that start-up prints the banner only.
echo "save preferences" > prefs.cmd
HOME="$home" "$tarvik" -b prefs.cmd > /dev/null 2>&1 < /dev/null

# What a command file prints, without the start-up lines (those of an empty command file) and the
# lines that end the run.
: > empty.cmd
startup=$(HOME="$home" "$tarvik" -b empty.cmd 2>&1 < /dev/null |
          sed '/^End of command file(s) reached; terminating$/,$d' | wc -l)
# Each run starts from a home folder that holds only the defaults file.
clear_home() {
    find "$home" -mindepth 1 -maxdepth 1 ! -name .Defaults -exec rm -rf {} +
}
run_batch() {
    clear_home
    HOME="$home" "$tarvik" -b "${1:-examples.cmd}" 2>&1 < /dev/null | tail -n +$((startup + 1)) |
        sed '/^End of command file(s) reached; terminating$/,$d'
}

# The settings table, from its heading on.
SettingsHeading='Parameters labelled with "(*)" are in default data base'
settings_of() {
    awk -v h="$SettingsHeading" '$0 == h { on = 1 } on' "$1"
}

# "NAME = VALUE" for each row of a settings table whose name a "set" line of the examples gives
# in full.
settings_set_by_examples() {
    awk -v cmds=examples.cmd '
        BEGIN { while ((getline line < cmds) > 0) set[n++] = tolower(line) " " }
        FNR > 2 {
            name = substr($0, 1, 33); sub(/ +$/, "", name)
            value = substr($0, 34, 12); sub(/ +$/, "", value)
            for (i = 0; i < n; i++)
                if (index(set[i], "set " tolower(name) " ") == 1) { print name " = " value; break }
        }
    ' "$1"
}

# What the commands print typed at the prompt, without the prompt lines that echo them (where the
# output begins) and the lines that end the input; of a line redrawn with carriage returns (a
# progress or status line) what a terminal shows last.
run_prompt() {
    clear_home
    HOME="$home" "$tarvik" < examples.cmd 2>&1 | awk -v cmds=examples.cmd '
        BEGIN { n = i = 0; while ((getline line < cmds) > 0) cmd[n++] = "> " line }
        { sub(/.*\r/, "") }
        i < n && $0 == cmd[i] { i++; next }
        i == 0 { next }
        i == n && $0 == "> " { exit }
        { print }
    '
}

# Lines of the expected pattern ("..." matches any run of lines) against the actual lines.
matches() {
    awk '
        BEGIN { np = na = 0 }
        FNR == NR { pat[np++] = $0; next }
        { act[na++] = $0 }
        function match_from(i, j,    k) {
            if (i == np) return j == na
            if (pat[i] == "...") {
                for (k = j; k <= na; k++) if (match_from(i + 1, k)) return 1
                return 0
            }
            return j < na && pat[i] == act[j] && match_from(i + 1, j + 1)
        }
        END { exit match_from(0, 0) ? 0 : 1 }
    ' "$1" "$2"
}

# The non-empty lines of the first file, in order, among those of the second.
in_order() {
    awk '
        BEGIN { nw = k = 0 }
        FNR == NR { if ($0 != "") want[nw++] = $0; next }
        k < nw && $0 == want[k] { k++ }
        END { exit k == nw ? 0 : 1 }
    ' "$1" "$2"
}

# The output of one run, masked, and whether it met a question.
masked_and_unasked() {
    local how=$1 file=$2
    mask < "$file" | sed 's/[[:space:]]*$//' > "$file.masked"
    if grep -qE "Assuming default answer|/Help\):|^Invalid input" "$file.masked"; then
        echo "The commands of $(basename "$doc") ($how) meet a question:"
        cat "$file.masked"
        return 1
    fi
}

check_batch() {
    masked_and_unasked "command file" batch.out || return 1
    matches expected.masked batch.out.masked && return 0
    echo "The commands of $(basename "$doc") (command file) print other output than it shows. Shown:"
    cat expected.masked
    echo "---- printed:"
    cat batch.out.masked
    return 1
}

check_prompt() {
    masked_and_unasked "at the prompt" prompt.out || return 1
    in_order batch.out.masked prompt.out.masked && return 0
    echo "The commands of $(basename "$doc") print other lines at the prompt than in a command file:"
    cat prompt.out.masked
    return 1
}

# In the run of all sections the settings are listed after the examples, and taken out again.
check_settings() {
    [ "$section" = all ] || return 0
    echo "status parameters" > settings.cmd
    run_batch settings.cmd > fresh.settings
    settings_of batch.out > after.settings
    awk -v h="$SettingsHeading" '$0 == h { exit } { print }' batch.out > examples.out
    mv examples.out batch.out
    settings_set_by_examples fresh.settings > fresh.set
    settings_set_by_examples after.settings > after.set
    [ -s after.set ] && diff fresh.set after.set > /dev/null && return 0
    echo "The commands of $(basename "$doc") leave settings changed (< fresh start, > after them):"
    diff fresh.set after.set
    return 1
}

mask < expected | sed 's/[[:space:]]*$//' > expected.masked
if [ "$section" = all ]; then
    { cat examples.cmd; echo "status parameters"; } > batch.cmd
    run_batch batch.cmd > batch.out
else
    run_batch > batch.out
fi
status=0
check_settings || status=1
run_prompt > prompt.out
check_batch || status=1
check_prompt || status=1
exit $status

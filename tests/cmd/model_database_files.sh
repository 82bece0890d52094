#!/bin/sh
# Makes the statistics and brane data files of a model database (beside its "Models.list") from
# the files a generic search left: "model_database_files.sh DIR OUTPUT" writes DIR/Models.stat
# (one line per model number of OUTPUT.analysed, no solution flags) and DIR/Models.data (the
# stacks of each model described in OUTPUT.spectra).
dir=$1 output=$2
awk '!seen[$1]++ && $1 > 0 { print 0, $1, 1, 1, $13, "-" }' "$output.analysed" > "$dir/Models.stat"
awk '/^Model nr/ { n = $3 }
     /^boundaries/ { gsub(/[(),]/, " "); b = $2 " " $3 " " $4 " " $5 " " $6 " " $7 " " $8 " " $9 }
     /^Orientifold nr:/ { o = $3 }
     /^multiplicities/ { gsub(/[(),]/, " "); print n, o, b, $2, $3, $4, $5 + 0 }' \
    "$output.spectra" > "$dir/Models.data"

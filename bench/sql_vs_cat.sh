#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvel-sql as a whole process on a catalogue, page cache warm, against the
# limit of reading its files: own discs (86 in 100) in title order against
# `cat` of the table and its memo file; --csv of every disc against
# `select *`; and --csv's peak memory against the size of the files. Each two
# run in turn, pair by pair, so a machine that speeds up or slows down during
# the runs moves both alike: the medians of the pairs' ratios.
#
#   bench/sql_vs_cat.sh [BUILD_DIR] [ROWS] [RUNS]      (defaults: build 100000 7)
set -eu
build=${1:-build}
rows=${2:-100000}
runs=${3:-7}
. "$(dirname "$0")/pairs.sh"
sql=$build/cli/korvel-sql
files=("$dir/discs.dbf" "$dir/discs.dbt")

# The peak resident memory in kilobytes of one run of the command.
peak() {
    "$python" -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

own="select * from discs.dbf where own='Анна' order by nam"
all="select * from discs.dbf"
cat "${files[@]}" > /dev/null
once "$sql" "$dir" "$own" > /dev/null
once "$sql" --csv "$dir" "$all" > /dev/null
ordered=$dir/ordered
csv=$dir/csv
: > "$ordered"
: > "$csv"
for _ in $(seq "$runs"); do
    k=$(once "$sql" "$dir" "$own")
    c=$(once cat "${files[@]}")
    echo "$k $c" >> "$ordered"
    v=$(once "$sql" --csv "$dir" "$all")
    s=$(once "$sql" "$dir" "$all")
    echo "$v $s" >> "$csv"
done
bytes=$(cat "${files[@]}" | wc -c)
memory=$(peak "$sql" --csv "$dir" "$all")
awk -v rows="$rows" -v o="$(ratios < "$ordered")" -v c="$(ratios < "$csv")" \
    -v m="$memory" -v b="$bytes" 'BEGIN {
    printf "%d rows: own discs in title order %.2f times cat of the files (goal: 8)\n", rows, o
    printf "%d rows: --csv %.2f times select * (goal: 1.5)\n", rows, c
    printf "%d rows: --csv peak memory %.2f times the files (%.0f MB; goal: 1.3)\n",
        rows, m * 1024 / b, m * 1024 / 1e6 }'

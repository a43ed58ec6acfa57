#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvel-sql `select *` against python3-dbfread reading and printing the same
# catalogue, each as a whole process, page cache warm. The two run in turn,
# pair by pair, so a machine that speeds up or slows down during the runs
# moves both alike: the medians of RUNS runs of each, and the median of the
# pairs' ratios.
#
#   bench/sql_vs_dbfread.sh [BUILD_DIR] [ROWS] [RUNS]      (defaults: build 100000 5)
set -eu
build=${1:-build}
rows=${2:-100000}
runs=${3:-5}
. "$(dirname "$0")/pairs.sh"

reader='
import sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding="cp1251")
out = sys.stdout
out.write("\t".join(table.field_names) + "\n")
for record in table:
    out.write("\t".join("" if v is None else str(v) for v in record.values()) + "\n")
'

cat "$dir"/discs.* > /dev/null
once "$build/cli/korvel-sql" "$dir" "select * from discs.dbf" > /dev/null
once "$python" -c "$reader" "$dir/discs.dbf" > /dev/null
pairs=$dir/pairs
: > "$pairs"
for _ in $(seq "$runs"); do
    k=$(once "$build/cli/korvel-sql" "$dir" "select * from discs.dbf")
    p=$(once "$python" -c "$reader" "$dir/discs.dbf")
    echo "$k $p" >> "$pairs"
done
korvel=$(awk '{ print $1 }' "$pairs" | median)
dbfread=$(awk '{ print $2 }' "$pairs" | median)
ratio=$(awk '{ print $2, $1 }' "$pairs" | ratios)
awk -v rows="$rows" -v k="$korvel" -v p="$dbfread" -v r="$ratio" 'BEGIN {
    printf "%d rows: korvel-sql %.3f s, python3-dbfread %.3f s: korvel-sql %.1f times faster (goal: 20)\n",
        rows, k / 1e6, p / 1e6, r }'

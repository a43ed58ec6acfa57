#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvel-sql `select *` against python3-dbfread reading and printing the same
# catalogue, each as a whole process, page cache warm: the median of RUNS
# runs of each, and their ratio.
#
#   bench/sql_vs_dbfread.sh [BUILD_DIR] [ROWS] [RUNS]      (defaults: build 100000 5)
set -eu
build=${1:-build}
rows=${2:-100000}
runs=${3:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/bench_engine" --make-catalogue "$dir" "$rows"

reader='
import sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding="cp1251")
out = sys.stdout
out.write("\t".join(table.field_names) + "\n")
for record in table:
    out.write("\t".join("" if v is None else str(v) for v in record.values()) + "\n")
'

# Microseconds of one run of the command, its output thrown away.
once() {
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs_of() { for _ in $(seq "$runs"); do once "$@"; done | median; }

cat "$dir"/discs.* > /dev/null
once "$build/cli/korvel-sql" "$dir" "select * from discs.dbf" > /dev/null
korvel=$(runs_of "$build/cli/korvel-sql" "$dir" "select * from discs.dbf")
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
dbfread=$(runs_of "$python" -c "$reader" "$dir/discs.dbf")
awk -v rows="$rows" -v k="$korvel" -v p="$dbfread" 'BEGIN {
    printf "%d rows: korvel-sql %.3f s, python3-dbfread %.3f s: korvel-sql %.1f times faster (goal: 20)\n",
        rows, k / 1e6, p / 1e6, p / k }'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvel-sql end to end: create, insert, query, escaping and failure status.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" "$dir" "create table discs.dbf (NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)" \
  || fail "create table"
[ -f "$dir/discs.dbf" ] || fail "no table file"

printf '%s\n' \
  "insert into discs.dbf (nam, typ, gen, own, wher, dat, comm) values('Rock''n''Roll', 'Музыка', 'Рок', 'Анна', 'Анна', '01.02.2024', 'a	b\\c')" \
  "" \
  "insert into discs.dbf (nam, typ, gen, own, wher, dat) values('Ёлка', 'Видео', '', 'Борис', 'Анна', '03.04.2024')" \
  | "$tool" "$dir" - || fail "statements from standard input"

out=$("$tool" "$dir" "select nam, comm from discs.dbf" 2>&1)
# The dialect knows select * only; a column list is refused with status 1.
[ $? -eq 1 ] || fail "a statement outside the dialect must exit 1, got: $out"
[ -n "$out" ] || fail "the error must be printed"

out=$("$tool" "$dir" "select count (1) from discs.dbf where nam = 'Rock''n''Roll'") || fail "count"
[ "$(echo "$out" | tail -n 1)" = "1" ] || fail "count gave: $out"

out=$("$tool" "$dir" "select * from discs.dbf") || fail "select"
header=$(echo "$out" | head -n 1)
[ "$header" = "$(printf 'NAM\tTYP\tGEN\tOWN\tWHER\tDAT\tDAT2\tCOMM')" ] || fail "header: $header"
[ "$(echo "$out" | wc -l)" -eq 3 ] || fail "expected two rows: $out"
echo "$out" | grep -q "^Rock'n'Roll	Музыка	Рок	Анна	Анна	" || fail "first row: $out"
echo "$out" | grep -qF 'a\tb\\c' || fail "escaping: $out"
echo "$out" | grep -q "^Ёлка	Видео		Борис	Анна	" || fail "second row: $out"

"$tool" "$dir/missing" "select * from discs.dbf" 2>/dev/null && fail "a missing folder must fail"

# Any folder name works, and statements stay in it: an apostrophe once cut
# "Mike's discs" to "Mike".
mkdir "$dir/Mike" "$dir/Mike's discs; a=b" || fail "folders"
(cd "$dir/Mike's discs; a=b" && "$tool" . "create table d.dbf (NAM char(10))") || fail "create in a quoted folder"
[ -f "$dir/Mike's discs; a=b/d.dbf" ] || fail "the table is not in its folder"
[ -z "$(ls -A "$dir/Mike")" ] || fail "a statement reached another folder"

# --csv: the rows as CSV that Python's csv module reads back value for value;
# the byte-order mark only when the output is a file.
"$tool" "$dir" "insert into discs.dbf (nam, typ, gen, own, wher, dat, comm) values('Кино, \"Группа крови\"', '=1+1', '', 'Анна', 'Анна', '05.06.2024', 'первая
вторая')" || fail "insert for csv"
"$tool" --csv "$dir" "select * from discs.dbf where own = 'Анна' order by nam" > "$dir/out.csv" || fail "csv into a file"
[ "$(head -c 3 "$dir/out.csv" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "a file must start with the byte-order mark"
piped=$("$tool" --csv "$dir" "select * from discs.dbf where own = 'Анна' order by nam" | od -An -tx1 -N3 | tr -d ' ')
[ "$piped" = "4e414d" ] || fail "a pipe must get no byte-order mark, got: $piped"
python3 - "$dir/out.csv" <<'PY' || fail "csv read back"
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
expected = [
    ["NAM", "TYP", "GEN", "OWN", "WHER", "DAT", "DAT2", "COMM"],
    ['Кино, "Группа крови"', "=1+1", "", "Анна", "Анна", "05.06.2024", "", "первая\nвторая"],
    ["Rock'n'Roll", "Музыка", "Рок", "Анна", "Анна", "01.02.2024", "", "a\tb\\c"],
]
if rows != expected:
    sys.exit("got %r" % rows)
PY
"$tool" --csv "$dir" - </dev/null 2>/dev/null; [ $? -eq 2 ] || fail "--csv with statements from standard input must be refused"
out=$("$tool" --csv "$dir" "select nam from discs.dbf" 2>&1 >/dev/null); [ $? -eq 1 ] && [ -n "$out" ] || fail "a refused statement under --csv"
# --import: a new table in the catalogue layout, duplicates skipped unless
# asked, a refused row stores nothing, bad arguments exit 2.
imp="$dir/imp"; mkdir "$imp"
printf 'Title;Genre;Date\r\nAbbey Road;Rock;01.02.2024\r\nKind of Blue;Jazz;\r\n' > "$dir/in.csv"
out=$("$tool" --import "$imp" cat.dbf "$dir/in.csv" --owner Анна) || fail "import: $out"
[ "$out" = "Добавлено дисков: 2. Обновлено: 0. Пропущено: 0. Не принято: 0." ] || fail "import summary: $out"
out=$("$tool" "$imp" "select * from cat.dbf where nam = 'Abbey Road'")
echo "$out" | grep -q "^Abbey Road		Rock	Анна	Анна	01.02.2024	" || fail "imported row: $out"
printf 'Title;Genre\r\nAbbey Road;Pop\r\n' > "$dir/again.csv"
out=$("$tool" --import "$imp" cat.dbf "$dir/again.csv" --owner Анна) || fail "import again"
[ "$out" = "Добавлено дисков: 0. Обновлено: 0. Пропущено: 1. Не принято: 0." ] || fail "skip: $out"
out=$("$tool" --import "$imp" cat.dbf "$dir/again.csv" --update --map GEN=2) || fail "update"
"$tool" "$imp" "select * from cat.dbf where nam = 'Abbey Road'" | grep -q "	Pop	" || fail "not updated"
printf 'Title;Date\r\nNew;01.02.2024\r\n;03.04.2024\r\n' > "$dir/bad.csv"
out=$("$tool" --import "$imp" cat.dbf "$dir/bad.csv" 2>&1); [ $? -eq 1 ] || fail "a refused row must exit 1: $out"
echo "$out" | grep -q "^Строка 3: нет названия диска" || fail "refused row: $out"
[ "$("$tool" "$imp" "select count (1) from cat.dbf" | tail -n 1)" = "2" ] || fail "a refused import stored rows"
"$tool" --import "$imp" cat.dbf "$dir/in.csv" --update --update-newer 2>/dev/null; [ $? -eq 2 ] || fail "--update with --update-newer"
"$tool" --import "$imp" cat.dbf 2>/dev/null; [ $? -eq 2 ] || fail "--import without a source"
"$tool" --import "$imp" cat.dbf "$dir/in.csv" --map NOPE=1 2>/dev/null; [ $? -eq 2 ] || fail "--map of an unknown field"

# A table naming a column twice is read by position; only a statement that
# names that column is refused.
"$tool" "$dir" "create table twice.dbf (NAM char(10), Q char(10), R char(10))" || fail "create twice"
"$tool" "$dir" "insert into twice.dbf (NAM, Q, R) values('a', 'b', 'c')" || fail "insert twice"
python3 - "$dir/twice.dbf" <<'PY' || fail "rename a column"
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(64)
    f.write(b"R\0")
PY
out=$("$tool" "$dir" "select * from twice.dbf") || fail "a doubled column must read: $out"
[ "$(echo "$out" | tail -n 1)" = "$(printf 'a\tb\tc')" ] || fail "doubled column row: $out"
"$tool" "$dir" "select * from twice.dbf where r = 'c'" 2>/dev/null; [ $? -eq 1 ] || fail "naming the doubled column must fail"

# The help and the version answer on standard output with status 0; a wrong
# call prints the usage on standard error with status 2.
out=$("$tool" --help 2>/dev/null); [ $? -eq 0 ] || fail "--help must exit 0"
echo "$out" | grep -q "korvel-sql --csv FOLDER STATEMENT" || fail "--help: $out"
echo "$out" | grep -q -- "--import" || fail "--help names the import: $out"
out=$("$tool" --version 2>/dev/null); [ $? -eq 0 ] || fail "--version must exit 0"
echo "$out" | grep -Eq '^korvel-sql \(Korvel\) [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: $out"
out=$("$tool" 2>&1 >/dev/null); [ $? -eq 2 ] || fail "no arguments must exit 2"
echo "$out" | grep -q "usage:" || fail "the usage goes to standard error: $out"
exit 0

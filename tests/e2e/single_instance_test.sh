#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copies of the real program on real X displays:
#  - a second copy on the same display raises the first, shows nothing, says
#    so in one line on standard error and ends with status 0;
#  - a second copy started with a catalogue hands it to the first, which opens it;
#  - a copy on another display (same user, same runtime folder) runs its own;
#  - the window icon reaches the window manager at every theme size;
#  - a copy killed with SIGKILL leaves a socket that never blocks the next start;
#  - `korvel FILE.dbf` on a fresh start opens that catalogue.
# Run under with_x.sh:  single_instance_test.sh KORVEL KORVEL_SQL
set -u
korvel=$1
korvel_sql=$2

work=$(mktemp -d)
pids=()
other_server=""
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -n "$other_server" ] && kill "$other_server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "single instance: FAIL: $*"; exit 1; }

# A program folder of its own (a portable copy keeps base.ini beside itself)
# and two catalogues.
mkdir -p "$work/program" "$work/catalogue" "$work/home"
cp "$korvel" "$work/program/korvel"
columns="( NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"
"$korvel_sql" "$work/catalogue" "create table discs.dbf $columns" || fail "could not create discs.dbf"
"$korvel_sql" "$work/catalogue" "create table other.dbf $columns" || fail "could not create other.dbf"
"$korvel_sql" "$work/catalogue" "insert into other.dbf (nam, typ, gen, own, wher) values('Doom', 'Games', 'Shooter', 'Tester', 'Tester')" \
    || fail "could not fill other.dbf"
ini="$work/program/base.ini"
write_ini() {
    printf '[KORVEL CONFIG]\nOwner=Tester\nBase Dir=%s/catalogue/\nBase File=%s\nRemember On Date Off=0\n' \
        "$work" "$1" > "$ini"
}
write_ini discs.dbf
base_file() { sed -n 's/^Base File=//p' "$ini" | tr -d '\r'; }

main_windows() { xdotool search --onlyvisible --name '^Korvel - ' 2>/dev/null | wc -l; }
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l; }

start_first() { # [FILE]: starts a copy in the background, waits for its main window
    "$work/program/korvel" "$@" 2> "$work/first.err" &
    first=$!
    pids+=("$first")
    # The splash shows for five seconds before the main window.
    for _ in $(seq 1 80); do
        [ "$(main_windows)" -ge 1 ] && return 0
        kill -0 "$first" 2>/dev/null || fail "the first copy ended on its own: $(cat "$work/first.err")"
        sleep 0.25
    done
    fail "the first copy showed no main window"
}

# Runs a second copy in the foreground; it must end within 8 s showing nothing.
second_copy() {
    local before start status
    before=$(visible_windows)
    start=$(date +%s)
    "$work/program/korvel" "$@" > "$work/second.out" 2> "$work/second.err" &
    local second=$!
    while kill -0 "$second" 2>/dev/null; do
        [ $(( $(date +%s) - start )) -lt 8 ] || { kill "$second"; fail "the second copy did not end within 8 s"; }
        [ "$(visible_windows)" -le "$before" ] || fail "the second copy showed a window"
        sleep 0.1
    done
    wait "$second"
    status=$?
    [ "$status" -eq 0 ] || fail "the second copy ended with status $status"
    [ "$(wc -l < "$work/second.err")" -eq 1 ] \
        || fail "the second copy did not say one line on standard error: $(cat "$work/second.err")"
    grep -q "уже запущен" "$work/second.err" || fail "the second copy's line: $(cat "$work/second.err")"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    [ "$(main_windows)" -eq 1 ] || fail "there is not exactly one main window afterwards"
}

# --- A second copy on the same display ---------------------------------------------
start_first
second_copy
echo "single instance: the second copy raised the first and ended"

# --- Its window icon carries every size of the theme --------------------------------
window=$(xdotool search --onlyvisible --name '^Korvel - Каталог дисков$' | head -1)
sizes=$(xprop -len 4000000 -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -dc '0-9x\n' | sort -u | tr '\n' ' ')
for size in 16 32 48 64 128 256; do
    echo " $sizes" | grep -q " ${size}x${size} " || fail "the window icon lacks ${size}x${size} (it has: $sizes)"
done
echo "single instance: the window icon has $sizes"

# --- A second copy with a catalogue hands it to the first ---------------------------
second_copy "$work/catalogue/other.dbf"
grep -q "other.dbf" "$work/second.err" || fail "the second copy did not name the file: $(cat "$work/second.err")"
for _ in $(seq 1 40); do
    [ "$(base_file)" = other.dbf ] && break
    sleep 0.25
done
[ "$(base_file)" = other.dbf ] || fail "the first copy did not open the handed catalogue (Base File=$(base_file))"
echo "single instance: the first copy opened the catalogue the second was given"

# --- A copy on another display runs its own -----------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/other-display" 2> /dev/null &
other_server=$!
for _ in $(seq 1 100); do [ -s "$work/other-display" ] && break; sleep 0.05; done
other=":$(tr -dc 0-9 < "$work/other-display")"
[ "$other" != ":" ] && [ "$other" != "$DISPLAY" ] || fail "no second display"
DISPLAY=$other "$work/program/korvel" 2> "$work/other.err" &
on_other=$!
pids+=("$on_other")
shown=""
for _ in $(seq 1 80); do
    kill -0 "$on_other" 2>/dev/null || fail "the copy on $other ended: $(cat "$work/other.err")"
    if [ "$(DISPLAY=$other xdotool search --onlyvisible --name '^Korvel - ' 2>/dev/null | wc -l)" -ge 1 ]; then
        shown=yes
        break
    fi
    sleep 0.25
done
[ -n "$shown" ] || fail "the copy on $other showed no main window"
[ "$(main_windows)" -eq 1 ] || fail "the copy on $other showed a window on $DISPLAY"
kill -9 "$on_other"; wait "$on_other" 2>/dev/null
echo "single instance: a copy on another display ($other) runs its own"

# --- A killed copy's socket never blocks a start ------------------------------------
kill -9 "$first"
wait "$first" 2>/dev/null
sleep 0.5
[ "$(main_windows)" -eq 0 ] || fail "the killed copy's window is still there"
ls "$XDG_RUNTIME_DIR"/korvel-* > /dev/null 2>&1 || fail "no socket was left in the runtime folder"
write_ini discs.dbf
# --- and a fresh start with a catalogue opens it ------------------------------------
start_first "$work/catalogue/other.dbf"
for _ in $(seq 1 40); do
    [ "$(base_file)" = other.dbf ] && break
    sleep 0.25
done
[ "$(base_file)" = other.dbf ] || fail "korvel FILE.dbf did not open the file (Base File=$(base_file))"
second_copy
echo "single instance: after a SIGKILL the next copy started, opened its file and is found"
echo "single instance: passed"

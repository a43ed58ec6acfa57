#!/usr/bin/env bash
# Two copies of the real program on one display: the second asks the first to
# raise its window and ends without showing anything; the first goes on.
# Run under xvfb-run:  single_instance_test.sh KORVEL KORVEL_SQL
set -u
korvel=$1
korvel_sql=$2

work=$(mktemp -d)
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "single instance: FAIL: $*"; exit 1; }

# A program folder of its own (the folder of the executable holds base.ini),
# a catalogue, and private HOME/TMPDIR so that no other Korvel answers.
mkdir -p "$work/program" "$work/catalogue" "$work/home"
cp "$korvel" "$work/program/korvel"
"$korvel_sql" "$work/catalogue" "create table discs.dbf ( NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)" \
    || fail "could not create the catalogue"
printf '[KORVEL CONFIG]\nOwner=Tester\nBase Dir=%s/catalogue/\nBase File=discs.dbf\nRemember On Date Off=0\n' \
    "$work" > "$work/program/base.ini"
export HOME="$work/home" TMPDIR="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

main_windows() { xdotool search --onlyvisible --name '^Korvel - ' 2>/dev/null | wc -l; }
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l; }

"$work/program/korvel" &
first=$!
# The splash shows for five seconds before the main window.
for _ in $(seq 1 60); do
    [ "$(main_windows)" -ge 1 ] && break
    kill -0 "$first" 2>/dev/null || fail "the first copy ended on its own"
    sleep 0.25
done
[ "$(main_windows)" -eq 1 ] || fail "the first copy showed no main window"
windows_before=$(visible_windows)

start=$(date +%s)
"$work/program/korvel" &
second=$!
# While it runs it must show nothing: no splash, no second main window.
while kill -0 "$second" 2>/dev/null; do
    [ $(( $(date +%s) - start )) -lt 4 ] || { kill "$second"; fail "the second copy did not end within 4 s"; }
    [ "$(visible_windows)" -le "$windows_before" ] || fail "the second copy showed a window"
    sleep 0.1
done
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with status $status"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
[ "$(main_windows)" -eq 1 ] || fail "there is not exactly one main window afterwards"
echo "single instance: passed"

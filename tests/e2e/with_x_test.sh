#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Four runs of with_x.sh started at one moment each get a display and folders
# of their own, with a window manager running, and leave nothing behind.
#   with_x_test.sh WITH_X
set -u
with_x=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "with_x: FAIL: $*"; exit 1; }

for i in 1 2 3 4; do
    "$with_x" bash -c 'echo "$DISPLAY $XDG_RUNTIME_DIR $HOME $TMPDIR"
                       xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || echo no-wm
                       sleep 2' > "$work/$i" 2>&1 &
done
wait
cat "$work"/1 "$work"/2 "$work"/3 "$work"/4 > "$work/all"
grep -q no-wm "$work/all" && fail "a run had no window manager: $(cat "$work/all")"
[ "$(wc -l < "$work/all")" -eq 4 ] || fail "not every run ran: $(cat "$work/all")"
for column in 1 2 3 4; do
    [ "$(cut -d' ' -f$column "$work/all" | sort -u | wc -l)" -eq 4 ] \
        || fail "two runs shared column $column: $(cat "$work/all")"
done
for folder in $(cut -d' ' -f2- "$work/all"); do
    [ -e "$folder" ] && fail "$folder was left behind"
done
echo "with_x: passed"

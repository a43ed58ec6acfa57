#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X display of its own: Xvfb on a display number the
# server picks free itself (-displayfd, so two runs started at one moment never
# take the same one), with openbox as the window manager, as on a desktop.
# The command also gets its own HOME, runtime, configuration and temporary
# folders, so no other Korvel (a test run beside it, the user's own copy)
# answers its single-instance socket or shares its settings.
#   with_x.sh COMMAND [ARGUMENT...]
# KORVEL_X_SCREEN sets the screen's size (1280x1024 unless given).
set -u
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/korvel-x.XXXXXX")
server="" wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$root/home" "$root/tmp" "$root/config" "$root/data" "$root/cache"
mkdir -m 700 "$root/runtime"

Xvfb -displayfd 3 -screen 0 "${KORVEL_X_SCREEN:-1280x1024}x24" -nolisten tcp 3> "$root/display" 2> "$root/xvfb.log" &
server=$!
for _ in $(seq 1 100); do
    [ -s "$root/display" ] && break
    kill -0 "$server" 2>/dev/null || { echo "with_x: Xvfb ended: $(cat "$root/xvfb.log")" >&2; exit 1; }
    sleep 0.05
done
number=$(tr -dc 0-9 < "$root/display")
[ -n "$number" ] || { echo "with_x: Xvfb named no display" >&2; exit 1; }

export DISPLAY=":$number"
export HOME="$root/home" TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" \
    XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
unset WAYLAND_DISPLAY XDG_SESSION_ID

openbox > "$root/openbox.log" 2>&1 &
wm=$!
# openbox is up once it names itself on the root window.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { echo "with_x: openbox ended: $(cat "$root/openbox.log")" >&2; exit 1; }
    sleep 0.05
done

"$@"

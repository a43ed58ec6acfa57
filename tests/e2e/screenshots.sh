#!/usr/bin/env bash
# Pictures of every window under a window manager: run under xvfb-run (which
# picks a free display), starts openbox, then korvel-shots with settings,
# program and single-instance folders of its own.
#   screenshots.sh KORVEL_SHOTS FOLDER [SCALE]
set -u
shots=$1
folder=$2
scale=${3:-1}

work=$(mktemp -d)
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "screenshots: FAIL: $*"; exit 1; }

mkdir -p "$work/home/runtime" && chmod 700 "$work/home/runtime"
export HOME="$work/home" TMPDIR="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE SESSION_MANAGER
if [ "$scale" != 1 ]; then export QT_SCALE_FACTOR="$scale"; else unset QT_SCALE_FACTOR; fi

command -v openbox >/dev/null || fail "openbox is not installed"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# openbox owns the window manager selection once it runs.
for _ in $(seq 1 40); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
    sleep 0.1
done

rm -rf "$folder" && mkdir -p "$folder"
"$shots" "$folder" || fail "korvel-shots failed"

for name in main splash-start splash-exit add edit give comment name pick-user pick-owner \
    pick-type pick-genre pick-date pick-return-date options options-page1 options-page2 \
    options-page3 options-page4 options-page5 options-page6 colour-scheme hotkeys about update; do
    [ -s "$folder/$name.png" ] || fail "$name.png was not written"
done
echo "screenshots: $(ls "$folder" | wc -l) pictures in $folder"

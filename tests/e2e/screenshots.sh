#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of every window under a window manager. Run through with_x.sh (its
# own display, openbox, private HOME and single-instance folders):
#   screenshots.sh KORVEL_SHOTS FOLDER [SCALE]
set -u
shots=$1
folder=$2
scale=${3:-1}
fail() { echo "screenshots: FAIL: $*"; exit 1; }

export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE SESSION_MANAGER
if [ "$scale" != 1 ]; then export QT_SCALE_FACTOR="$scale"; else unset QT_SCALE_FACTOR; fi

rm -rf "$folder" && mkdir -p "$folder"
"$shots" "$folder" || fail "korvel-shots failed"

for name in main main-maximised progress splash-start splash-exit add edit edit-no-return-date \
    give comment name pick-user pick-owner pick-type pick-genre pick-date pick-return-date options \
    options-page1 options-page2 options-page3 options-page4 options-page5 options-page6 \
    colour-scheme hotkeys about about-focus update history statistics; do
    [ -s "$folder/$name.png" ] || fail "$name.png was not written"
done
echo "screenshots: $(ls "$folder" | wc -l) pictures in $folder"

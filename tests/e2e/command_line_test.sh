#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# korvel's options in a terminal without a display (ssh, a packager's
# chroot): --help and --version answer with status 0, a wrong option with 2,
# and nothing asks for a display.
set -u
korvel=$1
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$korvel" "$@"; }

for option in --version -v; do
  out=$(run "$option" 2>&1); status=$?
  [ $status -eq 0 ] || fail "$option exited $status: $out"
  echo "$out" | grep -Eq '^Korvel [0-9]+\.[0-9]+\.[0-9]+$' || fail "$option printed: $out"
done
for option in --help -h; do
  out=$(run "$option" 2>&1); status=$?
  [ $status -eq 0 ] || fail "$option exited $status: $out"
  echo "$out" | grep -q "^Использование: korvel \[ФАЙЛ.dbf\]" || fail "$option printed: $out"
done
# The options are read in order: help before a wrong option still helps.
out=$(run --help --no-such 2>&1); [ $? -eq 0 ] || fail "--help --no-such: $out"

out=$(run --no-such-option 2>&1); status=$?
[ $status -eq 2 ] || fail "a wrong option exited $status: $out"
[ "$out" = "korvel: неизвестный ключ «--no-such-option». Справка: korvel --help" ] ||
  fail "a wrong option printed: $out"
out=$(run -x discs.dbf 2>&1); [ $? -eq 2 ] || fail "-x exited otherwise: $out"
echo "$out" | grep -q "could not connect to display" && fail "a display was asked for: $out"
exit 0

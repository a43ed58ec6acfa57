#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Korvel needs, but only those that are missing,
# so a machine that has them all is left untouched.
#
#   scripts/install-deps.sh run    what it takes to build and run Korvel (make run)
#   scripts/install-deps.sh test   that, and what the tests need (make test; the default)
#   scripts/install-deps.sh run|test --list   print the packages and change nothing
#
# Not root: apt-get runs through sudo; without sudo the script says what to run
# as root instead.
set -euo pipefail

# Building and running: compiler, CMake, Qt 6 with its X platform plugin and
# Russian translations, the font the windows are drawn in.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  fonts-dejavu-core
)

# The tests on top: GoogleTest and Google Benchmark; the X server, window
# manager and tools of the end-to-end runs; the accessibility bus; the fuzz
# build's clang; clang-tidy and clang-format for the clang_tidy and
# format_check tests (and `make format`); the package checks; a browser that
# lays out the exported page.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils openbox python3 python3-dbfread python3-dbf python3-icalendar poppler-utils
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  clang-14 libclang-rt-14-dev
  clang-tidy-14 clang-format-14
  lintian desktop-file-utils appstream
  chromium
)

what=test
list=no
for argument in "$@"; do
  case "$argument" in
    run | test) what=$argument ;;
    --list) list=yes ;;
    *)
      echo "usage: $0 [run|test] [--list]" >&2
      exit 2
      ;;
  esac
done

packages=("${run_packages[@]}")
if [[ $what == test ]]; then
  packages+=("${test_packages[@]}")
fi

if [[ $list == yes ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

install_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<MESSAGE
Korvel needs these Debian packages, which are not installed:
  ${missing[*]}
sudo is not installed, so they cannot be installed from here. As root
(for example after "su -"), run:

  $install_line

and then run this command again.
MESSAGE
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

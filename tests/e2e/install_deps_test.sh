#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/install-deps.sh on a machine where nothing is installed yet, with
# stand-ins for dpkg-query, id, sudo and apt-get on a PATH of their own.
#   install_deps_test.sh SCRIPT
set -u
script=$1
fail() { echo "install-deps: FAIL: $*"; exit 1; }
# The stand-ins go into a folder of this run's own, never anywhere else: with
# no such folder (TMPDIR missing, say) "$work/bin" would be /bin.
work=$(mktemp -d) || fail "no temporary folder (TMPDIR=${TMPDIR:-})"
[ -n "$work" ] && [ -d "$work" ] || fail "no temporary folder (TMPDIR=${TMPDIR:-})"
trap 'rm -rf "$work"' EXIT

bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v cat)" "$bin/cat"
# Nothing is installed (or everything, when ALL_INSTALLED is set).
cat > "$bin/dpkg-query" <<'STUB'
#!/bin/bash
[ -n "${ALL_INSTALLED:-}" ] && printf 'install ok installed'
exit 0
STUB
cat > "$bin/id" <<'STUB'
#!/bin/bash
echo "${FAKE_UID:-1000}"
STUB
cat > "$bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >> "$CALLS"
STUB
chmod +x "$bin"/*
export CALLS="$work/calls"
bash_path=$(command -v bash)

run() { : > "$CALLS"; PATH="$bin" "$bash_path" "$script" "$@" > "$work/out" 2> "$work/err"; }

# The lists: make run installs none of the test packages.
run run --list || fail "run --list failed"
for p in libgtest-dev xvfb xdotool openbox lintian desktop-file-utils appstream clang-14 \
  clang-tidy-14 clang-format-14; do
  grep -qx "$p" "$work/out" && fail "make run would install the test package $p"
done
grep -qx qt6-base-dev "$work/out" || fail "the run list lacks qt6-base-dev"
run test --list || fail "test --list failed"
for p in qt6-base-dev libgtest-dev xvfb openbox lintian desktop-file-utils appstream \
  clang-tidy-14 clang-format-14; do
  grep -qx "$p" "$work/out" || fail "the test list lacks $p"
done

# Not root and no sudo: a plain word on what to run as root, and nothing run.
run run
status=$?
[ "$status" -ne 0 ] || fail "without sudo the script claimed success"
grep -q "command not found" "$work/err" && fail "the shell's 'command not found' reached the user"
grep -q "As root" "$work/err" || fail "no word on running it as root: $(cat "$work/err")"
grep -q "apt-get install -y --no-install-recommends build-essential" "$work/err" \
  || fail "the root command is not spelled out: $(cat "$work/err")"
[ -s "$CALLS" ] && fail "apt-get ran without root"

# Not root with sudo: apt-get runs through it.
cat > "$bin/sudo" <<'STUB'
#!/bin/bash
echo "sudo $*" >> "$CALLS"
STUB
chmod +x "$bin/sudo"
run run || fail "with sudo the script failed: $(cat "$work/err")"
grep -q "^sudo apt-get install -y --no-install-recommends build-essential" "$CALLS" \
  || fail "apt-get did not run through sudo: $(cat "$CALLS")"
grep -q "lintian" "$CALLS" && fail "make run installed a test package"

# Root: no sudo in the way.
FAKE_UID=0 run test || fail "as root the script failed"
grep -q "^apt-get install .*openbox" "$CALLS" || fail "root's install lacks openbox: $(cat "$CALLS")"
grep -q "^sudo" "$CALLS" && fail "root went through sudo"

# Everything there: nothing is run at all.
ALL_INSTALLED=1 run test || fail "a complete machine failed"
[ -s "$CALLS" ] && fail "a complete machine ran $(cat "$CALLS")"
echo "install-deps: passed"

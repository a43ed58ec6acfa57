#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ with clang and runs each for
# FUZZ_SECONDS (default 60). Fails on any crash, sanitizer report, leak or
# time-out; every input that failed is copied to fuzz/regressions/<target>/,
# where the replay tests of `make test` run it from then on.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
targets=(fuzz_table_files fuzz_sql fuzz_settings fuzz_font_color fuzz_csv fuzz_source_table)

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEL_FUZZ=ON -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_UI=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  seeds="$root/fuzz/corpus/$name"
  work="$build/work/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"/*
  dict=()
  [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
  echo "== $target: $seconds s"
  status=0
  # The work corpus keeps what earlier runs found; the seeds are read only.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$work" "$seeds" >"$build/$target.log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/$target.log" || true
  if [[ $status -ne 0 ]] || compgen -G "$artifacts/*" >/dev/null; then
    tail -n 40 "$build/$target.log"
    mkdir -p "$root/fuzz/regressions/$name"
    for input in "$artifacts"/*; do
      [[ -f "$input" ]] && cp "$input" "$root/fuzz/regressions/$name/"
    done
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]} (inputs kept in fuzz/regressions/)" >&2
  exit 1
fi
echo "No findings."

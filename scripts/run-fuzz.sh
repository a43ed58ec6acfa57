#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ with clang and runs each of them.
#   FUZZ_SECONDS  how long each target runs (default 60)
#   FUZZ_RUNS     how many inputs each target runs instead (e.g. 10000000); a
#                 run ends at whichever of the two limits comes first when
#                 both are given
#   FUZZ_FORK     worker processes per target (default 1: one process). With
#                 more, a crash does not end the run: the workers go on and
#                 every failing input is kept.
#   FUZZ_TARGETS  the targets to run, by name (default: all of them)
#   FUZZ_BUILD_DIR the build folder (default build-fuzz)
# Fails on any crash, sanitizer report, leak or time-out; every input that
# failed is copied to fuzz/regressions/<target>/, where the replay tests of
# `make test` run it from then on. The inputs run per target are printed.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build=${FUZZ_BUILD_DIR:-build-fuzz}
runs=${FUZZ_RUNS:-}
seconds=${FUZZ_SECONDS:-}
[[ -z "$runs" && -z "$seconds" ]] && seconds=60
fork=${FUZZ_FORK:-1}
jobs=${JOBS:-$(nproc)}
read -r -a targets <<<"${FUZZ_TARGETS:-table_files sql settings font_color csv source_table}"

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEL_FUZZ=ON -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_UI=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

limits=()
[[ -n "$seconds" ]] && limits+=(-max_total_time="$seconds")
[[ -n "$runs" ]] && limits+=(-runs="$runs")
if [[ "$fork" -gt 1 ]]; then
  limits+=(-fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

failed=()
summary=()
for name in "${targets[@]}"; do
  target=fuzz_$name
  seeds="$root/fuzz/corpus/$name"
  work="$build/work/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"/*
  dict=()
  [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
  echo "== $target: ${runs:+$runs inputs }${seconds:+$seconds s }($fork process(es))"
  status=0
  # The work corpus keeps what earlier runs found; the seeds are read only.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$target" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$work" "$seeds" >"$build/$target.log" 2>&1 || status=$?
  # One process prints its final statistics; a forking run prints "#<inputs>:"
  # lines of the whole run, the last of which is the total.
  executed=$( (grep -E '^stat::number_of_executed_units' "$build/$target.log" || true) |
    awk '{print $2}' | tail -n 1)
  if [[ -z "$executed" ]]; then
    executed=$( (grep -E '^#[0-9]+' "$build/$target.log" || true) | tail -n 1 |
      sed -E 's/^#([0-9]+).*/\1/')
  fi
  found=$(find "$artifacts" -type f | wc -l)
  summary+=("$target: ${executed:-?} inputs, $found failing")
  echo "${summary[-1]}"
  if [[ $status -ne 0 ]] || [[ $found -gt 0 ]]; then
    tail -n 40 "$build/$target.log"
    mkdir -p "$root/fuzz/regressions/$name"
    for input in "$artifacts"/*; do
      [[ -f "$input" ]] && cp "$input" "$root/fuzz/regressions/$name/"
    done
    failed+=("$target")
  fi
done

printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]} (inputs kept in fuzz/regressions/)" >&2
  exit 1
fi
echo "No findings."

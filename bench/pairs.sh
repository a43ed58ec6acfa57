# SPDX-License-Identifier: GPL-3.0-or-later
# What the whole-process benchmarks share; sourced with build and rows set.
# A catalogue of rows discs made by bench_engine in $dir (gone at exit), the
# python interpreter to use, and the timing of commands run pair by pair.

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/bench_engine" --make-catalogue "$dir" "$rows"

python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

# Microseconds of one run of the command, its output thrown away.
# (Bash's own clock: a date process for each reading would be timed too.)
once() {
    local start end
    start=${EPOCHREALTIME/[.,]/}
    "$@" > /dev/null
    end=${EPOCHREALTIME/[.,]/}
    echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median of the ratios of pairs "A B", a pair a line on standard input.
ratios() { awk '{ printf "%.3f\n", $1 / $2 }' | median; }

#!/usr/bin/env bash
# Times `xpac diff` of two archives of a real game's size that differ in a few entries against
# `cmp` of the two files and against reading both (`cat A B > /dev/null`); the goal is at most
# 1.2 times the reading. A second pair whose entries all differ in size shows that diff then
# reads none of their bytes. Warm page cache; hyperfine where present.
#
#   bench/diff_vs_reading.sh [BUILD_DIR] [ENTRIES] [SIZE_RANGE]
#   defaults: build-release (or build-ci), 20000 entries of 10000-30000 bytes (about 400 MB)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
    build=$root/build-release
    [ -x "$build/bin/xpac" ] || build=$root/build-ci
fi
entries=${2:-20000}
sizes=${3:-10000-30000}
xpac=$build/bin/xpac
xpacgen=$build/bin/xpacgen

# Below GRITWHEEL_BENCH_SCRATCH when set, else the system's temporary folder.
if [ -n "${GRITWHEEL_BENCH_SCRATCH:-}" ]; then
    scratch=$(mktemp -d -p "$GRITWHEEL_BENCH_SCRATCH" xpac-diff-bench.XXXXXX)
else
    scratch=$(mktemp -d -t xpac-diff-bench.XXXXXX)
fi
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

"$xpacgen" synth --entries "$entries" --size "$sizes" --names names.list old.xpac >/dev/null
cp old.xpac new.xpac
# A patch of five entries: one byte each, spread over the archive, sizes unchanged.
size=$(stat -c %s old.xpac)
for k in 1 2 3 4 5; do
    printf 'X' | dd of=new.xpac bs=1 seek=$((size * k / 6)) conv=notrunc status=none
done
# Every entry one byte longer: no range of equal size to compare.
low=${sizes%-*}
high=${sizes#*-}
"$xpacgen" synth --entries "$entries" --size "$((low + 1))-$((high + 1))" resized.xpac >/dev/null

echo "archives: $(du -h old.xpac | cut -f1) each, $entries entries"
"$xpac" diff --names names.list old.xpac new.xpac | tail -n 1 || true
"$xpac" diff --names names.list old.xpac resized.xpac | tail -n 1 || true

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "${GRITWHEEL_BENCH_RUNS:-7}" -N -i \
        "cat old.xpac new.xpac" \
        "cmp old.xpac new.xpac" \
        "$xpac diff --names names.list old.xpac new.xpac" \
        "$xpac diff --names names.list old.xpac resized.xpac"
else
    for command in "cat old.xpac new.xpac" "cmp old.xpac new.xpac" \
        "$xpac diff --names names.list old.xpac new.xpac" \
        "$xpac diff --names names.list old.xpac resized.xpac"; do
        $command >/dev/null 2>&1 || true
        /usr/bin/time -f "%e s  $command" $command >/dev/null 2>/dev/null || true
    done
fi

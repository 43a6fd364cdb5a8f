#!/usr/bin/env bash
# Times `xpac diff` of two archives of a real game's size that differ in a few entries against
# `cmp` of the two files and against reading both (`cat A B > /dev/null`); the goal is at most
# 1.2 times the reading. A second pair whose entries all differ in size shows that diff then
# reads none of their bytes. Hyperfine where present, in rounds: each round times every command,
# and the ratio to `cat` is taken within a round, so that a shared machine's load changes both.
#
#   bench/diff_vs_reading.sh [BUILD_DIR] [ENTRIES] [SIZE_RANGE]
#   defaults: build-release (or build-ci), 20000 entries of 10000-30000 bytes (about 400 MB)
#   GRITWHEEL_BENCH_ROUNDS (default 3) rounds of GRITWHEEL_BENCH_RUNS (default 7) runs each;
#   GRITWHEEL_BENCH_CACHE: the archives in the page cache as they were written (`written`, the
#   default), dropped and read back once by `cat` (`read`: the kernel keeps them in larger pieces,
#   and reading them is faster), or dropped before every run (`cold`). Only the archives are
#   dropped, never the rest of the machine's cache.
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

commands=("cat old.xpac new.xpac" "cmp old.xpac new.xpac"
    "$xpac diff --names names.list old.xpac new.xpac"
    "$xpac diff --names names.list old.xpac resized.xpac")
# Drops a file's pages from the cache: dd's nocache advice over the whole file.
cat >evict <<'SH'
#!/bin/sh
for file in "$@"; do dd if="$file" iflag=nocache count=0 status=none; done
SH
chmod +x evict
prepare=()
case "${GRITWHEEL_BENCH_CACHE:-written}" in
written) echo "page cache: warm, the archives as written" ;;
read)
    ./evict old.xpac new.xpac resized.xpac
    cat old.xpac new.xpac resized.xpac >/dev/null
    echo "page cache: warm, the archives read back once"
    ;;
cold)
    prepare=(--prepare "./evict old.xpac new.xpac resized.xpac")
    echo "page cache: cold, the archives dropped before every run"
    ;;
*)
    echo "GRITWHEEL_BENCH_CACHE is written, read or cold" >&2
    exit 2
    ;;
esac
echo "load: $(uptime)"

if command -v hyperfine >/dev/null && command -v python3 >/dev/null; then
    rounds=${GRITWHEEL_BENCH_ROUNDS:-3}
    for round in $(seq "$rounds"); do
        # The order flips every round.
        if [ $((round % 2)) = 0 ]; then
            ordered=("${commands[@]}")
        else
            ordered=("${commands[3]}" "${commands[2]}" "${commands[1]}" "${commands[0]}")
        fi
        hyperfine --warmup 2 --runs "${GRITWHEEL_BENCH_RUNS:-7}" -N -i "${prepare[@]}" \
            --export-json "round$round.json" "${ordered[@]}" >/dev/null 2>&1
    done
    python3 - "$rounds" "${commands[@]}" <<'PY'
import json, statistics, sys
rounds = int(sys.argv[1])
commands = sys.argv[2:]
labels = ["cat", "cmp", "diff", "diff, sizes differ"]
print("round | " + " | ".join(label + " ms" for label in labels) + " | diff / cat")
ratios = []
for r in range(1, rounds + 1):
    medians = {x["command"]: x["median"] * 1000 for x in json.load(open(f"round{r}.json"))["results"]}
    ms = [medians[c] for c in commands]
    ratios.append(ms[2] / ms[0])
    print(f"{r} | " + " | ".join(f"{m:.1f}" for m in ms) + f" | {ratios[-1]:.2f}")
print(f"diff / cat: median {statistics.median(ratios):.2f} over {rounds} rounds (goal <= 1.2)")
PY
else
    for command in "${commands[@]}"; do
        $command >/dev/null 2>&1 || true
        /usr/bin/time -f "%e s  $command" $command >/dev/null 2>/dev/null || true
    done
fi

#!/usr/bin/env bash
# The browser's catalog against `xpac list --format tsv` on the same archive and name list:
# the open (the rows the window shows) as a ratio of the listing's time, a filter keystroke, the
# sorts, choosing a folder, and the peak memory an entry costs beyond the name base.
# Usage: bench/catalog_vs_list.sh [BUILD_DIR] [ENTRIES] [FOLDERS]
#   (default: build-release, 1000000 entries in 10 folders, so that a folder holds 100000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
entries="${2:-1000000}"
folders="${3:-10}"
if [ ! -d "$build" ]; then
    (cd "$root" && cmake --preset release -DGRITWHEEL_BUILD_BENCHMARKS=ON >/dev/null)
fi
build="$(cd "$build" && pwd)"
cmake --build "$build" --target catalog_benchmark xpac_cli xpacgen GritwheelLib >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/xpacgen" synth --entries "$entries" --size 1-64 --folders "$folders" \
    --names "$work/names.list" "$work/archive.xpac" >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs=5
list_times=()
for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$build/bin/xpac" list --format tsv --names "$work/names.list" "$work/archive.xpac" >/dev/null
    list_times+=("$(echo "$(date +%s.%N) - $start" | bc)")
done
list=$(printf '%s\n' "${list_times[@]}" | median)

for run in $(seq "$runs"); do
    "$build/bench/catalog_benchmark" "$work/archive.xpac" "$work/names.list" \
        "$build/bin/libGritwheelLib.so" 2>/dev/null > "$work/run$run"
done
# Each figure the median of the runs.
figures=$(cat "$work"/run* | awk -F'\t' '{ print $1 }' | awk '!seen[$0]++')
echo "| figure | median of $runs runs |"
echo "| --- | --- |"
echo "| xpac list --format tsv s | $list |"
while IFS= read -r figure; do
    value=$(grep -h -F "$figure	" "$work"/run* | awk -F'\t' '{ print $2 }' | median)
    echo "| $figure | $value |"
    if [ "$figure" = "name base load s" ]; then
        load=$value
    fi
    if [ "$figure" = "open s" ]; then
        echo "| open / list | $(echo "scale=2; $value / $list" | bc) |"
        echo "| (name base load + open) / list | $(echo "scale=2; ($load + $value) / $list" | bc) |"
    fi
done <<< "$figures"

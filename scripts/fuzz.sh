#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 and runs both at once for SECONDS each (60 when
# not given), from seeds that xpacgen makes. Fails when a target finds a crash or a fault.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages clang-14 libclang-rt-14-dev
seconds="${1:-60}"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"

work="build-fuzz/runs"
rm -rf "$work"
mkdir -p "$work"
build-fuzz/bin/xpacgen seeds unpack "$work/unpack-seeds"
build-fuzz/bin/xpacgen seeds names "$work/namebase-seeds"
cp data/FileNames.list "$work/namebase-seeds/sample-list"

pids=()
for target in unpack namebase; do
    mkdir -p "$work/$target-corpus" "$work/$target-crashes"
    # The unpack target's scratch folder goes below the run's folder.
    mkdir -p "$work/$target-scratch"
    TMPDIR="$PWD/$work/$target-scratch" build-fuzz/fuzz/${target}_fuzzer \
        -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=4096 -timeout=10 \
        -artifact_prefix="$work/$target-crashes/" -print_final_stats=1 \
        "$work/$target-corpus" "$work/$target-seeds" >"$work/$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in 0 1; do
    wait "${pids[$i]}" || status=1
done
for target in unpack namebase; do
    echo "== ${target}_fuzzer"
    grep -E "(DONE|stat::|==[0-9]+==ERROR|finding:|SUMMARY)" "$work/$target.log" || true
    ls "$work/$target-crashes"
done
exit $status

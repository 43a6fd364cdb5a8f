#!/usr/bin/env bash
# Times an unpack of one archive in the desktop program's window against the command-line
# companion on the same archive and name list, and prints the ratio (window / companion).
# Usage: bench/gui_vs_cli.sh [BUILD_DIR] [ENTRIES]   (default: build-release, 100000)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/setup.sh"
# The window needs a display; give the script a virtual one when there is none.
if [ -z "${DISPLAY:-}" ]; then
    start_display 1024x768x24
fi
build="${1:-$root/build-release}"
entries="${2:-100000}"
if [ ! -d "$build" ]; then
    (cd "$root" && cmake --preset release >/dev/null)
fi
build="$(cd "$build" && pwd)"
cmake --build "$build" --target GritwheelXPACUnpacker gui_unpack_driver xpac_cli xpacgen >/dev/null

work="$(mktemp -d)"
at_exit "rm -rf '$work'"
# A program folder for the window: the hash library and the name list beside it.
mkdir -p "$work/program/Projects"
cp "$build/bin/libGritwheelLib.so" "$work/program/"
"$build/bin/xpacgen" synth --entries "$entries" --size 16-512 --folders 100 \
    --names "$work/program/Projects/FileNames.list" "$work/archive.xpac"

gui=("$build/tests/gui_unpack_driver" "$work/program/" "$work/archive.xpac")
cli=("$build/bin/xpac" unpack --quiet --names "$work/program/Projects/FileNames.list"
     "$work/archive.xpac")
# Each run writes a fresh tree: the output folder is removed before every run.
clean="rm -rf '$work/archive'"

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs 5 --prepare "$clean" \
        --export-json "$work/times.json" -n window "${gui[*]}" -n companion "${cli[*]}"
    python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"median window {r['window']:.3f} s, companion {r['companion']:.3f} s, "
      f"ratio {r['window'] / r['companion']:.2f}")
PY
else
    seconds() {
        rm -rf "$work/archive"
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000000))
    }
    g=$(seconds "${gui[@]}")
    c=$(seconds "${cli[@]}")
    echo "window $g ms, companion $c ms, ratio $(awk "BEGIN { printf \"%.2f\", $g / $c }")"
fi

#!/usr/bin/env bash
# Makes docs/main-window.png (the main window after unpacking the demo archive) and
# docs/about-box.png under a virtual display. Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ -d "$build" ] || build="$root/build-ci"
build="$(cd "$build" && pwd)"
cmake --build "$build" --target GritwheelXPACUnpacker screenshot_driver demo_archive

# The run writes its output tree beside the archive; unpack a copy so bin/ stays clean.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build/bin/demo.xpac" "$work/demo.xpac"

mkdir -p "$root/docs"
run=(xvfb-run -a -s "-screen 0 1024x768x24")
command -v xvfb-run >/dev/null || run=()
"${run[@]}" "$build/tests/screenshot_driver" "$build/bin/" "$work/demo.xpac" \
    "$root/docs/main-window.png" "$root/docs/about-box.png"
echo "wrote docs/main-window.png and docs/about-box.png"

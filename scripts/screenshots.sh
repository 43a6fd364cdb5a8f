#!/usr/bin/env bash
# Makes docs/main-window.png (the main window after unpacking the demo archive),
# docs/about-box.png, docs/find-names.png and docs/browser.png under a virtual display.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ -d "$build" ] || build="$root/build-ci"
build="$(cd "$build" && pwd)"
source "$root/scripts/setup.sh"
cmake --build "$build" --target GritwheelXPACUnpacker screenshot_driver demo_archive

# The run writes its output tree beside the archive; unpack a copy so bin/ stays clean.
work="$(mktemp -d)"
at_exit "rm -rf '$work'"
cp "$build/bin/demo.xpac" "$work/demo.xpac"

mkdir -p "$root/docs"
# A screen of its own, of a fixed size; the current one where there is no Xvfb.
if command -v Xvfb >/dev/null; then
    start_display 1024x768x24
fi
"$build/tests/screenshot_driver" "$build/bin/" "$work/demo.xpac" \
    "$root/docs/main-window.png" "$root/docs/about-box.png" "$root/docs/find-names.png" \
    "$root/docs/browser.png"
echo "wrote docs/main-window.png, docs/about-box.png, docs/find-names.png and docs/browser.png"

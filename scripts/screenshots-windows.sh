#!/usr/bin/env bash
# Makes docs/main-window-windows.png and docs/about-box-windows.png: the Windows program (the
# x86_64 cross build) under Wine, in a Wine desktop of its own on a virtual display, so that
# Wine draws the title bars and frames as Windows does. Needs scripts/windows-test.sh's build.
# Usage: scripts/screenshots-windows.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows-x86_64}"
build="$(cd "$build" && pwd)"
cmake --build "$build" --target GritwheelXPACUnpacker screenshot_driver xpacgen

work="$(mktemp -d)"
display_file="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -1 "$display_file")
wine=/usr/lib/wine/wine64
# Wine shows the host's root as drive Z:.
windows_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}
"$wine" wineboot -i >/dev/null 2>&1

# The program's folder as an installation holds it; the run writes its tree beside the archive.
mkdir -p "$work/program/Projects"
cp "$build/bin/GritwheelLib.dll" "$work/program/"
cp "$root/data/FileNames.list" "$work/program/Projects/"
"$wine" "$build/bin/xpacgen.exe" demo "$(windows_path "$work/program/Projects/FileNames.list")" \
    "$(windows_path "$work/demo.xpac")" >/dev/null

mkdir -p "$root/docs"
# Written in the scratch folder first: the driver sees only Windows paths.
"$wine" explorer /desktop=shots,1024x768 "$build/tests/screenshot_driver.exe" \
    "$(windows_path "$work/program")\\" "$(windows_path "$work/demo.xpac")" \
    "$(windows_path "$work/main.png")" "$(windows_path "$work/about.png")"
/usr/lib/wine/wineserver -w
cp "$work/main.png" "$root/docs/main-window-windows.png"
cp "$work/about.png" "$root/docs/about-box-windows.png"
echo "wrote docs/main-window-windows.png and docs/about-box-windows.png"

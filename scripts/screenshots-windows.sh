#!/usr/bin/env bash
# Makes docs/main-window-windows.png, docs/about-box-windows.png and docs/find-names-windows.png:
# the Windows program (the x86_64 cross build) under Wine, in a Wine desktop of its own on a
# virtual display, so that Wine draws the title bars and frames as Windows does. Needs
# scripts/windows-test.sh's build.
# Usage: scripts/screenshots-windows.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-windows-x86_64}"
build="$(cd "$build" && pwd)"
source "$root/scripts/setup.sh"
cmake --build "$build" --target GritwheelXPACUnpacker screenshot_driver xpacgen

work="$(mktemp -d)"
at_exit "rm -rf '$work'"
start_display
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
at_exit "/usr/lib/wine/wineserver -k 2>/dev/null"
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
    "$(windows_path "$work/main.png")" "$(windows_path "$work/about.png")" \
    "$(windows_path "$work/find.png")"
/usr/lib/wine/wineserver -w
cp "$work/main.png" "$root/docs/main-window-windows.png"
cp "$work/about.png" "$root/docs/about-box-windows.png"
cp "$work/find.png" "$root/docs/find-names-windows.png"
echo "wrote docs/main-window-windows.png, docs/about-box-windows.png and docs/find-names-windows.png"

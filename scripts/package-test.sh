#!/usr/bin/env bash
# Builds the .deb and the portable tarball (release build), installs the .deb into a scratch
# root and runs the installed programs from there: the companion's version and an unpack, and
# the desktop program's window under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages dpkg-dev x11-utils

build=$PWD/build-package
cmake --preset package
cmake --build --preset package --parallel "${GRITWHEEL_JOBS:-4}"
rm -f "$build"/*.deb "$build"/*.tar.gz
(cd "$build" && cpack)

deb=$(ls "$build"/gritwheel-xpac-unpacker_*.deb)
tarball=$(ls "$build"/gritwheel-xpac-unpacker-*-portable.tar.gz)
scratch=$build/package-test
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
    echo "package test: $*" >&2
    exit 1
}

echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libwxgtk3.2' || fail "the .deb does not depend on the wx runtime"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
tree=$root/usr/lib/gritwheel-xpac-unpacker
for file in GritwheelXPACUnpacker xpac libGritwheelLib.so Projects/FileNames.list README.md; do
    [ -f "$tree/$file" ] || fail "missing $tree/$file"
done
for program in GritwheelXPACUnpacker xpac; do
    [ "$(readlink "$root/usr/bin/$program")" = "../lib/gritwheel-xpac-unpacker/$program" ] ||
        fail "usr/bin/$program is not a relative link into the tree"
done
[ -f "$root/usr/share/icons/hicolor/32x32/apps/gritwheel-xpac-unpacker.png" ] || fail "no icon"
grep -qx 'Icon=gritwheel-xpac-unpacker' "$root/usr/share/applications/gritwheel-xpac-unpacker.desktop" ||
    fail "the menu entry does not name the icon"
zcat "$root/usr/share/man/man1/xpac.1.gz" | grep -q '^\.TH XPAC 1' || fail "no man page"

# Through the link in bin/: the program finds the library and the list in its own real folder.
xpac=$root/usr/bin/xpac
[ "$("$xpac" --version)" = "xpac v0.0.1a [r3]" ] || fail "xpac --version"
[ "$("$xpac" names)" = "Base Records: $(wc -l < "$tree/Projects/FileNames.list")" ] ||
    fail "xpac does not read the installed list"
"$build/bin/xpacgen" synth --entries 300 --size 0-40000 --folders 6 --names "$scratch/own.list" \
    --tree "$scratch/expected" "$scratch/game.xpac"
"$xpac" unpack --quiet --names "$scratch/own.list" "$scratch/game.xpac"
diff -r "$scratch/expected" "$scratch/game"
echo "installed xpac: version, list and unpack as expected"

echo "== $(basename "$tarball")"
top=$(basename "$tarball" .tar.gz)
expected_layout="$top/GritwheelXPACUnpacker
$top/Projects/
$top/Projects/FileNames.list
$top/README.md
$top/libGritwheelLib.so
$top/xpac"
layout=$(tar tzf "$tarball" | sort)
[ "$layout" = "$expected_layout" ] || fail "tarball layout:
$layout"
tar xzf "$tarball" -C "$scratch"
[ "$("$scratch/$top/xpac" names)" = "Base Records: $(wc -l < "$scratch/$top/Projects/FileNames.list")" ] ||
    fail "the portable xpac does not read its own list"
echo "portable tree: layout and list as expected"

# The installed desktop program shows its window.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" &
    program=$!
    shown=no
    for _ in $(seq 1 100); do
        # The main window (673 wide), which shows only once the list is loaded without error.
        if xwininfo -root -tree | grep -Eq "\"Gritwheel XPAC Unpacker\": \(.*\) +673x"; then
            shown=yes
            break
        fi
        sleep 0.2
    done
    kill "$program" 2>/dev/null || true
    wait "$program" || true
    [ "$shown" = yes ]
' window-test "$root/usr/bin/GritwheelXPACUnpacker" || fail "the installed desktop program shows no window"
echo "installed desktop program: window shown"

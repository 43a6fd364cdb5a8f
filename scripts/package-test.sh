#!/usr/bin/env bash
# Builds the .deb and the portable tarball (release build), installs the .deb into a scratch
# root and runs the installed programs from there: the companion's version and an unpack, and
# the desktop program's window under a virtual display. Lintian checks the .deb first: any error
# or warning fails the test (an accepted one is overridden in the package, with its reason).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages dpkg-dev x11-utils desktop-file-utils shared-mime-info libglib2.0-bin lintian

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

# Checks read their whole input (grep without -q): with pipefail, a writer cut off by an early
# exit would fail the pipeline whatever it matched.
fail() {
    echo "package test: $*" >&2
    exit 1
}

# Starts a program on the virtual display and waits for a window whose xwininfo line matches the
# pattern (an extended regular expression), polling every 0.2 s at most the given times.
window_test() {
    local tries=$1 pattern=$2
    shift 2
    "$@" &
    local program=$! shown=no
    for _ in $(seq 1 "$tries"); do
        if xwininfo -root -tree | grep -E "$pattern" >/dev/null; then
            shown=yes
            break
        fi
        sleep 0.2
    done
    kill "$program" 2>/dev/null || true
    wait "$program" || true
    [ "$shown" = yes ]
}

echo "== $(basename "$deb")"
lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in the .deb"
echo "lintian: no errors or warnings"
dpkg-deb -f "$deb" Depends | grep 'libwxgtk3.2' >/dev/null || fail "the .deb does not depend on the wx runtime"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
tree=$root/usr/lib/gritwheel-xpac-unpacker
# Installed-Size as dpkg counts it: every file's KiB rounded up, 1 for each folder and link.
counted=$(find "$root" -mindepth 1 \( -type f -printf '%s\n' \) -o \( -printf '1024\n' \) |
    awk '{ total += int(($1 + 1023) / 1024) } END { print total }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$counted" ] ||
    fail "Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB for $counted KiB installed"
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
zcat "$root/usr/share/man/man1/xpac.1.gz" | grep '^\.TH XPAC 1' >/dev/null || fail "no man page"
zcat "$root/usr/share/man/man1/GritwheelXPACUnpacker.1.gz" | grep '^\.TH GRITWHEELXPACUNPACKER 1' >/dev/null ||
    fail "no man page for the desktop program"

# The archives' type, and the menu entry that opens it: a file manager offers the program for
# *.xpac once the two databases are built, as the triggers of shared-mime-info and
# desktop-file-utils do on installation.
share=$root/usr/share
mime_type=application/x-gritwheel-xpac
entry=$share/applications/gritwheel-xpac-unpacker.desktop
[ -f "$share/mime/packages/gritwheel-xpac-unpacker.xml" ] || fail "no type for *.xpac"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
grep -qx "MimeType=$mime_type;" "$entry" || fail "the menu entry names no type"
grep -qx 'Exec=GritwheelXPACUnpacker %F' "$entry" || fail "the menu entry does not pass every file"
XDG_DATA_DIRS=$share update-mime-database "$share/mime"
update-desktop-database "$share/applications"
(
    # GIO offers an entry only when its program is on the path.
    export XDG_DATA_DIRS=$share XDG_DATA_HOME=$scratch/no-user-data PATH=$root/usr/bin:$PATH
    # Not empty: an empty file is typed by its contents, whatever its name.
    printf 'XPAC' > "$scratch/typed.XPAC"
    gio info -a standard::content-type "$scratch/typed.XPAC" | grep "content-type: $mime_type$" >/dev/null ||
        fail "*.xpac files are not given the type"
    gio mime "$mime_type" | grep 'gritwheel-xpac-unpacker.desktop' >/dev/null ||
        fail "the menu entry is not offered for the type"
)
echo "type: *.xpac is $mime_type, opened by the menu entry"

# Through the link in bin/: the program finds the library and the list in its own real folder.
xpac=$root/usr/bin/xpac
# The version text as the build made it from the project's version.
version_text=$(sed -n 's/.*kVersionText = "\(.*\)";/\1/p' "$build/generated/xpac/Version.h")
[ -n "$version_text" ] || fail "no version text in the build's generated header"
[ "$("$xpac" --version)" = "xpac $version_text" ] || fail "xpac --version"
# The package's version says the same in Debian's characters: "v0.0.1a [r3]" is 0.0.1a+r3.
package_version=$(dpkg-deb -f "$deb" Version)
[ "$(echo "$version_text" | sed 's/^v\([^ ]*\) \[\(.*\)\]$/\1+\2/')" = "$package_version" ] ||
    fail "the package's version $package_version is not xpac's $version_text"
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
start_display
window_test 100 '"Gritwheel XPAC Unpacker": \(.*\) +673x' "$root/usr/bin/GritwheelXPACUnpacker" ||
    fail "the installed desktop program shows no window"
echo "installed desktop program: window shown"

# Started with an archive, as "Open with" does: it unpacks it as File > Open does, and as the
# companion does with the same list.
mkdir -p "$scratch/opened" "$scratch/by-xpac"
cp "$scratch/game.xpac" "$scratch/opened/"
cp "$scratch/game.xpac" "$scratch/by-xpac/"
"$xpac" unpack --quiet "$scratch/by-xpac/game.xpac" >/dev/null
window_test 150 '"Information": ' "$root/usr/bin/GritwheelXPACUnpacker" "$scratch/opened/game.xpac" ||
    fail "the installed desktop program did not complete the archive it was started with"
diff -r "$scratch/by-xpac/game" "$scratch/opened/game" ||
    fail "the archive given to the desktop program unpacked differently"
echo "installed desktop program: the archive it was started with unpacked"

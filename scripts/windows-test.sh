#!/usr/bin/env bash
# Cross-builds the core and the companion for Windows (x86_64 and i686) with mingw-w64, runs
# the x86_64 core tests and a companion unpack under Wine, and compiles the desktop program's
# Windows resources. The i686 build is only compiled: Debian's wine64 runs 64-bit programs only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages
# Wine's recommended companions (codecs, graphics drivers) are not needed for console programs.
GRITWHEEL_APT_OPTIONS=--no-install-recommends install_missing_packages \
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 googletest

jobs=${GRITWHEEL_JOBS:-4}
for preset in windows-x86_64 windows-i686; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$jobs"
done

# The hash library exports the game's decorated name, and only that, in both widths.
for arch in x86_64 i686; do
    exports=$("$arch-w64-mingw32-objdump" -p "build-windows-$arch/bin/GritwheelLib.dll" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p')
    if [ "$exports" != "_zurvhash@4" ]; then
        echo "GritwheelLib.dll ($arch) exports: $exports" >&2
        exit 1
    fi
done

build=$PWD/build-windows-x86_64
wine=/usr/lib/wine/wine64
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A fresh prefix, started once; its server stays up for every run below.
rm -rf "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k || true' EXIT

# Wine makes no links for a program; the link test takes one made here, which Wine shows as a
# reparse point.
prepared=$build/prepared-link
rm -rf "$prepared"
mkdir -p "$prepared/outside" "$prepared/game"
ln -s ../outside "$prepared/game/data"
export GRITWHEEL_PREPARED_FOLDER_LINK="Z:${prepared//\//\\}"
ctest --preset windows-x86_64 --parallel 2

# The companion unpacks generated archives (both byte orders) into the same tree as xpacgen's.
scratch=$build/smoke
rm -rf "$scratch"
mkdir -p "$scratch"
(
    cd "$scratch"
    for order in little big; do
        flags=()
        if [ "$order" = big ]; then
            flags=(--big-endian)
        fi
        "$wine" "$build/bin/xpacgen.exe" synth --entries 400 --size 0-70000 --folders 9 \
            "${flags[@]}" --names "$order.list" --tree "$order-expected" "$order.xpac"
        "$wine" "$build/bin/xpac.exe" unpack --quiet --names "$order.list" "$order.xpac" |
            tr -d '\r' | tee "$order.out"
        grep -qx "XPAC Archive Successfully Unpacked." "$order.out"
        diff -r "$order-expected" "$order"
    done
)
echo "Companion under Wine: unpacked trees match"

# Ctrl+C (Wine turns SIGINT into it) while a 3 GiB entry is written over an older file: the
# temporary file goes, the older file stays, and the status is the interrupted program's
# (STATUS_CONTROL_C_EXIT, 0xC000013A, of which Wine passes on the low byte, 58).
(
    cd "$scratch"
    # One entry behind its table, its data a hole: header, one record, then 3 GiB of nothing.
    le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) \
        $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)))"; }
    hash=$(("0x$("$wine" "$build/bin/xpac.exe" hash dir0/file0.bin | tr -d '\r')"))
    size=3221225472
    {
        le32 0; le32 0; le32 0; le32 1; le32 0; le32 0
        le32 "$hash"; le32 44; le32 "$size"; le32 "$size"; le32 0
    } >int.xpac
    truncate -s $((44 + size)) int.xpac
    printf 'dir0/file0.bin\n\n' >int.list
    mkdir -p int/dir0
    echo "older" >int/dir0/file0.bin
    "$wine" "$build/bin/xpac.exe" unpack --quiet --names int.list int.xpac >/dev/null 2>&1 &
    program=$!
    for _ in $(seq 300); do
        if [ -n "$(find int/dir0 -name '.xpac-*.tmp' -size +1M)" ]; then
            break
        fi
        sleep 0.1
    done
    kill -INT "$program"
    status=0
    wait "$program" || status=$?
    left=$(cd int/dir0 && ls -A)
    if [ "$status" != 58 ] || [ "$left" != file0.bin ] || [ "$(cat int/dir0/file0.bin)" != older ]; then
        echo "Ctrl+C under Wine: status $status, left: $left" >&2
        exit 1
    fi
)
echo "Companion under Wine: Ctrl+C removes the file in flight and keeps the older one"

# The desktop program's resources: icon, version block and manifest.
resources=$build/resources
mkdir -p "$resources"
x86_64-w64-mingw32-windres app/GritwheelXPACUnpacker.rc -O coff -o "$resources/GritwheelXPACUnpacker.res.o"
x86_64-w64-mingw32-windres -i "$resources/GritwheelXPACUnpacker.res.o" -O rc -o "$resources/dump.rc"
for expected in '"MAINICON" 14' 'FILEVERSION 0, 0, 0, 1' 'PRODUCTVERSION 0, 0, 0, 1' \
    'VALUE "FileDescription", "Gritwheel XPAC Unpacker"' 'VALUE "FileVersion", "0.0.0.1"' \
    'VALUE "ProductVersion", "1.0.0.0"' 'VALUE "InternalName", ""' 'VALUE "LegalCopyright", ""' \
    'VALUE "LegalTrademarks", ""' 'VALUE "OriginalFilename", ""' 'VALUE "ProductName", ""' \
    'VALUE "Comments", ""' 'VALUE "Translation", 0x419, 1251' '1 24 /\* RT_MANIFEST \*/'; do
    if ! grep -q "$expected" "$resources/dump.rc"; then
        echo "Windows resources lack: $expected" >&2
        exit 1
    fi
done
if [ "$(grep -c '<dependentAssembly>' app/GritwheelXPACUnpacker.manifest)" != 1 ] ||
    ! grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
        app/GritwheelXPACUnpacker.manifest; then
    echo "The manifest must name common controls 6 and nothing else" >&2
    exit 1
fi
echo "Windows resources compile with the icon, the version block and the manifest"

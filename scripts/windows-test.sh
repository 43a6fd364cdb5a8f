#!/usr/bin/env bash
# Cross-builds everything for Windows, x86_64 and i686, with mingw-w64 and a wxWidgets of its own
# (scripts/build-wx-mingw.sh, cached outside the clone), then in each width: checks what the
# programs import and export and the desktop program's resources, runs the core and window
# tests and a companion unpack under Wine in a virtual display, and packs the portable ZIP and
# starts both programs from where it was unpacked.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
# The i686 programs run under Wine's 32-bit half, an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" apt-get update -qq
fi
# Wine's recommended companions (codecs, graphics drivers) are not needed here; its own fonts
# (Tahoma, the title-bar symbols) are.
GRITWHEEL_APT_OPTIONS=--no-install-recommends install_missing_packages \
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev \
    wine64 wine32:i386 fonts-wine googletest unzip x11-utils

jobs=${GRITWHEEL_JOBS:-$(nproc)}
export GRITWHEEL_JOBS=$jobs
started=$SECONDS
stage() {
    echo "== $1 ($((SECONDS - started)) s so far)"
}

stage "wxWidgets for mingw-w64"
bash scripts/build-wx-mingw.sh x86_64 i686
for arch in x86_64 i686; do
    stage "build windows-$arch"
    # Configured afresh: a wx build of other flags lives in another folder of the cache, and
    # what an earlier configure found would point at the old one.
    cmake --preset "windows-$arch" --fresh >/dev/null
    cmake --build --preset "windows-$arch" --parallel "$jobs"
done

# DLLs that come with Windows itself; the programs must need nothing else beside them.
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|imm32|kernel32|msimg32|msvcrt|ole32|oleacc|oleaut32|rpcrt4|shell32|shlwapi|user32|uxtheme|version|winmm|winspool\.drv|ws2_32)(\.dll)?$'

check_binaries() {
    local arch=$1
    local bin=build-windows-$arch/bin objdump=$arch-w64-mingw32-objdump
    # The hash library exports the game's decorated name, and only that.
    local exports
    exports=$("$objdump" -p "$bin/GritwheelLib.dll" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p')
    if [ "$exports" != "_zurvhash@4" ]; then
        echo "GritwheelLib.dll ($arch) exports: $exports" >&2
        return 1
    fi
    local program dll
    for program in GritwheelXPACUnpacker.exe xpac.exe; do
        for dll in $("$objdump" -p "$bin/$program" | sed -n 's/^\s*DLL Name: //p'); do
            if ! grep -qiE "$system_dlls" <<<"$dll"; then
                echo "$program ($arch) needs $dll, which Windows does not have" >&2
                return 1
            fi
        done
    done
    # The desktop program carries its icon, version block and manifest.
    local dump=build-windows-$arch/resources.rc
    "$arch-w64-mingw32-windres" -i "$bin/GritwheelXPACUnpacker.exe" -O rc -o "$dump"
    local expected
    for expected in '"MAINICON" 14' 'FILEVERSION 0, 0, 0, 1' 'PRODUCTVERSION 0, 0, 0, 1' \
        'VALUE "FileDescription", "Gritwheel XPAC Unpacker"' 'VALUE "FileVersion", "0.0.0.1"' \
        'VALUE "ProductVersion", "1.0.0.0"' 'VALUE "InternalName", ""' 'VALUE "LegalCopyright", ""' \
        'VALUE "LegalTrademarks", ""' 'VALUE "OriginalFilename", ""' 'VALUE "ProductName", ""' \
        'VALUE "Comments", ""' 'VALUE "Translation", 0x419, 1251' '1 24 /\* RT_MANIFEST \*/'; do
        if ! grep -q "$expected" "$dump"; then
            echo "GritwheelXPACUnpacker.exe ($arch) lacks the resource: $expected" >&2
            return 1
        fi
    done
    if [ "$(grep -c '^1 24 ' "$dump")" != 1 ]; then
        echo "GritwheelXPACUnpacker.exe ($arch) carries more than one manifest" >&2
        return 1
    fi
    echo "$arch: imports only system DLLs, exports _zurvhash@4, carries icon, version and manifest"
}
stage "imports, exports, resources"
for arch in x86_64 i686; do
    check_binaries "$arch"
done
if [ "$(grep -c '<dependentAssembly>' app/GritwheelXPACUnpacker.manifest)" != 1 ] ||
    ! grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
        app/GritwheelXPACUnpacker.manifest; then
    echo "The manifest must name common controls 6 and nothing else" >&2
    exit 1
fi

# Wine draws into a virtual display of our own; without a display it cannot create windows.
start_display
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The companion unpacks generated archives (both byte orders) into the same tree as xpacgen's.
companion_smoke_test() {
    local wine=$1 build=$2
    local scratch=$build/smoke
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
}

# Ctrl+C (Wine turns SIGINT into it) while a 3 GiB entry is written over an older file: the
# temporary file goes, the older file stays, and the status is the interrupted program's
# (STATUS_CONTROL_C_EXIT, 0xC000013A, of which Wine passes on the low byte, 58). A kill gives no
# chance to clean up: the temporary file, deleted on close until it is complete, goes with the
# program's handles.
interruption_test() {
    local wine=$1 build=$2
    (
        cd "$build/smoke"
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
        for signal_and_status in INT:58 KILL:137; do
            signal=${signal_and_status%:*}
            rm -rf int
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
            kill "-$signal" "$program"
            status=0
            wait "$program" || status=$?
            # The server closes a killed program's handles as it notices the end.
            for _ in $(seq 50); do
                left=$(cd int/dir0 && ls -A)
                if [ "$left" = file0.bin ]; then
                    break
                fi
                sleep 0.1
            done
            if [ "$status" != "${signal_and_status#*:}" ] || [ "$left" != file0.bin ] ||
                [ "$(cat int/dir0/file0.bin)" != older ]; then
                echo "SIG$signal under Wine: status $status, left: $left" >&2
                exit 1
            fi
        done
    )
}

# The portable ZIP holds exactly the programs, the hash library, the list and the README, and
# both programs start where it is unpacked.
portable_zip_test() {
    local wine=$1 build=$2 arch=$3
    rm -rf "$build/package"
    cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
    local zip
    zip=$(find "$build/package" -maxdepth 1 -name '*.zip')
    local top
    top=$(basename "$zip" .zip)
    unzip -Z1 "$zip" | grep -v '/$' | sort >"$build/package/contents"
    printf '%s\n' "$top/GritwheelLib.dll" "$top/GritwheelXPACUnpacker.exe" \
        "$top/Projects/FileNames.list" "$top/README.md" "$top/xpac.exe" |
        sort | diff -u - "$build/package/contents"
    unzip -l "$zip"
    local scratch=$build/package/unpacked
    mkdir -p "$scratch"
    unzip -q "$zip" -d "$scratch"
    # The version text as the build made it from the project's version.
    local version_text
    version_text=$(sed -n 's/.*kVersionText = "\(.*\)";/\1/p' "$build/generated/xpac/Version.h")
    [ -n "$version_text" ]
    (
        cd "$scratch/$top"
        "$wine" xpac.exe --version | tr -d '\r' | grep -xF "xpac $version_text" >/dev/null
        # The main window: its title and at least its client width, not a box of the same title.
        "$wine" GritwheelXPACUnpacker.exe &
        local program=$!
        local shown=
        for _ in $(seq 240); do
            shown=$(xwininfo -root -tree 2>/dev/null |
                sed -n 's/.*"Gritwheel XPAC Unpacker": ("gritwheelxpacunpacker.exe" [^)]*) *\([0-9]*\)x[0-9]*+.*/\1/p' |
                awk '$1 >= 673' | head -1)
            if [ -n "$shown" ]; then
                break
            fi
            sleep 0.25
        done
        if [ -z "$shown" ]; then
            echo "GritwheelXPACUnpacker.exe ($arch) showed no main window" >&2
            kill "$program" 2>/dev/null || true
            return 1
        fi
        # Closed as a user closes it; the program then ends by itself.
        "$wine" taskkill /im GritwheelXPACUnpacker.exe >/dev/null
        wait "$program"
        # "Open with": started with an archive, it unpacks it as File > Open does, into the
        # same tree as the companion makes with the same list.
        mkdir -p opened by-xpac
        cp "$build/smoke/little.xpac" opened/
        cp "$build/smoke/little.xpac" by-xpac/
        "$wine" xpac.exe unpack --quiet by-xpac/little.xpac >/dev/null
        "$wine" GritwheelXPACUnpacker.exe "$("$wine" winepath -w opened/little.xpac | tr -d '\r')" &
        program=$!
        local done=no
        for _ in $(seq 240); do
            if xwininfo -root -tree 2>/dev/null | grep '"Information": ' >/dev/null; then
                done=yes
                break
            fi
            sleep 0.25
        done
        "$wine" taskkill /f /im GritwheelXPACUnpacker.exe >/dev/null 2>&1 || true
        wait "$program" || true
        if [ "$done" != yes ]; then
            echo "GritwheelXPACUnpacker.exe ($arch) did not complete the archive it was started with" >&2
            return 1
        fi
        diff -r by-xpac/little opened/little
    )
    echo "$arch: $(basename "$zip") unpacked; xpac --version, the main window and an archive given at start-up ran from it"
}

for arch in x86_64 i686; do
    build=$PWD/build-windows-$arch
    if [ "$arch" = x86_64 ]; then
        wine=/usr/lib/wine/wine64
        export WINEARCH=win64
    else
        wine=/usr/lib/wine/wine
        export WINEARCH=win32
    fi
    # A fresh prefix, started once inside the display; its server stays up for the runs below.
    export WINEPREFIX=$build/wineprefix
    at_exit "WINEPREFIX='$WINEPREFIX' /usr/lib/wine/wineserver -k 2>/dev/null"
    rm -rf "$WINEPREFIX"
    stage "wineboot $arch"
    "$wine" wineboot -i >/dev/null 2>&1
    stage "tests under Wine, $arch"
    # Wine makes no links for a program; the link test takes one made here, which Wine shows as
    # a reparse point.
    prepared=$build/prepared-link
    rm -rf "$prepared"
    mkdir -p "$prepared/outside" "$prepared/game"
    ln -s ../outside "$prepared/game/data"
    export GRITWHEEL_PREPARED_FOLDER_LINK="Z:${prepared//\//\\}"
    ctest --preset "windows-$arch" --parallel 2
    stage "companion under Wine, $arch"
    companion_smoke_test "$wine" "$build"
    echo "$arch: the companion's unpacked trees match"
    interruption_test "$wine" "$build"
    echo "$arch: Ctrl+C and a kill leave no temporary file and keep the older one"
    stage "portable ZIP, $arch"
    portable_zip_test "$wine" "$build" "$arch"
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -w
done
stage "done"

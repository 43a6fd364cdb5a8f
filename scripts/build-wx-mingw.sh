#!/usr/bin/env bash
# Builds wxWidgets for Windows with mingw-w64 (the static msw port, core and base, with libpng)
# from Debian's sources, once per width, into a cache folder outside the clone:
#   ${GRITWHEEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gritwheel}/wx-<version>-gcc<version>-<flags hash>-<arch>
# A build counts only once its stamp is written, as the last step; a folder with its stamp is
# reused as it is. wx-mingw-<arch> beside it points at the newest build, for the toolchain files.
# Usage: build-wx-mingw.sh [x86_64] [i686]   (both when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."

arches=("$@")
if [ ${#arches[@]} -eq 0 ]; then
    arches=(x86_64 i686)
fi
cache=${GRITWHEEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gritwheel}
jobs=${GRITWHEEL_JOBS:-$(nproc)}
sources=$cache/sources
mkdir -p "$sources"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

# apt-get source needs deb-src entries: the machine's own Debian sources, as source entries.
ensure_source_entries() {
    if apt-cache showsrc wxwidgets3.2 2>/dev/null | grep -q '^Version:'; then
        return
    fi
    local list=/etc/apt/sources.list.d/debian.sources
    if [ ! -f "$list" ]; then
        echo "No $list to copy source entries from; add deb-src entries by hand" >&2
        exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' "$list" |
        "${sudo[@]}" tee /etc/apt/sources.list.d/gritwheel-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get update -qq
}

# Fetches and unpacks a source package into $sources, trying its versions newest first: an
# archive may list a version whose files it no longer serves. Prints the unpacked folder; one
# unpacked before is used again.
fetch_source() {
    local package=$1 version
    local versions
    versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -urV)
    for version in $versions; do
        if [ -f "$sources/$package-$version/.unpacked" ]; then
            echo "$sources/$package-$version"
            return
        fi
    done
    for version in $versions; do
        local folder=$sources/$package-$version
        rm -rf "$folder.tmp"
        mkdir -p "$folder.tmp"
        if (cd "$folder.tmp" && apt-get source -qq "$package=$version" >&2); then
            rm -rf "$folder"
            mv "$(find "$folder.tmp" -mindepth 1 -maxdepth 1 -type d)" "$folder"
            rm -rf "$folder.tmp"
            touch "$folder/.unpacked"
            echo "$folder"
            return
        fi
        echo "Sources of $package $version do not download; trying an older version" >&2
        rm -rf "$folder.tmp"
    done
    echo "No version of $package's sources downloads" >&2
    exit 1
}

if ! command -v dpkg-source >/dev/null; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends dpkg-dev
fi
ensure_source_entries
wx_source=$(fetch_source wxwidgets3.2)
png_source=$(fetch_source libpng1.6)
wx_version=$(sed -n 's/^#define wxMAJOR_VERSION *//p;s/^#define wxMINOR_VERSION *//p;s/^#define wxRELEASE_NUMBER *//p' \
    "$wx_source/include/wx/version.h" | paste -sd.)

# Everything but core and base is left out (no network, no other libraries), and so are the
# controls, dialogs and formats the program does not use, which is most of the build's time;
# wx's own regex, the system's zlib, libpng from Debian's sources. Precompiled headers halve
# what is left.
wx_flags=(--with-msw --disable-shared --enable-unicode --with-libpng=sys --with-zlib=sys
    --with-regex=builtin --without-libjpeg --without-libtiff --without-liblzma --without-expat
    --without-opengl --disable-xrc --disable-html --disable-richtext --disable-aui
    --disable-propgrid --disable-ribbon --disable-stc --disable-webview --disable-mediactrl
    --disable-webrequest --disable-sockets --disable-ipc --disable-url --disable-protocol
    --disable-fs_inet --disable-debugreport --disable-sound
    --disable-grid --disable-dataviewctrl --disable-treelist --disable-calendar
    --disable-datepick --disable-timepick --disable-animatectrl --disable-richtooltip
    --disable-printarch --disable-postscript --disable-svg --disable-mdi --disable-docview
    --disable-help --disable-mshtmlhelp --disable-htmlhelp --disable-splash --disable-wizarddlg
    --disable-tipdlg --disable-tipwindow --disable-fontpicker --disable-colourpicker
    --disable-dirpicker --disable-filepicker --disable-collpane --disable-commandlinkbutton
    --disable-editablebox --disable-filectrl --disable-hyperlink --disable-notifmsg
    --disable-bmpcombobox --disable-odcombobox --disable-rearrangectrl --disable-searchctrl
    --disable-sash --disable-splitter --disable-toolbook --disable-treebook --disable-choicebook
    --disable-listbook --disable-infobar --disable-actindicator --disable-addremovectrl
    --disable-bannerwindow --disable-joystick --disable-fswatcher --disable-gif --disable-pcx
    --disable-iff --disable-pnm --disable-tga --disable-taskbaricon --disable-taskbarbutton
    --disable-prefseditor --disable-privatefonts --disable-secretstore --disable-dragimage
    --disable-metafile --disable-hotkey --disable-fs_archive --disable-fs_zip
    --disable-dialupman --disable-aboutdlg --disable-coldlg --disable-finddlg --disable-fontdlg
    --disable-numberdlg --disable-textdlg --disable-progressdlg --disable-miniframe
    --disable-busyinfo --disable-richmsgdlg --enable-precomp-headers)
png_flags=(--disable-shared --enable-static)

# Configures in `folder` with the given command, then builds and installs, quietly into `log`;
# on a failure shows the log's end and stops. Each step chained: set -e does not reach into a
# subshell whose status is tested.
build_step() {
    local folder=$1 log=$2
    shift 2
    (
        cd "$folder" &&
            "$@" &&
            make -s -j"$jobs" &&
            make -s install
    ) >"$log" 2>&1 || {
        tail -40 "$log" >&2
        exit 1
    }
}

for arch in "${arches[@]}"; do
    triple=$arch-w64-mingw32
    compiler=$triple-g++-posix
    compiler_version=$($compiler -dumpfullversion)
    # The flags, the sources and the exact compiler and runtime all decide the result.
    flags_hash=$( (
        echo "${wx_flags[*]}" "${png_flags[*]}"
        basename "$wx_source"
        basename "$png_source"
        $compiler --version | head -1
        dpkg-query -W -f='${Version}\n' "g++-mingw-w64-${arch/_/-}-posix" "mingw-w64-${arch/_/-}-dev" \
            libz-mingw-w64-dev 2>/dev/null || true
    ) | sha256sum | cut -c1-12)
    prefix=$cache/wx-$wx_version-gcc$compiler_version-$flags_hash-$arch
    stamp=$prefix/.complete
    if [ -f "$stamp" ]; then
        echo "wxWidgets $wx_version for $arch: reusing $prefix"
    else
        echo "wxWidgets $wx_version for $arch: building into $prefix ($jobs jobs)"
        rm -rf "$prefix"
        work=$cache/work-$arch
        rm -rf "$work"
        mkdir -p "$work"
        cp -a "$png_source" "$work/png"
        mkdir -p "$work/wx"
        build_step "$work/png" "$work/png.log" ./configure -q --host="$triple" --prefix="$prefix" \
            "${png_flags[@]}" CC="$triple-gcc-posix" CPPFLAGS="-I/usr/$triple/include" \
            LDFLAGS="-L/usr/$triple/lib"
        build_step "$work/wx" "$work/wx.log" "$wx_source/configure" -q --host="$triple" \
            --build="$(gcc -dumpmachine)" --prefix="$prefix" "${wx_flags[@]}" CC="$triple-gcc-posix" \
            CXX="$compiler" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
            PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
        rm -rf "$work"
        date -u +%FT%TZ >"$stamp"
    fi
    ln -sfn "$(basename "$prefix")" "$cache/wx-mingw-$arch"
done

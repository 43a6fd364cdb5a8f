#!/usr/bin/env bash
# Builds the two programs, without the tests' targets, and starts the desktop program. Without a
# display it says so and how to run the command-line companion instead, and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages
cmake --preset default
# The programs and what they find beside themselves: the hash library comes with either, the
# name list with configuring, the demo archive and the About box's README with these.
targets=(xpac_cli demo_archive)
if ninja -C build -t targets all | grep '^GritwheelXPACUnpacker:' >/dev/null; then
    targets+=(GritwheelXPACUnpacker readme_beside_program)
fi
cmake --build --preset default --parallel "${GRITWHEEL_JOBS:-$(nproc)}" --target "${targets[@]}"
if [ ! -x build/bin/GritwheelXPACUnpacker ]; then
    exec build/bin/xpac --help
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
run.sh: the desktop program needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY
is set. Start it from a desktop session, or on a virtual display:
    xvfb-run -a build/bin/GritwheelXPACUnpacker
The command-line companion needs no display and does the same work:
    build/bin/xpac --help
    build/bin/xpac unpack build/bin/demo.xpac
TEXT
    exit 1
fi
exec build/bin/GritwheelXPACUnpacker

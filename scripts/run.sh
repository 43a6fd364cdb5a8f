#!/usr/bin/env bash
# Builds the tool and starts the desktop program (the companion's help where there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages
configure_and_build default
if [ -x build/bin/GritwheelXPACUnpacker ]; then
    exec build/bin/GritwheelXPACUnpacker
fi
exec build/bin/xpac --help

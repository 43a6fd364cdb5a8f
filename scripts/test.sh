#!/usr/bin/env bash
# Builds with warnings as errors and runs every test; the window tests get a virtual display
# when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages
configure_and_build ci
run_tests ci

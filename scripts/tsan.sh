#!/usr/bin/env bash
# Builds the core and the companion, tests included, with ThreadSanitizer (clang 14) and runs
# their tests, so that the writers' hand-over is checked on every run of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages clang-14
configure_and_build tsan
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# Tests that limit the address space or count the allocator's bytes cannot hold the sanitizer's
# shadow memory and allocator, and those that hide /proc take what its runtime reads; the other
# suites run them.
ctest --preset tsan --parallel "$(nproc)" -LE "memory-limit|needs-proc"

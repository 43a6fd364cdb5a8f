#!/usr/bin/env bash
# Builds everything, tests included, with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the suite but for the allocator counts; the window tests get a virtual display when there
# is none. The preset compiles at -O1, as the sanitizers advise: it takes a third less time to
# build than -O2, most of this stage on a machine of two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages
configure_and_build sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-toolkit.supp:print_suppressions=0"
# Tests that count the allocator's bytes measure the sanitizer's allocator there, with its own
# caches and a hash routine many times slower; the other suites run them.
run_tests sanitize -LE memory-limit

#!/usr/bin/env bash
# Fails when a tracked C or C++ file is not as clang-format writes it with the project's
# .clang-format; `clang-format -i FILE` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
install_missing_packages clang-format
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "Formatted as clang-format writes it: $(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files"

#!/usr/bin/env bash
# Fails when the includes between folders make a circle. Each top-level folder of the source
# tree is one node, and so is each folder below tests/; an include "name/Header.h" (quoted or
# angled) points at the folder "name", or at tests/name where no top-level folder has the name.
# Includes without a folder stay inside their own. Usage: scripts/folder-circles.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

edges=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' -o -name '*.in' \) -print |
    sed 's|^\./||' | sort | xargs -r awk '
        FNR == 1 {
            n = split(FILENAME, part, "/")
            from = (part[1] == "tests" && n > 2) ? part[1] "/" part[2] : part[1]
        }
        /^[ \t]*#[ \t]*include[ \t]*["<][^">]*\// {
            header = $0
            sub(/^[^"<]*["<]/, "", header)
            sub(/\/.*/, "", header)
            print from, header
        }' | sort -u)

# Only includes that name a folder of this tree are arrows; the rest are system headers.
arrows=$(while read -r from name; do
    if [ -d "$name" ] && [ "$name" != tests ]; then
        to=$name
    elif [ -d "tests/$name" ]; then
        to=tests/$name
    else
        continue
    fi
    if [ "$from" != "$to" ]; then
        echo "$from $to"
    fi
done <<<"$edges")

if ! order=$(tsort <<<"$arrows" 2>&1 >/dev/null) || [ -n "$order" ]; then
    echo "Includes between folders make a circle:" >&2
    echo "$order" | sed -n "/input contains a loop/d; s/^tsort: /  /p" >&2
    echo "Arrows found (from, to):" >&2
    echo "$arrows" | sed "s/^/  /" >&2
    exit 1
fi
echo "$arrows" | sed "s/^/  /"
echo "No include circle between $(tr ' ' '\n' <<<"$arrows" | sort -u | wc -l) folders"

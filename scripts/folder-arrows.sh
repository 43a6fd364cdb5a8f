#!/usr/bin/env bash
# Fails when docs/ARCHITECTURE.md does not show the arrows between folders that the build makes.
# A folder points at another when a target_link_libraries line in its CMakeLists.txt names a
# library that the other's CMakeLists.txt defines (tests/ is left out: its programs link what
# they test). The page must show those arrows, no more and no fewer, in its layer table's "uses"
# and "used by" columns and in its graph, among the folders the graph has; every folder whose
# library another folder links is in the graph. An include "name/Header.h" between folders needs
# such a link. Usage: scripts/folder-arrows.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
doc=docs/ARCHITECTURE.md

folder_files=$(find . -mindepth 2 -maxdepth 2 -name CMakeLists.txt -not -path './tests/*' \
    -not -path './build*' | sed 's|^\./||' | sort)

# "library folder" for every library a folder defines.
libraries=$(for file in $folder_files; do
    tr '\n' ' ' <"$file" | grep -o 'add_library( *[A-Za-z0-9_]*' |
        sed "s/add_library( *//; s|\$| ${file%%/*}|" || true
done)

# "folder library" for every name on a folder's link lines.
linked=$(for file in $folder_files; do
    tr '\n' ' ' <"$file" | grep -o 'target_link_libraries([^)]*)' |
        sed 's/target_link_libraries(//; s/)$//' |
        awk -v folder="${file%%/*}" '{ for (i = 2; i <= NF; ++i) print folder, $i }' || true
done)

links=$(awk 'NR == FNR { home[$1] = $2; next }
             ($2 in home) && home[$2] != $1 { print $1, home[$2] }' \
    <(echo "$libraries") <(echo "$linked") | sort -u)

# The graph's arrows ("a --> b", a node's label in brackets) and nodes.
graph=$(sed -n '/^```mermaid/,/^```/p' "$doc" |
    sed -n 's/^ *\([A-Za-z0-9_]*\)\(\[[^]]*\]\)\{0,1\} *--> *\([A-Za-z0-9_]*\).*/\1 \3/p' | sort -u)
nodes=$(tr ' ' '\n' <<<"$graph" | sort -u)

# The layer table: "folder uses..." and "folder usedby..." from its rows' backticked names.
table_column() {
    sed -n '/^| folder | uses | used by |/,/^$/p' "$doc" | grep '^| `' |
        awk -F'|' -v column="$1" '{
            first = $2; sub(/^[ `]*/, "", first); sub(/[\/`].*/, "", first)
            line = first
            cell = $column
            while (match(cell, /`[^`]*`/)) {
                name = substr(cell, RSTART + 1, RLENGTH - 2)
                sub(/\/$/, "", name)
                line = line " " name
                cell = substr(cell, RSTART + RLENGTH)
            }
            print line
        }'
}
folders=$(sed 's|/.*||' <<<"$folder_files" | sort -u)
only_folders() { awk 'NR == FNR { known[$1] = 1; next } ($1 in known) && ($2 in known)' \
    <(echo "$folders") -; }
uses=$(table_column 3 | awk '{ for (i = 2; i <= NF; ++i) print $1, $i }' | only_folders | sort -u)
used_by=$(table_column 4 | awk '{ for (i = 2; i <= NF; ++i) print $i, $1 }' | only_folders |
    sort -u)
# "every other folder": each folder that links it.
for everyone in $(table_column 4 | awk '{ print $1 }'); do
    if sed -n '/^| folder | uses | used by |/,/^$/p' "$doc" |
        grep -q "^| \`$everyone/\` |.*| every other folder |"; then
        used_by=$(printf '%s\n%s\n' "$used_by" "$(awk -v to="$everyone" '$2 == to' <<<"$links")" |
            sed '/^$/d' | sort -u)
    fi
done

# The includes between top-level folders, as scripts/folder-circles.sh reads them.
includes=$(find . -path ./.git -prune -o -path './build*' -prune -o -path ./tests -prune -o \
    -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort |
    xargs -r awk '
        FNR == 1 { split(FILENAME, part, "/"); from = part[1] }
        /^[ \t]*#[ \t]*include[ \t]*"[^"]*\// {
            header = $0
            sub(/^[^"]*"/, "", header)
            sub(/\/.*/, "", header)
            if (header != from) print from, header
        }' | only_folders | sort -u)

failed=0
# Each folder once, in a row of three cells.
rows=$(sed -n '/^| folder | uses | used by |/,/^$/p' "$doc" | grep '^| `' || true)
malformed=$(awk -F'|' 'NF != 5' <<<"$rows")
repeated=$(table_column 3 | awk '{ print $1 }' | sort | uniq -d)
if [ -n "$malformed" ] || [ -n "$repeated" ]; then
    echo "$doc: the layer table has rows that are not one folder's three cells:" >&2
    [ -z "$malformed" ] || sed 's/^/  /' <<<"$malformed" >&2
    [ -z "$repeated" ] || sed 's/^/  more than one row: /' <<<"$repeated" >&2
    failed=1
fi
differ() {
    local what=$1 shown=$2 wanted=$3 missing extra
    missing=$(comm -13 <(echo "$shown" | sed '/^$/d') <(echo "$wanted" | sed '/^$/d'))
    extra=$(comm -23 <(echo "$shown" | sed '/^$/d') <(echo "$wanted" | sed '/^$/d'))
    if [ -n "$missing" ] || [ -n "$extra" ]; then
        echo "$doc: $what does not match the link lines:" >&2
        [ -z "$missing" ] || sed 's/^/  missing: /' <<<"$missing" >&2
        [ -z "$extra" ] || sed 's/^/  not linked: /' <<<"$extra" >&2
        failed=1
    fi
}
differ "the table's \"uses\"" "$uses" "$links"
differ "the table's \"used by\"" "$used_by" "$links"
among_nodes=$(awk 'NR == FNR { node[$1] = 1; next } ($1 in node) && ($2 in node)' \
    <(echo "$nodes") <(echo "$links") | sort -u)
differ "the graph" "$graph" "$among_nodes"
linked_folders=$(awk '{ print $2 }' <<<"$links" | sort -u)
not_drawn=$(comm -23 <(echo "$linked_folders" | sed '/^$/d') <(echo "$nodes" | sed '/^$/d'))
if [ -n "$not_drawn" ]; then
    echo "$doc: the graph lacks folders that others link:" >&2
    sed 's/^/  /' <<<"$not_drawn" >&2
    failed=1
fi
unlinked=$(comm -23 <(echo "$includes" | sed '/^$/d') <(echo "$links" | sed '/^$/d'))
if [ -n "$unlinked" ]; then
    echo "Includes between folders without a link line (from, to):" >&2
    sed 's/^/  /' <<<"$unlinked" >&2
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "$links" | sed "s/^/  /"
echo "$doc shows the $(wc -l <<<"$links") arrows that the link lines make"

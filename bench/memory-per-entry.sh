#!/usr/bin/env bash
# Peak memory of each command against the entry count: the maximum resident set
# (/usr/bin/time -f %M) at 1 entry, 1 M and 10 M entries, and the bytes an entry beyond the
# one-entry run, (peak - peak at 1 entry) / entries.
#
# Usage: bench/memory-per-entry.sh [--xpac PROGRAM] [--scratch DIR] [--entries "N..."]
#   --xpac     the xpac to measure (default: build-release/bin/xpac, else build-ci/bin/xpac);
#              xpacgen beside it makes the archives
#   --scratch  where the archives go (default $GRITWHEEL_BENCH_SCRATCH or the temporary
#              folder); about 230 MB an archive of 10 M entries, twice that while a pack runs,
#              and 1.2 GB while its saved listing is diffed; removed at exit
#   --entries  the entry counts (default "1000000 10000000")
#
# The archives are xpacgen's synth archives of 1-byte entries in 100 folders, read with an empty
# name list, so that every entry is unknown and the figures hold the command's own memory, not
# the name list's. A workload is a function below named w_<command> that runs one command on
# the archive $1; add one to measure another command. diff and --changed-since compare the
# archive with itself, so their figure counts each entry on both sides.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
xpac=
scratch=${GRITWHEEL_BENCH_SCRATCH:-${TMPDIR:-/tmp}}
counts="1000000 10000000"
while (($#)); do
  case $1 in
    --xpac) xpac=$2; shift 2 ;;
    --scratch) scratch=$2; shift 2 ;;
    --entries) counts=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$xpac" ]; then
  xpac=$root/build-release/bin/xpac
  [ -x "$xpac" ] || xpac=$root/build-ci/bin/xpac
fi
[ -x "$xpac" ] || { echo "no xpac at $xpac: build first, or give --xpac" >&2; exit 1; }
xpacgen=$(dirname "$xpac")/xpacgen
[ -x /usr/bin/time ] || { echo "GNU time is needed: apt-get install time" >&2; exit 1; }

work=$(mktemp -d "$scratch/memory-per-entry.XXXXXX")
trap 'rm -rf "$work"' EXIT
: > "$work/empty.list"

# Runs xpac with the arguments and keeps its peak resident set in KiB.
run() {
  /usr/bin/time -f %M -o "$work/rss" "$xpac" "$@" > /dev/null
}

# The first entry's hash, as its __Unknown file is named.
first_hash() {
  od -An -tx4 -j24 -N4 "$1" | tr -d ' ' | tr a-f A-F
}

# A tree unpack could have made of archive $1, left with only the first entry's file, longer
# than before (moved to the end), and one file that names no entry.
tree_for() {
  local tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/__Unknown"
  printf 'changed, and longer than before' > "$tree/__Unknown/$(first_hash "$1")"
  printf 'a file of its own' > "$tree/added.txt"
  echo "$tree"
}

w_pack() {
  run pack --quiet --names "$work/empty.list" --like "$1" "$(tree_for "$1")" "$work/new.xpac"
  rm -f "$work/new.xpac"
}
w_pack_add() {
  run pack --quiet --add --names "$work/empty.list" --like "$1" "$(tree_for "$1")" \
    "$work/new.xpac"
  rm -f "$work/new.xpac"
}
w_pack_compact() {
  run pack --quiet --compact --names "$work/empty.list" --like "$1" "$(tree_for "$1")" \
    "$work/new.xpac"
  rm -f "$work/new.xpac"
}

w_list() {
  run list --names "$work/empty.list" "$1"
}
w_list_digest() {
  run list --format json --digest --names "$work/empty.list" "$1"
}
w_diff() {
  run diff --names "$work/empty.list" "$1" "$1" || true
}
w_diff_all() {
  run diff --all --names "$work/empty.list" "$1" "$1" || true
}
# The listing is saved beforehand, unmeasured: what is measured is the diff reading it.
w_diff_listing() {
  "$xpac" list --format json --digest --names "$work/empty.list" "$1" > "$work/old.json"
  run diff --names "$work/empty.list" "$work/old.json" "$1" || true
  rm -f "$work/old.json"
}
w_changed_since() {
  run list --names "$work/empty.list" --changed-since "$1" "$1" 2> /dev/null
}

# The workloads and how the table names them, in order.
workloads=(w_pack "pack" w_pack_add "pack --add" w_pack_compact "pack --compact"
  w_list "list" w_list_digest "list --digest (json)" w_diff "diff" w_diff_all "diff --all"
  w_diff_listing "diff LISTING" w_changed_since "list --changed-since")

for n in 1 $counts; do
  "$xpacgen" synth --entries "$n" --size 1 --folders 100 "$work/g$n.xpac" > /dev/null
done

printf '%-22s %10s %14s %14s\n' command entries "peak KiB" "bytes/entry"
for ((w = 0; w < ${#workloads[@]}; w += 2)); do
  fn=${workloads[w]}; name=${workloads[w + 1]}
  "$fn" "$work/g1.xpac"
  base=$(cat "$work/rss")
  printf '%-22s %10s %14s %14s\n' "$name" 1 "$base" -
  for n in $counts; do
    "$fn" "$work/g$n.xpac"
    peak=$(cat "$work/rss")
    printf '%-22s %10s %14s %14s\n' "$name" "$n" "$peak" \
      "$(echo "scale=1; ($peak - $base) * 1024 / $n" | bc)"
  done
done

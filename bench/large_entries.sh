#!/usr/bin/env bash
# Rounds alternate and flip their order; the first is a warm-up; medians, then every run.
# Usage: NEW=... OLD=... bench/large_entries.sh DIR ROUNDS (absolute paths): 4 entries of
# 128 MiB in one folder, each build at its default writers, against cp of the archive.
set -euo pipefail
dir=$1; rounds=$2
# NEW and OLD: two builds' xpac (OLD the commit before the change); XPACGEN makes the data.
new=${NEW:?set NEW to the xpac of this build}
old=${OLD:?set OLD to the xpac of the other build}
gen=${XPACGEN:-$(dirname "$new")/xpacgen}
mkdir -p "$dir"; cd "$dir"
[ -f large.xpac ] || "$gen" synth --entries 4 --size 134217728 --folders 1 --names large.list large.xpac >/dev/null
cat large.xpac > /dev/null
declare -A times
cmds=(cp old new)
for ((r=0; r<=rounds; r++)); do
  order=("${cmds[@]}")
  if ((r % 2)); then order=(new old cp); fi
  for c in "${order[@]}"; do
    rm -rf large large.copy; sync
    s=$(date +%s.%N)
    case $c in
      cp) cp large.xpac large.copy ;;
      old) "$old" unpack --quiet --names large.list large.xpac >/dev/null ;;
      new) "$new" unpack --quiet --names large.list large.xpac >/dev/null ;;
    esac
    e=$(date +%s.%N)
    ((r == 0)) && continue
    times[$c]+="$(echo "$e - $s" | bc) "
  done
done
for c in "${cmds[@]}"; do
  echo "$c: $(echo ${times[$c]} | tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}') [${times[$c]}]"
done
rm -rf large large.copy

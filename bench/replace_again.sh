#!/usr/bin/env bash
# Rounds alternate and flip their order; the first is a warm-up; medians, then every run.
# Usage: NEW=... OLD=... bench/replace_again.sh DIR ROUNDS (absolute paths): 60000 entries of
# 1 KiB in 100 folders unpacked again over an earlier unpack, at --jobs 1 and 8.
set -euo pipefail
dir=$1; rounds=$2
# NEW and OLD: two builds' xpac (OLD the commit before the change); XPACGEN makes the data.
new=${NEW:?set NEW to the xpac of this build}
old=${OLD:?set OLD to the xpac of the other build}
gen=${XPACGEN:-$(dirname "$new")/xpacgen}
mkdir -p "$dir"; cd "$dir"
[ -f again.xpac ] || "$gen" synth --entries 60000 --size 1024 --folders 100 --grouped --names again.list again.xpac >/dev/null
rm -rf again; "$new" unpack --quiet --names again.list again.xpac >/dev/null
declare -A times
cmds=("old 1" "new 1" "old 8" "new 8")
for ((r=0; r<=rounds; r++)); do
  order=("${cmds[@]}")
  if ((r % 2)); then order=("new 8" "old 8" "new 1" "old 1"); fi
  for c in "${order[@]}"; do
    set -- $c
    bin=$old; [ "$1" = new ] && bin=$new
    sync
    s=$(date +%s.%N); "$bin" unpack --quiet --jobs "$2" --names again.list again.xpac >/dev/null; e=$(date +%s.%N)
    ((r == 0)) && continue
    times[$c]+="$(echo "$e - $s" | bc) "
  done
done
for c in "${cmds[@]}"; do
  echo "$c: $(echo ${times[$c]} | tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}') [${times[$c]}]"
done

#!/usr/bin/env bash
# Builds, from the generated tree of the ISO benchmark, a plain ISO 9660 +
# Joliet image, an HFS Plus image and an ISO + HFS Plus hybrid with Kavor,
# and the same hybrid with `xorriso -as mkisofs -J -hfsplus`; prints each
# one's time, the Mac builds' speed against Kavor's plain ISO build and the
# hybrid's against xorriso's, and Kavor's peak memory (median times; the
# Kavor builds' ratios are medians of paired rounds).
# Usage: bench/hfs-throughput.sh [BUILD_DIR] [FILES] [TOTAL_MB] [disk|tmpfs]
set -euo pipefail
build=${1:-build}
files=${2:-20000}
total_mb=${3:-500}
place=${4:-disk}
isomaker="$build/tests/builders/iso/kavor_isomaker"
hfsmaker="$build/tests/builders/hybrid/kavor_hfsmaker"

source "$(dirname "$0")/common.sh"
out="$work/out.img"
# The three Kavor builds run in turn, round after round, and each ratio is
# the median of the rounds' own ratios: the machine's speed drifts between
# minutes more than the builds differ.
one() { # command... ; prints elapsed seconds, keeps the peak KiB in $work/peak
  rm -f "$out"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r elapsed kib < "$work/time"
  echo "$kib" > "$work/peak"
  echo "$elapsed"
}
larger() { local kib; kib=$(cat "$work/peak"); echo $((kib > $1 ? kib : $1)); }
hfsplus_peak=0 hybrid_peak=0
# Which build goes first turns with each round: the one after a build
# finds that build's image still being written out.
for ((round = 0; round < runs; ++round)); do
  for ((k = 0; k < 3; ++k)); do
    case $(((round + k) % 3)) in
      0) i=$(one "$isomaker" "$work/tree" "$out" BENCH) ;;
      1) p=$(one "$hfsmaker" -type 3 "$work/tree" "$out" BENCH)
         hfsplus_peak=$(larger "$hfsplus_peak") ;;
      2) h=$(one "$hfsmaker" -type 4 "$work/tree" "$out" BENCH)
         hybrid_peak=$(larger "$hybrid_peak") ;;
    esac
  done
  echo "$i $p $h"
done > "$work/rounds"
rm -f "$out"
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
iso_s=$(cut -d' ' -f1 "$work/rounds" | median)
hfsplus_s=$(cut -d' ' -f2 "$work/rounds" | median)
hybrid_s=$(cut -d' ' -f3 "$work/rounds" | median)
hfsplus_ratio=$(while read -r i p h; do ratio "$i" "$p"; done < "$work/rounds" | median)
hybrid_ratio=$(while read -r i p h; do ratio "$i" "$h"; done < "$work/rounds" | median)
xorriso_s=$(seconds "$out" xorriso -as mkisofs -J -hfsplus -o "$out" "$work/tree")

echo "tree: $files files, $((bytes / 1048576)) MiB, on $place; median of $runs runs"
echo "kavor iso: ${iso_s}s  kavor hfs+: ${hfsplus_s}s  kavor hybrid: ${hybrid_s}s  xorriso hybrid: ${xorriso_s}s"
echo "kavor hfs+ speed vs kavor iso:    $hfsplus_ratio (goal 0.8; median of the rounds)"
echo "kavor hybrid speed vs kavor iso:  $hybrid_ratio (goal 0.8; median of the rounds)"
echo "kavor hybrid speed vs xorriso:    $(ratio "$xorriso_s" "$hybrid_s")"
echo "kavor peak memory: hfs+ ${hfsplus_peak} KiB, hybrid ${hybrid_peak} KiB"

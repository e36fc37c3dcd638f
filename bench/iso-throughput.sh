#!/usr/bin/env bash
# Builds an ISO 9660 + Joliet image of one generated tree with Kavor,
# `xorriso -as mkisofs -J` and `genisoimage -J`, and prints each one's median
# time, Kavor's throughput against the faster peer, each peer and reading the
# tree with cat, and Kavor's peak memory in all and what each file adds to it
# (the peak less that of an empty folder's image: the program itself).
# Usage: bench/iso-throughput.sh [--against OTHER_BUILD_DIR] [BUILD_DIR] [FILES] [TOTAL_MB] [disk|tmpfs]
#   --against: another build's builder (an older commit's, say) runs too, turn
#   about with this one's, so that both see the same load.
#   the goals: 20000 files of 60 MB and 2000 files of 2000 MB, on disk and on
#   tmpfs; 100000 files for the memory per file.
set -euo pipefail
against=""
if [[ ${1:-} == --against ]]; then
  against=$(realpath "$2")
  shift 2
fi
build=${1:-build}
files=${2:-20000}
total_mb=${3:-500}
place=${4:-disk}
tool="$build/tests/builders/iso/kavor_isomaker"

source "$(dirname "$0")/common.sh"
out="$work/out.iso"
cat_s=$(seconds - sh -c "find '$work/tree' -type f -exec cat {} + > /dev/null")
if [[ -n $against ]]; then
  old_all=() new_all=() kavor_peak=0
  for ((turn = 0; turn < runs; ++turn)); do
    old_all+=("$(runs=1 seconds "$out" "$against/tests/builders/iso/kavor_isomaker" "$work/tree" "$out" BENCH)")
    new_all+=("$(runs=1 seconds "$out" "$tool" "$work/tree" "$out" BENCH)")
    (($(cat "$work/peak") > kavor_peak)) && kavor_peak=$(cat "$work/peak")
  done
  old_s=$(printf '%s\n' "${old_all[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  kavor_s=$(printf '%s\n' "${new_all[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
else
  kavor_s=$(seconds "$out" "$tool" "$work/tree" "$out" BENCH)
  kavor_peak=$(cat "$work/peak")
fi
mkdir "$work/empty"
runs=1 seconds "$out" "$tool" "$work/empty" "$out" BENCH > /dev/null
empty_peak=$(cat "$work/peak")
xorriso_s=$(seconds "$out" xorriso -as mkisofs -J -o "$out" "$work/tree")
genisoimage_s=$(seconds "$out" genisoimage -J -quiet -o "$out" "$work/tree")
peer_s=$(smaller "$xorriso_s" "$genisoimage_s")

echo "tree: $files files, $((bytes / 1048576)) MiB, on $place; median of $runs runs"
echo "cat: ${cat_s}s  kavor: ${kavor_s}s  xorriso: ${xorriso_s}s  genisoimage: ${genisoimage_s}s"
[[ -z $against ]] || echo "other build: ${old_s}s  (${against}); this build vs it: $(ratio "$old_s" "$kavor_s")x"
echo "kavor speed vs the faster peer: $(ratio "$peer_s" "$kavor_s")x (goal 1.2)"
echo "kavor speed vs xorriso:         $(ratio "$xorriso_s" "$kavor_s")x"
echo "kavor speed vs genisoimage:     $(ratio "$genisoimage_s" "$kavor_s")x"
echo "kavor speed vs reading (cat):   $(ratio "$cat_s" "$kavor_s") (goal 0.9 on large files)"
echo "kavor peak memory: ${kavor_peak} KiB, ${empty_peak} KiB of it for an empty folder;" \
  "$(((kavor_peak - empty_peak) * 1024 / files)) bytes per file (goal 600 on 100000 files)"

#!/usr/bin/env bash
# Builds, from the generated tree of the ISO benchmark, a plain ISO 9660 +
# Joliet image, an HFS Plus image and an ISO + HFS Plus hybrid with Kavor,
# and the same hybrid with `xorriso -as mkisofs -J -hfsplus`; prints each
# one's time, the Mac builds' speed against Kavor's plain ISO build and the
# hybrid's against xorriso's, and Kavor's peak memory (median times).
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
iso_s=$(seconds "$out" "$isomaker" "$work/tree" "$out" BENCH)
hfsplus_s=$(seconds "$out" "$hfsmaker" -type 3 "$work/tree" "$out" BENCH)
hfsplus_peak=$(cat "$work/peak")
hybrid_s=$(seconds "$out" "$hfsmaker" -type 4 "$work/tree" "$out" BENCH)
hybrid_peak=$(cat "$work/peak")
xorriso_s=$(seconds "$out" xorriso -as mkisofs -J -hfsplus -o "$out" "$work/tree")

echo "tree: $files files, $((bytes / 1048576)) MiB, on $place; median of $runs runs"
echo "kavor iso: ${iso_s}s  kavor hfs+: ${hfsplus_s}s  kavor hybrid: ${hybrid_s}s  xorriso hybrid: ${xorriso_s}s"
echo "kavor hfs+ speed vs kavor iso:    $(ratio "$iso_s" "$hfsplus_s") (goal 0.8)"
echo "kavor hybrid speed vs kavor iso:  $(ratio "$iso_s" "$hybrid_s") (goal 0.8)"
echo "kavor hybrid speed vs xorriso:    $(ratio "$xorriso_s" "$hybrid_s")"
echo "kavor peak memory: hfs+ ${hfsplus_peak} KiB, hybrid ${hybrid_peak} KiB"

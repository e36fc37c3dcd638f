#!/usr/bin/env bash
# Builds, from the generated tree of the ISO benchmark, a plain ISO 9660 +
# Joliet image, an HFS Plus image and an ISO + HFS Plus hybrid with Kavor,
# and the same hybrid with `xorriso -as mkisofs -J -hfsplus`; prints each
# one's time, the Mac builds' speed against Kavor's plain ISO build and the
# hybrid's against xorriso's, and Kavor's peak memory.
# Usage: bench/hfs-throughput.sh [BUILD_DIR] [FILES] [TOTAL_MB]
set -euo pipefail
build=${1:-build}
files=${2:-20000}
total_mb=${3:-500}
isomaker="$build/tests/builders/iso/kavor_isomaker"
hfsmaker="$build/tests/builders/hybrid/kavor_hfsmaker"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/common.sh"
iso_s=$(seconds "$isomaker" "$work/tree" "$work/out.img" BENCH)
rm -f "$work/out.img"
hfsplus_s=$(seconds "$hfsmaker" -type 3 "$work/tree" "$work/out.img" BENCH)
hfsplus_peak=$(cat "$work/peak")
rm -f "$work/out.img"
hybrid_s=$(seconds "$hfsmaker" -type 4 "$work/tree" "$work/out.img" BENCH)
hybrid_peak=$(cat "$work/peak")
rm -f "$work/out.img"
xorriso_s=$(seconds xorriso -as mkisofs -J -hfsplus -o "$work/out.img" "$work/tree")
rm -f "$work/out.img"

echo "tree: $files files, $((bytes / 1048576)) MiB"
echo "kavor iso: ${iso_s}s  kavor hfs+: ${hfsplus_s}s  kavor hybrid: ${hybrid_s}s  xorriso hybrid: ${xorriso_s}s"
echo "kavor hfs+ speed vs kavor iso:    $(ratio "$iso_s" "$hfsplus_s") (goal 0.8)"
echo "kavor hybrid speed vs kavor iso:  $(ratio "$iso_s" "$hybrid_s") (goal 0.8)"
echo "kavor hybrid speed vs xorriso:    $(ratio "$xorriso_s" "$hybrid_s")"
echo "kavor peak memory: hfs+ ${hfsplus_peak} KiB, hybrid ${hybrid_peak} KiB"

#!/usr/bin/env bash
# Builds an ISO 9660 + Joliet image of one generated tree with Kavor,
# `xorriso -as mkisofs -J` and `genisoimage -J`, and prints each one's time,
# Kavor's throughput against the others and against reading the tree with
# cat, and Kavor's peak memory.
# Usage: bench/iso-throughput.sh [BUILD_DIR] [FILES] [TOTAL_MB]
set -euo pipefail
build=${1:-build}
files=${2:-20000}
total_mb=${3:-500}
tool="$build/tests/builders/iso/kavor_isomaker"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/common.sh"
cat_s=$(seconds sh -c "find '$work/tree' -type f -exec cat {} + > /dev/null")
kavor_s=$(seconds "$tool" "$work/tree" "$work/kavor.iso" BENCH)
kavor_peak=$(cat "$work/peak")
rm -f "$work/kavor.iso"
xorriso_s=$(seconds xorriso -as mkisofs -J -o "$work/xorriso.iso" "$work/tree")
rm -f "$work/xorriso.iso"
genisoimage_s=$(seconds genisoimage -J -quiet -o "$work/genisoimage.iso" "$work/tree")
rm -f "$work/genisoimage.iso"

echo "tree: $files files, $((bytes / 1048576)) MiB"
echo "cat: ${cat_s}s  kavor: ${kavor_s}s  xorriso: ${xorriso_s}s  genisoimage: ${genisoimage_s}s"
echo "kavor speed vs xorriso:      $(ratio "$xorriso_s" "$kavor_s")x (goal 1.2)"
echo "kavor speed vs genisoimage:  $(ratio "$genisoimage_s" "$kavor_s")x"
echo "kavor speed vs reading (cat): $(ratio "$cat_s" "$kavor_s") (goal 0.9)"
echo "kavor peak memory: ${kavor_peak} KiB"

#!/usr/bin/env bash
# A file of 4 GiB + 1 byte (sparse source, with marker bytes around the
# extent boundary) goes into an ISO image and comes back whole through
# xorriso. Too slow for the test suite: it streams 4 GiB through the builder.
# Usage: bench/iso-large-file.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tool="$build/tests/builders/iso/kavor_isomaker"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
big="$work/src/big.bin"
truncate -s 4294967297 "$big"
for mark in 0:A $((0xFFFFF7FF)):B $((0xFFFFF800)):C 4294967296:D; do
  printf '%s' "${mark#*:}" | dd of="$big" bs=1 seek="${mark%%:*}" conv=notrunc status=none
done
echo small > "$work/src/after.txt"

start=$(date +%s.%N)
"$tool" "$work/src" "$work/big.iso" BIG
end=$(date +%s.%N)
echo "image built in $(echo "$end - $start" | bc) s, $(du -k "$work/big.iso" | cut -f1) KiB allocated"

xorriso -indev "$work/big.iso" -lsl / 2>/dev/null | grep big.bin
xorriso -osirrox on:sparse=1m -indev "$work/big.iso" -extract /big.bin "$work/back.bin" 2>/dev/null
cmp "$big" "$work/back.bin" && echo "big.bin extracted whole and equal"
xorriso -osirrox on -indev "$work/big.iso" -extract /after.txt "$work/after.txt" 2>/dev/null
cmp "$work/src/after.txt" "$work/after.txt" && echo "after.txt equal"

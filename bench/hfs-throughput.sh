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

# The tree: 100 folders of equal share, file sizes spread around the mean.
mean=$((total_mb * 1024 * 1024 / files))
python3 - "$work/tree" "$files" "$mean" <<'PY'
import os, random, sys
root, files, mean = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
block = os.urandom(1 << 20)
for i in range(files):
    folder = os.path.join(root, "folder %03d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    size = random.randint(0, 2 * mean)
    with open(os.path.join(folder, "file %05d with a longer name.dat" % i), "wb") as f:
        while size > 0:
            f.write(block[: min(size, len(block))])
            size -= len(block)
PY
bytes=$(du -sb "$work/tree" | cut -f1)

seconds() { # command... ; prints elapsed seconds, keeps peak KiB in $work/peak
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r elapsed peak < "$work/time"
  echo "$peak" > "$work/peak"
  echo "$elapsed"
}

# One reading first, so that every contender finds the tree in the cache.
sync
find "$work/tree" -type f -exec cat {} + > /dev/null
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

ratio() { echo "scale=2; $1 / $2" | bc; }
echo "tree: $files files, $((bytes / 1048576)) MiB"
echo "kavor iso: ${iso_s}s  kavor hfs+: ${hfsplus_s}s  kavor hybrid: ${hybrid_s}s  xorriso hybrid: ${xorriso_s}s"
echo "kavor hfs+ speed vs kavor iso:    $(ratio "$iso_s" "$hfsplus_s") (goal 0.8)"
echo "kavor hybrid speed vs kavor iso:  $(ratio "$iso_s" "$hybrid_s") (goal 0.8)"
echo "kavor hybrid speed vs xorriso:    $(ratio "$xorriso_s" "$hybrid_s")"
echo "kavor peak memory: hfs+ ${hfsplus_peak} KiB, hybrid ${hybrid_peak} KiB"

# Shared by the throughput benchmarks: the generated tree, a timer and a
# ratio. Expects $work, $files and $total_mb; leaves the tree in $work/tree,
# its size in $bytes, and the tree read once, so every contender finds it in
# the cache.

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

ratio() { echo "scale=2; $1 / $2" | bc; }

# Shared by the throughput benchmarks: the generated tree, a timer and a
# ratio. Expects $files, $total_mb and $place ("disk" or "tmpfs"); makes
# $work (on /dev/shm for tmpfs, else in $TMPDIR or /tmp, removed on exit),
# leaves the tree in $work/tree, its size in $bytes, and the tree read once,
# so every contender finds it in the cache.

case "$place" in
  tmpfs) work=$(mktemp -d /dev/shm/kavor-bench-XXXXXX) ;;
  disk) work=$(mktemp -d) ;;
  *) echo "place must be disk or tmpfs" >&2; exit 2 ;;
esac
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

# The machine is shared and its timings vary: every contender runs $runs
# times (3 unless RUNS says otherwise) and counts with its median.
runs=${RUNS:-3}
seconds() { # output command... ; prints the median elapsed seconds, keeps the largest peak KiB in
  # $work/peak; output (a file the command makes, or -) is removed before each run and at the end
  local output=$1 all=() peak=0 elapsed kib
  shift
  for ((run = 0; run < runs; ++run)); do
    [[ $output == - ]] || rm -f "$output"
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    read -r elapsed kib < "$work/time"
    all+=("$elapsed")
    ((kib > peak)) && peak=$kib
  done
  [[ $output == - ]] || rm -f "$output"
  echo "$peak" > "$work/peak"
  printf '%s\n' "${all[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

# One reading first, so that every contender finds the tree in the cache.
sync
find "$work/tree" -type f -exec cat {} + > /dev/null

ratio() { echo "scale=2; $1 / $2" | bc; }
smaller() { if (($(echo "$1 < $2" | bc))); then echo "$1"; else echo "$2"; fi; }

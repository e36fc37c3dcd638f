#!/usr/bin/env bash
# Times the main job the way scripts/run drives it: `kavor --headless` in the
# background, kavorctl makes a files-and-folders disc, adds the tree and saves
# the disc as an image (an ISO 9660/Joliet + HFS+ hybrid), then quits it.
# Against it: the hybrid builder alone (kavor_hfsmaker -type 4), `xorriso -as
# mkisofs -J -hfsplus` and `genisoimage -J`, on the same generated trees.
# Prints the median seconds of the save (and of the whole job, start-up and
# quit included), the ratios, the program's context switches per file (all
# its threads, from its resource usage), its peak memory per file and the
# image sizes.
# Usage: bench/main-job.sh [--big | --big-only] [--against OTHER_BUILD_DIR] [BUILD_DIR]
#   trees: 20000 files of 104 MB and 100000 files of 80 MB, on tmpfs; --big
#   adds 2000 files of 2000 MB on disk ($TMPDIR or /tmp; needs 5 GB free),
#   --big-only runs that one alone.
#   --against: the main job of another build (an older commit's, say) runs
#   too, turn about with this one's, so that both see the same load.
set -euo pipefail
big=0 against=""
while [[ ${1:-} == --* ]]; do
  case "$1" in
    --big) big=1 ;;
    --big-only) big=2 ;;
    --against) against=$(realpath "$2"); shift ;;
  esac
  shift
done
build=$(realpath "${1:-build}")
bench=$(cd "$(dirname "$0")" && pwd)
kavor="$build/bin/kavor"
kavorctl="$build/bin/kavorctl"
hfsmaker="$build/tests/builders/hybrid/kavor_hfsmaker"

# One main job: starts the program with its own runtime and preferences
# folders, waits for its first answer, makes and saves the disc. Leaves the
# save's seconds in $job/save, the whole job's in $job/all, and the program's
# "elapsed peak-KiB involuntary voluntary" in $job/usage.
main_job() { # tree image job-folder [build]
  local tree=$1 image=$2 job=$3 pid start saved
  local kavor="${4:-$build}/bin/kavor" kavorctl="${4:-$build}/bin/kavorctl"
  rm -rf "$job" && mkdir -p "$job/runtime" "$job/config" && chmod 700 "$job/runtime"
  export XDG_RUNTIME_DIR="$job/runtime" XDG_CONFIG_HOME="$job/config"
  start=$(date +%s.%N)
  /usr/bin/time -f "%e %M %c %w" -o "$job/usage" "$kavor" --headless --no-scan >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    "$kavorctl" get busy >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { echo "main-job: kavor ended at start" >&2; exit 1; }
    sleep 0.02
  done
  "$kavorctl" make files-and-folders >/dev/null
  "$kavorctl" add --title "$(basename "$tree")" "$tree" >/dev/null
  saved=$(date +%s.%N)
  "$kavorctl" save-image "$image" >/dev/null
  echo "$(date +%s.%N) - $saved" | bc > "$job/save"
  "$kavorctl" quit --saving no >/dev/null
  wait "$pid"
  echo "$(date +%s.%N) - $start" | bc > "$job/all"
  unset XDG_RUNTIME_DIR XDG_CONFIG_HOME
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

one_tree() { # files total-MB place
  files=$1 total_mb=$2 place=$3
  (
    source "$bench/common.sh"
    image="$work/out.iso"
    : > "$work/saves" && : > "$work/alls" && : > "$work/switches" && : > "$work/other"
    peak=0
    for ((run = 0; run < runs; ++run)); do
      if [[ -n $against ]]; then
        rm -f "$image"
        main_job "$work/tree" "$image" "$work/job" "$against"
        cat "$work/job/save" >> "$work/other"
      fi
      rm -f "$image"
      main_job "$work/tree" "$image" "$work/job"
      cat "$work/job/save" >> "$work/saves"
      cat "$work/job/all" >> "$work/alls"
      read -r _ kib involuntary voluntary < "$work/job/usage"
      echo $((involuntary + voluntary)) >> "$work/switches"
      ((kib > peak)) && peak=$kib
    done
    kavor_mb=$(($(stat -c %s "$image") / 1048576))
    rm -f "$image"
    save_s=$(median < "$work/saves")
    all_s=$(median < "$work/alls")
    switches=$(median < "$work/switches")
    # The program's own peak: the same job on an empty folder.
    mkdir "$work/empty"
    main_job "$work/empty" "$image" "$work/job"
    read -r _ empty_peak _ < "$work/job/usage"
    empty_switches=$(($(cut -d' ' -f3 "$work/job/usage") + $(cut -d' ' -f4 "$work/job/usage")))
    rm -f "$image"
    builder_s=$(seconds "$image" "$hfsmaker" -type 4 "$work/tree" "$image" BENCH)
    "$hfsmaker" -type 4 "$work/tree" "$image" BENCH >/dev/null 2>&1
    builder_mb=$(($(stat -c %s "$image") / 1048576))
    xorriso_s=$(seconds "$image" xorriso -as mkisofs -J -hfsplus -o "$image" "$work/tree")
    xorriso -as mkisofs -J -hfsplus -o "$image" "$work/tree" >/dev/null 2>&1
    xorriso_mb=$(($(stat -c %s "$image") / 1048576))
    genisoimage_s=$(seconds "$image" genisoimage -J -quiet -o "$image" "$work/tree")

    echo "tree: $files files, $((bytes / 1048576)) MiB, on $place; median of $runs runs"
    echo "  main job: save-image ${save_s}s (start to quit ${all_s}s)  builder alone: ${builder_s}s" \
      " xorriso -J -hfsplus: ${xorriso_s}s  genisoimage -J: ${genisoimage_s}s"
    echo "  save-image speed vs xorriso hybrid:  $(ratio "$xorriso_s" "$save_s")x (goal 1.5)"
    if [[ -n $against ]]; then
      other_s=$(median < "$work/other")
      echo "  the other build's save-image:        ${other_s}s, $(ratio "$xorriso_s" "$other_s")x xorriso;" \
        "this build $(ratio "$other_s" "$save_s")x as fast"
    fi
    echo "  save-image speed vs genisoimage -J:  $(ratio "$genisoimage_s" "$save_s")x"
    echo "  save-image time / builder's time:    $(ratio "$save_s" "$builder_s") (goal at most 1.3)"
    echo "  context switches per file:           $(ratio "$((switches - empty_switches))" "$files")" \
      "($switches in the job, $empty_switches for an empty folder)"
    echo "  peak memory: ${peak} KiB, ${empty_peak} KiB for an empty folder;" \
      "$(((peak - empty_peak) * 1024 / files)) bytes per file (goal at most 1024)"
    echo "  image sizes: main job ${kavor_mb} MiB, builder ${builder_mb} MiB, xorriso ${xorriso_mb} MiB"
  )
}

if ((big != 2)); then
  one_tree 20000 104 tmpfs
  one_tree 100000 80 tmpfs
fi
if ((big)); then one_tree 2000 2000 disk; fi

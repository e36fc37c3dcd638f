#!/usr/bin/env bash
# Multiplexes about TOTAL_MB of MPEG-2 video and AC-3 elementary streams into a
# DVD program stream with Kavor's multiplexer and with `ffmpeg -c copy -f vob`,
# then splits each one's stream back into its elementary streams with Kavor's
# demultiplexer and with `ffmpeg -c copy`; prints the median times and Kavor's
# speed against ffmpeg for both, and against copying the input with cat (the
# disk's speed).
# Processor times are printed too: on a shared machine they vary less than
# the elapsed ones, which the disk decides.
# Usage: bench/mpeg-mux.sh [BUILD_DIR] [TOTAL_MB] [disk|tmpfs]
#   the goal: 1024 MB, Kavor no slower than ffmpeg, at the disk's speed.
set -euo pipefail
build=${1:-build}
total_mb=${2:-1024}
place=${3:-disk}
tool="$build/tests/media/kavor_mpegmux"
[[ -x $tool ]] || { echo "build kavor_mpegmux first (ninja -C $build kavor_mpegmux)" >&2; exit 2; }

case "$place" in
  tmpfs) work=$(mktemp -d /dev/shm/kavor-bench-XXXXXX) ;;
  disk) work=$(mktemp -d) ;;
  *) echo "place must be disk or tmpfs" >&2; exit 2 ;;
esac
trap 'rm -rf "$work"' EXIT

# Twenty seconds of PAL picture and sound, repeated to the size asked for: the
# elementary streams stay valid when they are concatenated.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=20 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 \
  -map 0:v -c:v mpeg2video -b:v 8000k -maxrate 9000k -bufsize 1835008 -g 12 -f mpeg2video "$work/clip.m2v" \
  -map 1:a -c:a ac3 -b:a 448k -ac 2 -f ac3 "$work/clip.ac3"
clip_bytes=$(($(stat -c %s "$work/clip.m2v") + $(stat -c %s "$work/clip.ac3")))
copies=$(((total_mb * 1048576 + clip_bytes - 1) / clip_bytes))
for ((i = 0; i < copies; ++i)); do cat "$work/clip.m2v"; done > "$work/in.m2v"
for ((i = 0; i < copies; ++i)); do cat "$work/clip.ac3"; done > "$work/in.ac3"
rm -f "$work/clip.m2v" "$work/clip.ac3"
bytes=$(($(stat -c %s "$work/in.m2v") + $(stat -c %s "$work/in.ac3")))

# The machine is shared: every contender runs $runs times (3 unless RUNS says
# otherwise) and counts with its median.
runs=${RUNS:-3}
seconds() { # command... ; prints the median elapsed seconds, and leaves the median
  # processor seconds (user and system) in $work/cpu
  local all=() cpus=() elapsed user system
  for ((run = 0; run < runs; ++run)); do
    rm -f "$work"/out.* "$work"/back.*
    sync
    # Each one's time ends when its output is on the disk: a contender that
    # writes faster only waits longer for the disk otherwise.
    /usr/bin/time -f "%e %U %S" -o "$work/time" sh -c '"$@" && sync' sh "$@" >/dev/null 2>&1 ||
      { echo "failed: $*" >&2; exit 1; }
    read -r elapsed user system < "$work/time"
    all+=("$elapsed")
    cpus+=("$(echo "$user + $system" | bc)")
  done
  printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" > "$work/cpu"
  printf '%s\n' "${all[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
ratio() { echo "scale=2; $1 / $2" | bc; }

cat_s=$(seconds sh -c "cat '$work/in.m2v' '$work/in.ac3' > '$work/out.copy'")
kavor_mux_s=$(seconds "$tool" mux "$work/in.m2v" "$work/in.ac3" "$work/out.vob" pal)
kavor_mux_cpu=$(cat "$work/cpu")
ffmpeg_mux_s=$(seconds ffmpeg -nostdin -v error -y -f mpegvideo -i "$work/in.m2v" -f ac3 -i "$work/in.ac3" \
  -map 0:v -map 1:a -c copy -f vob "$work/out.vob")
ffmpeg_mux_cpu=$(cat "$work/cpu")
# Each demultiplexer splits the same stream: the one ffmpeg made, kept aside.
ffmpeg -nostdin -v error -y -f mpegvideo -i "$work/in.m2v" -f ac3 -i "$work/in.ac3" -map 0:v -map 1:a -c copy \
  -f vob "$work/stream.vob"
kavor_demux_s=$(seconds "$tool" demux "$work/stream.vob" "$work/back.m2v" "$work/back.ac3")
kavor_demux_cpu=$(cat "$work/cpu")
ffmpeg_demux_s=$(seconds ffmpeg -nostdin -v error -y -i "$work/stream.vob" -map 0:v -c copy -f mpeg2video \
  "$work/back.m2v" -map 0:a -c copy -f ac3 "$work/back.ac3")
ffmpeg_demux_cpu=$(cat "$work/cpu")

echo "elementary streams: $((bytes / 1048576)) MiB on $place; median of $runs runs"
echo "multiplexing:   kavor ${kavor_mux_s}s (${kavor_mux_cpu}s processor)" \
  " ffmpeg ${ffmpeg_mux_s}s (${ffmpeg_mux_cpu}s processor)  cat ${cat_s}s"
echo "demultiplexing: kavor ${kavor_demux_s}s (${kavor_demux_cpu}s processor)" \
  " ffmpeg ${ffmpeg_demux_s}s (${ffmpeg_demux_cpu}s processor)"
echo "kavor multiplexing speed vs ffmpeg:   $(ratio "$ffmpeg_mux_s" "$kavor_mux_s")x (goal 1.0)"
echo "kavor demultiplexing speed vs ffmpeg: $(ratio "$ffmpeg_demux_s" "$kavor_demux_s")x (goal 1.0)"
echo "kavor processor time vs ffmpeg's:    multiplexing $(ratio "$kavor_mux_cpu" "$ffmpeg_mux_cpu")," \
  "demultiplexing $(ratio "$kavor_demux_cpu" "$ffmpeg_demux_cpu") (below 1: less work than ffmpeg)"
echo "kavor multiplexing speed vs cat:      $(ratio "$cat_s" "$kavor_mux_s") (goal 1.0: the disk's speed)"

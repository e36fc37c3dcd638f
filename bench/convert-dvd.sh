#!/usr/bin/env bash
# Converts a 60-second 1080p movie (H.264 picture, AAC sound) into a DVD
# stream with Kavor (kavor --headless driven by kavorctl convert --to dvd)
# and with `ffmpeg -target ntsc-dvd` on the same input; prints the median
# elapsed and processor times of each and Kavor's speed against ffmpeg as a
# ratio (above 1: Kavor is faster). The goal: at least as fast, using every
# core.
# Usage: bench/convert-dvd.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
length=${2:-60}
kavor="$build/bin/kavor"
kavorctl="$build/bin/kavorctl"
[[ -x $kavor && -x $kavorctl ]] || { echo "build kavor and kavorctl first (ninja -C $build kavor kavorctl)" >&2; exit 2; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    "$kavorctl" quit >/dev/null 2>&1 || kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30000/1001:duration=$length" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$length" \
  -c:v libx264 -preset veryfast -crf 20 -c:a aac -b:a 192k "$work/movie.mp4"

"$kavor" --headless --no-scan >"$work/kavor.log" 2>&1 &
pid=$!
for ((i = 0; i < 200; ++i)); do
  "$kavorctl" status >/dev/null 2>&1 && break
  sleep 0.05
done

runs=${RUNS:-3}
seconds() { # command... ; prints the median elapsed seconds, and leaves the median
  # processor seconds of the command (and, for Kavor, of the program) in $work/cpu
  local all=() cpus=() elapsed user system before after
  for ((run = 0; run < runs; ++run)); do
    rm -f "$work"/out.*
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    read -r elapsed user system < "$work/time"
    all+=("$elapsed")
    cpus+=("$(echo "$user + $system + ($after - $before) / $(getconf CLK_TCK)" | bc -l)")
  done
  printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" > "$work/cpu"
  printf '%s\n' "${all[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
ratio() { echo "scale=2; $1 / $2" | bc; }

kavor_s=$(seconds "$kavorctl" convert "$work/movie.mp4" --to dvd "$work/out.kavor.mpg")
kavor_cpu=$(cat "$work/cpu")
ffmpeg_s=$(seconds ffmpeg -nostdin -v error -y -i "$work/movie.mp4" -target ntsc-dvd "$work/out.ffmpeg.mpg")
ffmpeg_cpu=$(cat "$work/cpu")

printf 'movie: %s s of 1920x1080 at 29.97 frames/s, %s cores\n' "$length" "$(nproc)"
printf 'kavor  convert --to dvd      %6.2f s elapsed  %7.2f s processor\n' "$kavor_s" "$kavor_cpu"
printf 'ffmpeg -target ntsc-dvd      %6.2f s elapsed  %7.2f s processor\n' "$ffmpeg_s" "$ffmpeg_cpu"
printf 'speed of Kavor against ffmpeg: %s\n' "$(ratio "$ffmpeg_s" "$kavor_s")"

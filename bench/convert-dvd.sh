#!/usr/bin/env bash
# Converts a 60-second 1080p movie (H.264 picture, AAC sound) into a DVD
# stream with Kavor (kavor --headless driven by kavorctl convert --to dvd)
# and with `ffmpeg -target ntsc-dvd` on the same input; prints the median
# elapsed and processor times of each and Kavor's speed against ffmpeg as a
# ratio (above 1: Kavor is faster). The goal: at least as fast, using every
# core. With BASELINE set to another build folder, that build's Kavor runs
# too, turn about with this one and ffmpeg, and its speed is printed beside.
# Usage: [RUNS=3] [BASELINE=OTHER_BUILD] bench/convert-dvd.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
length=${2:-60}
kavor="$build/bin/kavor"
kavorctl="$build/bin/kavorctl"
[[ -x $kavor && -x $kavorctl ]] || { echo "build kavor and kavorctl first (ninja -C $build kavor kavorctl)" >&2; exit 2; }

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_CONFIG_HOME"
pids=()
cleanup() {
  local i
  for i in "${!pids[@]}"; do
    if kill -0 "${pids[$i]}" 2>/dev/null; then
      XDG_RUNTIME_DIR="$work/run$i" "$kavorctl" quit >/dev/null 2>&1 || kill "${pids[$i]}"
      wait "${pids[$i]}" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30000/1001:duration=$length" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$length" \
  -c:v libx264 -preset veryfast -crf 20 -c:a aac -b:a 192k "$work/movie.mp4"

# Each program runs with a scripting socket of its own.
builds=("$build")
[[ -n ${BASELINE:-} ]] && builds+=("$BASELINE")
for i in "${!builds[@]}"; do
  [[ -x ${builds[$i]}/bin/kavor ]] || { echo "no kavor in ${builds[$i]}" >&2; exit 2; }
  mkdir -m 700 "$work/run$i"
  XDG_RUNTIME_DIR="$work/run$i" "${builds[$i]}/bin/kavor" --headless --no-scan >"$work/kavor$i.log" 2>&1 &
  pids[$i]=$!
  for ((w = 0; w < 200; ++w)); do
    XDG_RUNTIME_DIR="$work/run$i" "${builds[$i]}/bin/kavorctl" status >/dev/null 2>&1 && break
    sleep 0.05
  done
done

runs=${RUNS:-3}
declare -A elapsed cpu
measure() { # name pid command... ; adds the elapsed and processor seconds of the command (and of the program)
  local name=$1 pid=$2 before=0 after=0 e u s
  shift 2
  rm -f "$work"/out.*
  [[ -n $pid ]] && before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  [[ -n $pid ]] && after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  read -r e u s < "$work/time"
  elapsed[$name]+="$e "
  cpu[$name]+="$(echo "$u + $s + ($after - $before) / $(getconf CLK_TCK)" | bc -l) "
}
median() { printf '%s\n' $1 | sort -n | sed -n "$(((runs + 1) / 2))p"; }
ratio() { echo "scale=2; $1 / $2" | bc; }

for ((run = 0; run < runs; ++run)); do
  for i in "${!builds[@]}"; do
    XDG_RUNTIME_DIR="$work/run$i" measure "kavor$i" "${pids[$i]}" \
      "${builds[$i]}/bin/kavorctl" convert "$work/movie.mp4" --to dvd "$work/out.kavor.mpg"
  done
  measure ffmpeg "" ffmpeg -nostdin -v error -y -i "$work/movie.mp4" -target ntsc-dvd "$work/out.ffmpeg.mpg"
done

ffmpeg_s=$(median "${elapsed[ffmpeg]}")
printf 'movie: %s s of 1920x1080 at 29.97 frames/s, %s cores, median of %s runs\n' \
  "$length" "$(nproc)" "$runs"
for i in "${!builds[@]}"; do
  printf 'kavor  convert --to dvd      %6.2f s elapsed  %7.2f s processor  (%s)\n' \
    "$(median "${elapsed[kavor$i]}")" "$(median "${cpu[kavor$i]}")" "${builds[$i]}"
done
printf 'ffmpeg -target ntsc-dvd      %6.2f s elapsed  %7.2f s processor\n' \
  "$ffmpeg_s" "$(median "${cpu[ffmpeg]}")"
for i in "${!builds[@]}"; do
  printf 'speed of Kavor (%s) against ffmpeg: %s\n' \
    "${builds[$i]}" "$(ratio "$ffmpeg_s" "$(median "${elapsed[kavor$i]}")")"
done

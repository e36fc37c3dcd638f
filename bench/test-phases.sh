#!/usr/bin/env bash
# Times the README's test command (scripts/test) phase by phase on a fresh
# clone of the current commit: each build's compiling and its tests, and the
# whole. The machine may be shared: compare runs made side by side (ratios),
# not absolute times against another day's.
# Usage: bench/test-phases.sh [--cold] [--cores LIST] [--keep]
#   --cold        an empty compiler cache of its own (the first run of a fresh
#                 machine); by default the shared, warm cache
#   --cores LIST  runs on these CPUs only (taskset -c LIST), e.g. 0,1 for a
#                 two-core machine; scripts/test builds and tests with as many
#                 jobs as it is given cores
#   --keep        keeps the clone (its build folders) for a look afterwards
#   the goals: warm cache 20 minutes on 8 cores and 45 on 2; empty cache 45 on 8.
set -euo pipefail
cold=0 cores="" keep=0
while (($#)); do
  case "$1" in
    --cold) cold=1 ;;
    --cores) cores=$2; shift ;;
    --keep) keep=1 ;;
    *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift
done
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
# Some tests run the program as nobody, who must reach the clone's bundle.
chmod 755 "$work"
((keep)) || trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks "$repo" "$work/kavor"
if ((cold)); then
  export CCACHE_DIR="$work/ccache"
  mkdir "$CCACHE_DIR"
fi
runner=()
[[ -n "$cores" ]] && runner=(taskset -c "$cores")

# Every line of the run goes to its log; the phase headers ("== build: phase")
# are stamped as they pass.
log="$work/test.log"
start=$(date +%s.%N)
set +e
"${runner[@]}" "$work/kavor/scripts/test" 2>&1 | while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  [[ $line == "== "* ]] && printf '%s %s\n' "$(date +%s.%N)" "${line#== }" >> "$work/phases"
done
status=${PIPESTATUS[0]}
set -e
end=$(date +%s.%N)

echo "scripts/test on ${cores:-all} cores ($("${runner[@]}" nproc) jobs), $( ((cold)) && echo "empty" || echo "warm") compiler cache; exit $status"
printf '%s end\n' "$end" >> "$work/phases"
awk -v start="$start" 'NR == 1 { printf "%-70s %7.0f s\n", "installing packages", $1 - start }
  NR > 1 { printf "%-70s %7.0f s\n", name, $1 - at }
  { at = $1; $1 = ""; name = substr($0, 2) }' "$work/phases"
awk -v start="$start" -v end="$end" 'BEGIN { printf "%-70s %7.0f s\n", "total", end - start }'
# CTest's closing lines tell how many tests each build ran.
grep -E "tests passed|tests failed" "$log" || true
((keep)) && echo "clone and log kept in $work"
exit "$status"

#!/usr/bin/env bash
# From starting `telvarin FILE` to the picture on screen, against the smallest
# Qt program that shows the same picture fitted (minimal_viewer), alternating
# runs in one session on a display (the suite's Xvfb or $DISPLAY).
#
#   bench/viewing/startup.sh [BUILD_DIR] [RUNS]
#
# Each start gets fresh run-time and configuration folders; the time is taken
# from just before exec to the program's own note of its first paint of the
# picture ($TELVARIN_PAINT_LOG). Prints the medians and their ratio.
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
: "${DISPLAY:?a display is needed (Xvfb :N, then DISPLAY=:N)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$work/pictures/photo.jpg"
mkdir -p "$work/pictures"
convert -size 6000x4000 -seed 5 plasma:fractal -quality 85 "$picture"

now_ms() { date +%s%3N; }

# Runs one start; prints the milliseconds to the first paint.
one() {
    local program=$1 log="$work/paint.log" run="$work/run"
    rm -rf "$run" "$work/cfg" "$log"
    mkdir -m 700 "$run"
    local start; start=$(now_ms)
    XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/cfg" TELVARIN_PAINT_LOG="$log" "$program" "$picture" \
        >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 500); do [ -s "$log" ] && break; sleep 0.01; done
    local painted; painted=$(awk 'NR == 1 {print $2}' "$log")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo $((painted - start))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

viewer=(); minimal=()
for _ in $(seq "$runs"); do
    viewer+=("$(one "$build/src/app/telvarin")")
    minimal+=("$(one "$build/bench/viewing/minimal_viewer")")
done
v=$(printf '%s\n' "${viewer[@]}" | median)
m=$(printf '%s\n' "${minimal[@]}" | median)
echo "telvarin FILE to the picture drawn: median ${v} ms (${viewer[*]})"
echo "minimal Qt viewer:                  median ${m} ms (${minimal[*]})"
awk -v v="$v" -v m="$m" 'BEGIN {printf "ratio: %.2fx\n", v / m}'

#!/usr/bin/env bash
# From starting `telvarin FILE` to the picture on screen, against the smallest
# Qt program that shows the same picture fitted, decoded at its fitted size
# (minimal_viewer, QImageReader::setScaledSize), alternating runs in one
# session on an Xvfb of its own (1280x800, no window manager), measured from
# outside: screen_probe reads the screen every millisecond until the
# picture's orange corner shows at the window's top-left.
#
#   bench/viewing/startup.sh [BUILD_DIR] [RUNS]
#
# Each start gets fresh run-time and configuration folders (the viewer's window
# placed at the screen's corner, as the minimal program's is). The time runs
# from just before exec to the probe's sight of the picture. Prints the
# medians and their ratio.
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
probe=$build/bench/viewing/screen_probe
for tool in Xvfb convert; do command -v "$tool" >/dev/null || { echo "startup.sh: $tool is needed" >&2; exit 1; }; done
[ -x "$probe" ] || { echo "startup.sh: build $probe first" >&2; exit 1; }
. "$(dirname "$0")/own_display.sh"

picture="$work/pictures/photo.jpg"
mkdir -p "$work/pictures"
convert -size 6000x4000 -seed 5 plasma:fractal -fill '#ff8000' -draw "rectangle 0,0 1999,1333" -quality 85 "$picture"

now_ms() { date +%s%3N; }

# Runs one start; prints the milliseconds to the picture on screen.
one() {
    local program=$1 run="$work/run"
    rm -rf "$run" "$work/cfg"
    mkdir -m 700 "$run"
    mkdir -p "$work/cfg"
    printf "[QWXSettings]\nLeft.1=0\nTop.1=0\nASK_INSTALL=0\nModeVexingCursor=0\n" > "$work/cfg/Telvarin.ini"
    "$probe" --at 20,20 --colour ff8000 --tolerance 40 --timeout 20000 --epoch > "$work/seen" &
    local watcher=$!
    sleep 0.05  # the probe is up and reading the empty screen
    local start; start=$(now_ms)
    XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/cfg" "$program" "$picture" >/dev/null 2>&1 &
    pid=$!
    wait "$watcher"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    pid=
    echo $(($(cat "$work/seen") - start))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

viewer=(); minimal=()
for _ in $(seq "$runs"); do
    viewer+=("$(one "$build/src/app/telvarin")")
    minimal+=("$(one "$build/bench/viewing/minimal_viewer")")
done
v=$(printf '%s\n' "${viewer[@]}" | median)
m=$(printf '%s\n' "${minimal[@]}" | median)
echo "telvarin FILE to the picture on screen: median ${v} ms (${viewer[*]})"
echo "minimal Qt viewer (setScaledSize):      median ${m} ms (${minimal[*]})"
awk -v v="$v" -v m="$m" 'BEGIN {printf "ratio: %.2fx\n", v / m}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

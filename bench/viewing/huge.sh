#!/usr/bin/env bash
# Huge pictures, measured from outside the program: a 1-gigapixel JPEG
# (40000 x 25000) and a 16000 x 16000 TIFF, tiled and striped (LZW with the
# horizontal predictor), written by make_huge a row or a tile at a time.
#
#   bench/viewing/huge.sh [BUILD_DIR] [PAN_STEPS]
#
# On an Xvfb of its own (1280x800, no window manager), for each picture:
#   fitted: from starting `telvarin FILE` to the fitted picture on screen
#           (the orange top-left quarter seen by screen_probe); for the JPEG
#           against `djpeg -scale 1/8` of the same file, timed right before;
#   100%:   from Alt+1 to the picture's full-size detail on screen (a black
#           pixel next to a white one, which the reduced picture smooths to
#           grey);
#   pan:    from each Shift+Right (the picture moves by 1/30 of its width:
#           a screen or more at 100%) to the new place's full-size detail;
#   peak:   the program's peak resident memory (VmHWM) once all is done.
# The pictures are made once under $TELVARIN_BENCH_DIR (default
# /tmp/telvarin-huge-bench) and kept: making them takes minutes.
set -euo pipefail
build=${1:-build/release}
steps=${2:-8}
probe=$build/bench/viewing/screen_probe
maker=$build/bench/viewing/make_huge
viewer=$build/src/app/telvarin
for tool in "$probe" "$maker" "$viewer"; do [ -x "$tool" ] || { echo "huge.sh: build $tool first" >&2; exit 1; }; done
for tool in Xvfb xdotool djpeg; do command -v "$tool" >/dev/null || { echo "huge.sh: $tool is needed" >&2; exit 1; }; done

pictures=${TELVARIN_BENCH_DIR:-/tmp/telvarin-huge-bench}
mkdir -p "$pictures"
[ -s "$pictures/giga.jpg" ] || "$maker" jpeg "$pictures/giga.jpg" 40000 25000 85
[ -s "$pictures/tiled.tif" ] || "$maker" tiff-tiled "$pictures/tiled.tif" 16000 16000
[ -s "$pictures/striped.tif" ] || "$maker" tiff-striped "$pictures/striped.tif" 16000 16000

. "$(dirname "$0")/own_display.sh"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# A row across the middle of the picture area of a 1000 x 700 window at the
# screen's corner: where detail is looked for.
row=200,330,400

one() {
    local file=$1 name=$2
    rm -rf "$work/run" "$work/cfg"
    mkdir -m 700 "$work/run"
    mkdir -p "$work/cfg"
    printf "[QWXSettings]\nLeft.1=0\nTop.1=0\nWidth.1=1000\nHeight.1=700\nASK_INSTALL=0\nModeVexingCursor=0\n" \
        > "$work/cfg/Telvarin.ini"
    sync
    local t0; t0=$(now_ms)
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/cfg" "$viewer" "$file" >/dev/null 2>&1 &
    pid=$!
    local shown; shown=$("$probe" --at 20,20 --colour ff8000 --tolerance 40 --timeout 120000 --epoch)
    local fitted=$((shown - t0))
    xdotool mousemove 300 300
    sleep 1  # read-ahead and the first paint settle
    local full; full=$("$probe" --key Alt_L+1 --sharp "$row" --changed --timeout 120000)
    local pans=()
    for ((s = 0; s < steps; s++)); do
        sleep 0.5
        pans+=("$("$probe" --key Shift_L+Right --sharp "$row" --changed --timeout 120000)")
    done
    local peak; peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    pid=
    local pan; pan=$(printf '%s\n' "${pans[@]}" | median)
    printf '%-8s fitted %8d ms   100%% %8.1f ms   pan median %8.1f ms (%s)   peak %6d MiB   file %d MiB\n' \
        "$name" "$fitted" "$full" "$pan" "${pans[*]}" $((peak / 1024)) $(($(stat -c %s "$file") / 1048576))
    last_fitted=$fitted
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
sync
t0=$(now_ms)
djpeg -scale 1/8 -outfile /dev/null "$pictures/giga.jpg"
anchor=$(($(now_ms) - t0))
one "$pictures/giga.jpg" "JPEG"
awk -v o="$last_fitted" -v a="$anchor" \
    'BEGIN {printf "JPEG fitted against djpeg -scale 1/8 (%d ms): %.2fx\n", a, o / a}'
one "$pictures/tiled.tif" "tiled"
one "$pictures/striped.tif" "striped"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

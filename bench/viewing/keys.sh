#!/usr/bin/env bash
# From a key to the picture on the screen, measured from outside the program:
# screen_probe presses the key (XTest) and reads the screen every millisecond
# until the new picture's colour shows. The pictures are 6000x4000 JPEGs
# (ImageMagick's fractal plasma, quality 88), each with its top-left sixth in
# a colour of its own, so that each picture is known on screen.
#
#   bench/viewing/keys.sh [BUILD_DIR] [ROUNDS]
#
# It runs on an Xvfb of its own (1280x800, no window manager).
# Each round starts the program on the first picture (fresh run-time and
# configuration folders; the window at the screen's top-left corner) and
# times, in this order:
#   first Down:  the first Down, pressed as soon as the first picture shows;
#   Down:        a Down 400 ms after the picture before it showed;
#   Up:          an Up right after that Down showed;
#   15 Downs:    fifteen Downs 30 ms apart, from the last one to its picture.
# The anchor, timed in the same round: `djpeg` decoding the same file at full
# size (djpeg -outfile /dev/null). Prints each figure's median and its ratio
# to the anchor's median.
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
probe=$build/bench/viewing/screen_probe
viewer=$build/src/app/telvarin
[ -x "$probe" ] || { echo "build screen_probe first ($probe)" >&2; exit 1; }
for tool in Xvfb xdotool convert djpeg; do
    command -v "$tool" >/dev/null || { echo "keys.sh: $tool is needed" >&2; exit 1; }
done
. "$(dirname "$0")/own_display.sh"

colours=(ff0000 00c000 0000ff ffff00 ff00ff 00ffff ff8000 8000ff 804000 ffffff 008080 c0c0c0 800000 008000 000080
         808000 ff0080 00ff80 80ff00 0080ff)
n=${#colours[@]}
mkdir -p "$work/pictures"
for ((i = 0; i < n; i++)); do
    convert -size 6000x4000 -seed "$i" plasma:fractal -fill "#${colours[i]}" -draw "rectangle 0,0 1999,1333" \
        -quality 88 "$work/pictures/p$(printf %02d "$i").jpg"
done

now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
at=20,20  # inside the coloured corner of any picture fitted at the area's top-left
probe_for() { "$probe" --at "$at" --colour "$1" --tolerance 60 --timeout 20000 "${@:2}"; }

first=(); down=(); up=(); burst=(); anchor=()
for ((r = 0; r < rounds; r++)); do
    run="$work/run"
    rm -rf "$run" "$work/cfg"
    mkdir -m 700 "$run"
    mkdir -p "$work/cfg"
    printf "[QWXSettings]\nLeft.1=0\nTop.1=0\nWidth.1=1000\nHeight.1=700\nASK_INSTALL=0\nModeVexingCursor=0\n" > "$work/cfg/Telvarin.ini"
    XDG_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$work/cfg" "$viewer" "$work/pictures/p00.jpg" >/dev/null 2>&1 &
    pid=$!
    probe_for "${colours[0]}" >/dev/null
    xdotool mousemove 300 300
    first+=("$(probe_for "${colours[1]}" --key Down)")
    sleep 0.4
    down+=("$(probe_for "${colours[2]}" --key Down)")
    up+=("$(probe_for "${colours[1]}" --key Up)")
    sleep 0.4
    for ((k = 0; k < 14; k++)); do xdotool key Down; sleep 0.03; done
    burst+=("$(probe_for "${colours[16]}" --key Down)")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    pid=
    sync
    t0=$(now_ms)
    djpeg -outfile /dev/null "$work/pictures/p01.jpg"
    anchor+=($(($(now_ms) - t0)))
done

a=$(printf '%s\n' "${anchor[@]}" | median)
report() {
    local m; m=$(printf '%s\n' "${@:2}" | median)
    awk -v l="$1" -v m="$m" -v a="$a" -v all="${*:2}" \
        'BEGIN {printf "%-11s median %7.1f ms  %.2fx djpeg  (%s)\n", l, m, m / a, all}'
}
echo "djpeg full decode: median $a ms (${anchor[*]})"
report "first Down" "${first[@]}"
report "Down" "${down[@]}"
report "Up" "${up[@]}"
report "15 Downs" "${burst[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

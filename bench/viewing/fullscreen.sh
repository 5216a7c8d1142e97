#!/usr/bin/env bash
# From Shift+Enter to a 6000x4000 JPEG drawn full screen, against opening the
# same picture in the normal window (a key that selects it), in one session
# on a private Xvfb of 1920x1080 without a window manager.
#
#   bench/viewing/fullscreen.sh [BUILD_DIR] [RUNS]
#
# The folder holds the photo (a.jpg) and a small picture (b.jpg). Each round:
# on b.jpg, Up opens a.jpg in the window (the walk goes up, so nothing was
# decoded ahead); Shift+Enter shows it full screen; Escape returns; Down goes
# back to b.jpg. Times run from just before the key is sent to the program's
# own note of the first paint of the picture at its new size
# ($TELVARIN_PAINT_LOG). Full screen first draws the window's decode
# stretched and then the one decoded at the scale that covers the screen:
# both times are shown. Prints the medians and their ratios.
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
for tool in Xvfb xdotool convert; do
    command -v "$tool" >/dev/null || { echo "fullscreen.sh: $tool is needed" >&2; exit 1; }
done
work=$(mktemp -d)
display_file="$work/display"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$display_file" 2>/dev/null &
xvfb=$!
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$display_file")"

# The pictures are made once (the plasma takes a while) and kept.
pictures=${TELVARIN_BENCH_DIR:-/tmp/telvarin-fullscreen-bench}
mkdir -p "$pictures" "$work/cfg" "$work/run"
chmod 700 "$work/run"
[ -s "$pictures/a.jpg" ] || convert -size 6000x4000 -seed 5 plasma:fractal -quality 85 "$pictures/a.jpg"
[ -s "$pictures/b.jpg" ] || convert -size 640x480 -seed 7 plasma:fractal -quality 85 "$pictures/b.jpg"
printf '[QWXSettings]\nASK_INSTALL=0\nModeVexingCursor=0\n' >"$work/cfg/Telvarin.ini"
log="$work/paint.log"

now_ms() { date +%s%3N; }
lines() { wc -l <"$log" 2>/dev/null || echo 0; }
# Waits for the $3-th (default first) paint line after line $1 whose size
# matches $2 (a regex); prints its time.
painted_after() {
    local from=$1 size=$2 nth=${3:-1}
    for _ in $(seq 1000); do
        local t
        t=$(awk -v from="$from" -v size="$size" -v nth="$nth" \
            'NR > from && $3 ~ size && ++n == nth {print $2; exit}' "$log" 2>/dev/null || true)
        [ -n "$t" ] && { echo "$t"; return; }
        sleep 0.005
    done
    echo "fullscreen.sh: no paint of size $size" >&2
    exit 1
}
# Sends key $1 and prints the milliseconds to the paint of size $2; with a
# third argument, also to the second paint of that size (the same picture
# drawn again from a sharper decode).
timed_key() {
    local from; from=$(lines)
    local start; start=$(now_ms)
    xdotool key "$1"
    echo $(($(painted_after "$from" "$2") - start))
    [ -n "${3:-}" ] && echo $(($(painted_after "$from" "$2" 2) - start))
    return 0
}

XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/cfg" TELVARIN_PAINT_LOG="$log" \
    "$build/src/app/telvarin" "$pictures/b.jpg" >/dev/null 2>&1 &
pid=$!
painted_after 0 . >/dev/null
main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n1)

window=(); full=(); sharp=(); back=()
for round in $(seq 0 "$runs"); do
    xdotool windowfocus --sync "$main"
    w=$(timed_key Up '^[0-9]+x[0-9]+$')
    read -r f s < <(timed_key shift+Return '^1620x1080$' sharp | paste -sd ' ')
    b=$(timed_key Escape '^[0-9]+x[0-9]+$')
    xdotool windowfocus --sync "$main"
    timed_key Down '.' >/dev/null
    [ "$round" -eq 0 ] && continue  # warming up
    window+=("$w"); full+=("$f"); sharp+=("$s"); back+=("$b")
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
w=$(printf '%s\n' "${window[@]}" | median)
f=$(printf '%s\n' "${full[@]}" | median)
s=$(printf '%s\n' "${sharp[@]}" | median)
b=$(printf '%s\n' "${back[@]}" | median)
echo "Up, the photo opened in the window:      median ${w} ms (${window[*]})"
echo "Shift+Enter, drawn full screen:          median ${f} ms (${full[*]})"
echo "  and redrawn from the covering decode:  median ${s} ms (${sharp[*]})"
echo "Escape, back in the window:              median ${b} ms (${back[*]})"
awk -v f="$f" -v s="$s" -v w="$w" 'BEGIN {printf "full screen / window: %.2fx (sharp: %.2fx)\n", f / w, s / w}'

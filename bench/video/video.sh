#!/usr/bin/env bash
# An encrypted video of about 200 MB: from the password's Return (the
# one-second settle is over, the prompt was its end) to the first frame the
# player shows, in the real program, against `telvarin-crypt decrypt` of the
# same file alone; and the two ways of playing it (from memory, from a
# temporary file) side by side (video_ways). One session on a private Xvfb,
# rounds alternating, medians and ratios printed.
#
#   bench/video/video.sh [BUILD_DIR] [RUNS]
#
# The clip (Motion JPEG in AVI, 1280x720, 330 frames of noise at 30 frames a
# second) is made once with gst-launch-1.0 and encrypted with telvarin-crypt,
# under $TELVARIN_BENCH_DIR (default /tmp/telvarin-video-bench). Each round:
#   decrypt   telvarin-crypt decrypt of a hard link to the encrypted clip
#             (the same bytes, warm in the page cache as for the viewer);
#   viewer    `telvarin CLIP_` started afresh; after the settle the prompt
#             asks for the password, which is typed; the time runs from just
#             before Return to the program's own note of the first frame
#             ($TELVARIN_PAINT_LOG, "frame" line); then the process's peak
#             resident memory (VmHWM) after 3 s of playing;
#   memory, file   video_ways, one process each.
# Round 0 warms up and is not counted. Set TELVARIN_BENCH_DISPLAY=N to use
# display :N instead of the first free one.
set -euo pipefail
build=$(realpath "${1:-build/release}")
runs=${2:-5}
for tool in Xvfb xdotool gst-launch-1.0; do
    command -v "$tool" >/dev/null || { echo "video.sh: $tool is needed" >&2; exit 1; }
done
crypt="$build/src/tools/crypt/telvarin-crypt"
telvarin="$build/src/app/telvarin"
ways="$build/bench/video/video_ways"
work=$(mktemp -d)
pid=
xvfb=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
if [ -n "${TELVARIN_BENCH_DISPLAY:-}" ]; then
    Xvfb ":$TELVARIN_BENCH_DISPLAY" -screen 0 1280x800x24 -nolisten tcp 2>/dev/null &
    xvfb=$!
    export DISPLAY=":$TELVARIN_BENCH_DISPLAY"
    sleep 1
else
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
fi

cache=${TELVARIN_BENCH_DIR:-/tmp/telvarin-video-bench}
mkdir -p "$cache"
password=clave
printf '%s\n' "$password" >"$work/password"
if [ ! -s "$cache/clip.avi_" ]; then
    gst-launch-1.0 -q videotestsrc pattern=snow num-buffers=330 ! video/x-raw,width=1280,height=720,framerate=30/1 \
        ! jpegenc quality=85 ! avimux ! filesink location="$cache/clip.avi"
    "$crypt" encrypt -q --password-file "$work/password" "$cache/clip.avi"
fi
clip="$cache/clip.avi_"
echo "clip: $(stat -c %s "$clip") bytes encrypted"

now_ms() { date +%s%3N; }

# telvarin-crypt decrypt alone; prints its milliseconds.
decrypt_once() {
    mkdir -p "$work/anchor"
    ln "$clip" "$work/anchor/clip.avi_"
    local start; start=$(now_ms)
    "$crypt" decrypt -q --password-file "$work/password" "$work/anchor/clip.avi_" >/dev/null
    echo $(($(now_ms) - start))
    rm -f "$work/anchor/clip.avi" "$work/anchor/clip.avi_"
}

# The real program; prints the milliseconds from Return to the first frame,
# the peak resident KiB, and how many temporary files it made.
viewer_once() {
    local log="$work/paint.log"
    rm -rf "$work/run" "$work/cfg" "$log"
    mkdir -m 700 "$work/run"
    mkdir -p "$work/cfg"
    printf '[QWXSettings]\nASK_INSTALL=0\nModeVexingCursor=0\n' >"$work/cfg/Telvarin.ini"
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/cfg" TELVARIN_PAINT_LOG="$log" "$telvarin" "$clip" \
        >/dev/null 2>&1 &
    pid=$!
    local prompt
    prompt=$(xdotool search --sync --pid "$pid" --name 'Desencriptar Archivo' | head -n1)
    xdotool windowfocus --sync "$prompt"
    xdotool type --delay 20 "$password"
    local start; start=$(now_ms)
    xdotool key Return
    local shown=
    for _ in $(seq 6000); do
        shown=$(awk '$1 == "frame" {print $2; exit}' "$log" 2>/dev/null || true)
        [ -n "$shown" ] && break
        sleep 0.005
    done
    [ -n "$shown" ] || { echo "video.sh: the viewer showed no frame" >&2; exit 1; }
    sleep 3
    local peak; peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    local temporary; temporary=$(find "$work/run" -name 'msidtf*' | wc -l)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    pid=
    echo "$((shown - start)) $peak $temporary"
}

# video_ways WAY; prints its line of figures.
ways_once() {
    rm -rf "$work/run"
    mkdir -m 700 "$work/run"
    XDG_RUNTIME_DIR="$work/run" "$ways" "$1" "$clip" "$work/password" 2>/dev/null | grep '^way='
}
field() { tr ' ' '\n' | awk -F= -v k="$1" '$1 == k {print $2}'; }

declare -a decrypt viewer peak fellback
declare -A ways
for round in $(seq 0 "$runs"); do
    d=$(decrypt_once)
    read -r v p t < <(viewer_once)
    m=$(ways_once memory)
    f=$(ways_once file)
    echo "round $round: decrypt ${d} ms; viewer ${v} ms, peak ${p} KiB, temporary files ${t}; $m; $f"
    [ "$round" -eq 0 ] && continue
    decrypt+=("$d"); viewer+=("$v"); peak+=("$p"); fellback+=("$t")
    for way in memory file; do
        line=$([ "$way" = memory ] && echo "$m" || echo "$f")
        for k in decrypt_ms first_ms seek_ms cpu_ms peak_kib; do
            ways[$way.$k]+="$(field "$k" <<<"$line") "
        done
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
a=$(median <<<"${decrypt[*]}")
v=$(median <<<"${viewer[*]}")
p=$(median <<<"${peak[*]}")
echo
echo "telvarin-crypt decrypt (anchor):           median ${a} ms (${decrypt[*]})"
echo "viewer, Return to the first frame:         median ${v} ms (${viewer[*]})"
echo "  peak resident memory of the viewer:      median $((p / 1024)) MiB (KiB: ${peak[*]})"
echo "  temporary files made (0: from memory):   ${fellback[*]}"
awk -v v="$v" -v a="$a" 'BEGIN {printf "viewer / decrypt: %.2fx\n", v / a}'
for way in memory file; do
    first=$(median <<<"${ways[$way.first_ms]}")
    echo "$way: worker $(median <<<"${ways[$way.decrypt_ms]}") ms, first frame ${first} ms (${ways[$way.first_ms]% }), \
seek $(median <<<"${ways[$way.seek_ms]}") ms, processor $(median <<<"${ways[$way.cpu_ms]}") ms per 10 s played, \
peak $(($(median <<<"${ways[$way.peak_kib]}") / 1024)) MiB"
    awk -v f="$first" -v a="$a" -v w="$way" 'BEGIN {printf "  %s first frame / decrypt: %.2fx\n", w, f / a}'
done

# Sourced by the viewing benchmarks: a scratch folder in $work, an Xvfb of
# their own (1280x800, no window manager) as $DISPLAY, and on exit the program
# under test ($pid, when set), the Xvfb and the folder gone.
work=$(mktemp -d)
pid=
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Headless: when there is
# no display the suite gets a private Xvfb server (those tests that need no
# window use Qt's offscreen platform). Extra arguments go to ctest (for example
# -R crypto). The exit code is ctest's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root"

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # Xvfb picks a free display number itself and writes it to the given file
  # descriptor, so parallel runs never race for the same number.
  display_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "test.sh: Xvfb gave no display" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
fi

ctest --preset release -j "$(nproc)" "$@"

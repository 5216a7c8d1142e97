#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Headless: the tests
# run under Xvfb when there is no display (those that need no window use Qt's
# offscreen platform). Extra arguments go to ctest (for example -R crypto).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root"
ctest_cmd=(ctest --preset release -j "$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x800x24" "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi

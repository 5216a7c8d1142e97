#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on PATH (a file or a
# folder); without PATH it opens the bundled samples/ folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
target=${1:-$root/samples/}
exec "$root/build/release/src/app/telvarin" "$target"

#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, fuzzing and
# benchmarking the viewer need. Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # toolkit and media
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6
  libqt6multimediawidgets6 qt6-qpa-plugins libqt6svg6
  # translations: lupdate/lrelease for the program's catalogues, Qt's own
  # catalogues for the toolkit's standard buttons
  qt6-l10n-tools qt6-translations-l10n
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools
  # picture and compression libraries
  libjpeg62-turbo-dev libturbojpeg0-dev zlib1g-dev libpng-dev libtiff-dev libgif-dev libssl-dev
  # today's formats: WebP, AVIF (dav1d), HEIC/HEIF (libde265), JPEG XL, camera RAW
  libwebp-dev libavif-dev libheif-dev libjxl-dev libraw-dev
  # colour management (Little CMS) and the display's profile (X11 through xcb)
  liblcms2-dev libxcb1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  libjpeg-turbo-progs liblcms2-utils libvips-tools netpbm openssl exiv2 libimage-exiftool-perl imagemagick
  # each of today's formats written and decoded by its own tools (test files, anchors)
  webp libavif-bin libheif-examples libjxl-tools
  desktop-file-utils shared-mime-info
  # the desktop's own thumbnailer, for the shared thumbnail cache's tests
  libgdk-pixbuf2.0-bin
  # the package's checks (scripts/package.sh); the trash seen by the desktop:
  # `gio trash --list` needs GVfs's trash backend, started on a session bus
  lintian libglib2.0-bin gvfs dbus-daemon
  # keys and pointer for the end-to-end runs under Xvfb
  xdotool
  # the viewing figures: keys sent and the screen polled from outside (bench/viewing/screen_probe)
  libx11-dev libxtst-dev
  # peak-memory figures of the file benchmarks (/usr/bin/time -v)
  time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

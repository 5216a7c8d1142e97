#!/usr/bin/env bash
# EXIF listing benchmark: generates N JPEG files with camera-like EXIF blocks
# (maker note, GPS, thumbnail; both byte orders; 640x480 pictures, so that
# the bare read really reads 64 KiB) in a temporary folder, then
# on the same files in one run times `exiv2 -pa` in batch, our listing, and a
# bare read of the first 64 KiB of each file. Files are removed afterwards.
# Usage: bench/metadata/run.sh [BUILD_DIR] [N]   (defaults: build/release 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
count=${2:-10000}
work=$(mktemp -d /tmp/telvarin-exif-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Camera-sized templates (640x480 pictures, 160x120 thumbnails), one per byte
# order: Motorola with a Canon maker note, Intel with GPS and a comment.
mkdir -p "$work/templates" "$work/files"
convert -size 640x480 -seed 7 plasma:fractal "$work/pic.ppm"
convert -size 160x120 -seed 8 plasma:fractal "$work/thumb.ppm"
cjpeg -quality 90 "$work/pic.ppm" > "$work/pic.jpg"
cjpeg -quality 75 "$work/thumb.ppm" > "$work/thumb.jpg"

cp "$work/pic.jpg" "$work/templates/motorola.jpg"
exiftool -q -overwrite_original -ExifByteOrder=MM -Make=Canon -Model="Canon EOS 5D" -Orientation#=1 \
  -XResolution=72 -YResolution=72 -ResolutionUnit=inches -ExposureTime=1/125 -FNumber=4.0 -ISO=100 \
  -FocalLength=35 -EXIF:Flash#=16 -DateTimeOriginal="2024:06:01 12:00:00" -ExifImageWidth=640 \
  -ExifImageHeight=480 -FocalPlaneXResolution=3888 -FocalPlaneYResolution=2592 -FocalPlaneResolutionUnit=inches \
  "-ThumbnailImage<=$work/thumb.jpg" "$work/templates/motorola.jpg"
cat > "$work/cmds.txt" <<'CMDS'
set Exif.Canon.OwnerName Ascii Bench Owner
set Exif.Canon.FirmwareVersion Ascii Firmware Version 1.1.1
set Exif.Canon.ImageType Ascii Canon EOS 5D
set Exif.Canon.ModelID Long 2147484179
set Exif.Photo.UserComment charset=Ascii A day at the harbour
CMDS
exiv2 -m "$work/cmds.txt" "$work/templates/motorola.jpg"

cp "$work/pic.jpg" "$work/templates/intel.jpg"
exiftool -q -overwrite_original -ExifByteOrder=II -Make="NIKON CORPORATION" -Model="COOLPIX P7000" \
  -Orientation#=6 -XResolution=300 -YResolution=300 -ResolutionUnit=inches -ExposureTime=1/60 -FNumber=2.8 \
  -ISO=200 -DateTimeOriginal="2024:05:17 10:20:30" -FocalLength=6.0 -EXIF:Flash#=25 -ExifImageWidth=640 \
  -ExifImageHeight=480 -ExposureProgram#=2 -GPSLatitude=35.66 -GPSLatitudeRef=N -GPSLongitude=139.7 \
  -GPSLongitudeRef=E -GPSAltitude=40 -GPSTimeStamp=10:20:30 "-ThumbnailImage<=$work/thumb.jpg" \
  -Comment="bench picture" "$work/templates/intel.jpg"
ls -l "$work/templates"

python3 - "$work/templates" "$work/files" "$count" <<'PY'
import os, sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
templates = [open(os.path.join(src, f), 'rb').read() for f in sorted(os.listdir(src))]
for i in range(n):
    with open(os.path.join(dst, '%05d.jpg' % i), 'wb') as f:
        f.write(templates[i % len(templates)])
PY
du -sh "$work/files" | sed 's/^/files: /'
cat "$work"/files/* > /dev/null # warm the page cache for every contender

exiv2 -pa "$work"/files/00000.jpg > /dev/null
# Wall time and processor time (user + system, the exiv2 processes included).
TIMEFORMAT="exiv2 -pa batch: %R s wall, %U s user + %S s system for $count files"
time (find "$work/files" -name '*.jpg' -print0 | xargs -0 exiv2 -pa > /dev/null 2>&1 || true)
TELVARIN_EXIF_BENCH_DIR="$work/files" "$build/bench/metadata/metadata_bench"

#!/usr/bin/env bash
# EXIF listing benchmark: generates N JPEG files with camera-like EXIF blocks
# (maker note, GPS, thumbnail; both byte orders) in a temporary folder, then
# on the same files in one run times `exiv2 -pa` in batch, our listing, and a
# bare read of the first 64 KiB of each file. Files are removed afterwards.
# Usage: bench/metadata/run.sh [BUILD_DIR] [N]   (defaults: build/release 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
count=${2:-10000}
work=$(mktemp -d /tmp/telvarin-exif-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
fixtures=$root/tests/data/metadata

# A larger, camera-sized template: a 160x120 thumbnail and a Canon maker note
# with a few hundred bytes of settings, on a 320x240 picture.
mkdir -p "$work/templates" "$work/files"
convert -size 320x240 plasma:fractal -seed 7 "$work/pic.ppm" 2>/dev/null || convert -size 320x240 gradient:red-blue "$work/pic.ppm"
cjpeg -quality 85 "$work/pic.ppm" > "$work/templates/camera.jpg"
convert -size 160x120 gradient:blue-white "$work/thumb.ppm"
cjpeg -quality 75 "$work/thumb.ppm" > "$work/thumb.jpg"
exiftool -q -overwrite_original -ExifByteOrder=MM -Make=Canon -Model="Canon EOS 5D" \
  -ExposureTime=1/125 -FNumber=4.0 -ISO=100 -FocalLength=35 -EXIF:Flash#=16 -DateTimeOriginal="2024:06:01 12:00:00" \
  -ExifImageWidth=320 -ExifImageHeight=240 -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E \
  "-ThumbnailImage<=$work/thumb.jpg" "$work/templates/camera.jpg"
cat > "$work/cmds.txt" <<'CMDS'
set Exif.Canon.OwnerName Ascii Bench Owner
set Exif.Canon.FirmwareVersion Ascii Firmware Version 1.1.1
set Exif.Canon.ImageType Ascii Canon EOS 5D
set Exif.Canon.ModelID Long 2147484179
CMDS
exiv2 -m "$work/cmds.txt" "$work/templates/camera.jpg"
cp "$fixtures/exif-exiftool-intel-gps-thumbnail-comment.jpg" "$fixtures/exif-exiv2-motorola-canon-makernote-iptc.jpg" "$work/templates/"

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

ms() { date +%s%N; }
exiv2 -pa "$work"/files/00000.jpg > /dev/null
start=$(ms)
find "$work/files" -name '*.jpg' -print0 | xargs -0 exiv2 -pa > /dev/null 2>&1 || true
end=$(ms)
echo "exiv2 -pa batch: $(( (end - start) / 1000000 )) ms for $count files"
TELVARIN_EXIF_BENCH_DIR="$work/files" "$build/bench/metadata/metadata_bench"

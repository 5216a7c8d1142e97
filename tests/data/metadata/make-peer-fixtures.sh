#!/usr/bin/env bash
# Regenerates the JPEG fixtures written by peer tools (exiftool, exiv2), so that
# real-world EXIF layouts are covered: maker notes, GPS, thumbnails, APP13,
# comments and both byte orders. Run from this folder; needs cjpeg, convert,
# exiftool and exiv2 (scripts/install-deps.sh installs them).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 16x16 gradient:red-blue "$work/base.ppm"
cjpeg -quality 80 "$work/base.ppm" > jfif-encoder-output-16x16.jpg
convert -size 40x30 gradient:green-yellow "$work/thumb.ppm"
cjpeg -quality 50 "$work/thumb.ppm" > "$work/thumb.jpg"

# Intel byte order, GPS, a thumbnail directory with its JPEG, a comment, XMP after EXIF.
out=exif-exiftool-intel-gps-thumbnail-comment.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=II -Make="NIKON CORPORATION" -Model="COOLPIX P7000" \
  -Orientation#=6 -XResolution=300 -YResolution=300 -ResolutionUnit=inches -ExposureTime=1/60 \
  -FNumber=2.8 -ISO=200 -DateTimeOriginal="2024:05:17 10:20:30" -FocalLength=6.0 -EXIF:Flash#=25 \
  -ExifImageWidth=16 -ExifImageHeight=16 -ExposureProgram#=2 -GPSLatitude=35.66 -GPSLatitudeRef=N \
  -GPSLongitude=139.7 -GPSLongitudeRef=E -GPSAltitude=40 -GPSTimeStamp=10:20:30 \
  "-ThumbnailImage<=$work/thumb.jpg" -XPTitle="Hello" -Comment="a comment" "$out"

# Motorola byte order, a Canon maker note, GPS, UserComment, an IPTC APP13.
out=exif-exiv2-motorola-canon-makernote-iptc.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=MM -Make=Canon "$out"
cat > "$work/cmds.txt" <<'CMDS'
set Exif.Image.Make Ascii Canon
set Exif.Image.Model Ascii Canon EOS 5D
set Exif.Image.Orientation Short 1
set Exif.Photo.ExposureTime Rational 1/200
set Exif.Photo.FNumber Rational 56/10
set Exif.Photo.ISOSpeedRatings Short 400
set Exif.Photo.DateTimeOriginal Ascii 2023:12:24 18:30:00
set Exif.Photo.FocalLength Rational 50/1
set Exif.Photo.Flash Short 16
set Exif.Photo.ShutterSpeedValue SRational 7643856/1000000
set Exif.Photo.ExifVersion Undefined 48 50 51 48
set Exif.Photo.UserComment charset=Ascii Holiday  x
set Exif.Photo.PixelXDimension Long 16
set Exif.Photo.PixelYDimension Long 16
set Exif.Canon.OwnerName Ascii Tester
set Exif.Canon.FirmwareVersion Ascii Firmware 1.1.1
set Exif.GPSInfo.GPSVersionID Byte 2 2 0 0
set Exif.GPSInfo.GPSLatitudeRef Ascii S
set Exif.GPSInfo.GPSLatitude Rational 33/1 5223/100 0/1
set Exif.GPSInfo.GPSLongitudeRef Ascii E
set Exif.GPSInfo.GPSLongitude Rational 151/1 12/1 3600/100
set Exif.GPSInfo.GPSTimeStamp Rational 7/1 30/1 0/1
set Iptc.Application2.Caption String Harbour at dusk
CMDS
exiv2 -m "$work/cmds.txt" "$out"

# The overlay's and the information window's values in their different
# forms: both byte orders, a flash that fired and one that did not, a missing
# flash tag, shutter speeds of a fraction, a decimal and whole seconds,
# apertures with and without decimals, a 35 mm focal length stored or to be
# estimated from the focal plane, and a block with none of the values.
out=overlay-exiftool-intel-flash-35mm.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=II -Make="NIKON CORPORATION" -Model="NIKON D90" \
  -ExposureTime=1/60 -FNumber=2.8 -ISO=100 -FocalLength=35 -FocalLengthIn35mmFormat=52 -EXIF:Flash#=25 \
  -ExposureProgram#=3 -CreateDate="2024:05:17 10:20:30" "$out"

out=overlay-exiftool-motorola-noflash-estimate.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=MM -Make=Canon -Model="Canon EOS 40D" \
  -ExposureTime=1.3 -FNumber=8 -FocalLength=50 -EXIF:Flash#=16 -ExifImageWidth=4272 -ExifImageHeight=2848 \
  -FocalPlaneXResolution=4868 -FocalPlaneYResolution=4868 -FocalPlaneResolutionUnit#=2 "$out"

out=overlay-exiftool-intel-noflash-tag.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=II -Make=FUJIFILM -ExposureTime=30 -FNumber=5.6 -ISO=1600 \
  -ExposureProgram#=1 "$out"

out=overlay-exiftool-no-values.jpg
cp jfif-encoder-output-16x16.jpg "$out"
exiftool -q -overwrite_original -ExifByteOrder=II -Orientation#=1 -Software="Telvarin test" "$out"

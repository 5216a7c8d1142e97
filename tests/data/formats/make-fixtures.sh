#!/usr/bin/env bash
# Regenerates the picture fixtures of this folder (ImageMagick, libjpeg-turbo's
# djpeg, Python for the damaged files). The outputs are committed; this script
# records how they were made. References: *.rgba are raw R,G,B,A bytes of the
# picture the file stores; *.ppm/*.pgm come from djpeg for the JPEG cases.
# ImageMagick stamps PNG files with the time they were made, so a new run changes
# their bytes but not their pixels.
set -euo pipefail
cd "$(dirname "$0")"

# Sources: a gradient with a dot, its 8-colour version, one with alpha.
convert -size 7x5 gradient:'#ff2000'-'#0020ff' -fill '#30e040' -draw 'point 3,2' -depth 8 /tmp/src.png
convert /tmp/src.png +dither -colors 8 -depth 8 /tmp/src8.png
convert -size 7x5 gradient:'rgba(255,32,0,1)'-'rgba(0,32,255,0.5)' -depth 8 /tmp/srca.png
convert -size 9x6 pattern:checkerboard -monochrome /tmp/src1.png
rgba() { convert "$1" -depth 8 rgba:"$2"; }
rgba /tmp/src.png src-7x5.rgba
rgba /tmp/src8.png src8-7x5.rgba
rgba /tmp/srca.png srca-7x5.rgba
rgba /tmp/src1.png src1-9x6.rgba

# JPEG, with djpeg's decodes at each scale as references.
convert -size 33x17 gradient:red-blue -fill '#30c040' -draw 'circle 16,8 20,12' -quality 90 -sampling-factor 2x2 jpeg-rgb-33x17.jpg
for s in 1 2 4 8; do djpeg -scale 1/$s -ppm jpeg-rgb-33x17.jpg > jpeg-rgb-33x17.scale$s.ppm; done
cp jpeg-rgb-33x17.jpg jpeg-upper-ext.JPG
convert -size 20x12 gradient:white-black -colorspace Gray -quality 90 jpeg-grey-20x12.jpg
djpeg -pnm jpeg-grey-20x12.jpg > jpeg-grey-20x12.pgm
convert jpeg-rgb-33x17.jpg -interlace JPEG jpeg-progressive-33x17.jpg
djpeg -ppm jpeg-progressive-33x17.jpg > jpeg-progressive-33x17.ppm
convert -size 16x8 xc:'cmyk(0,255,255,0)' -colorspace CMYK -quality 95 jpeg-cmyk-red-16x8.jpg
head -c 480 jpeg-rgb-33x17.jpg > jpeg-truncated-33x17.jpg
djpeg -ppm jpeg-truncated-33x17.jpg > jpeg-truncated-33x17.ppm 2>/dev/null || true
convert -size 8x8 xc:red png:png-data-named.jpg

# BMP family.
convert /tmp/src.png -type TrueColor BMP3:bmp-24bit-7x5.bmp
convert /tmp/src8.png -type Palette BMP3:bmp-8bit-7x5.bmp
convert /tmp/src8.png -type Palette -compress RLE BMP3:bmp-rle8-7x5.rle
convert /tmp/src1.png -type Bilevel BMP3:bmp-1bit-9x6.bmp
convert /tmp/src.png -type TrueColor BMP2:bmp-os2-core-7x5.bmp
convert /tmp/srca.png -type TrueColorAlpha BMP:bmp-32bit-alpha-7x5.bmp
tail -c +15 bmp-24bit-7x5.bmp > bmp-no-file-header-7x5.dib

# Icons: two sizes of the colour source (the larger is shown) and one stored as PNG.
convert /tmp/src.png -scale 200% -depth 8 /tmp/src14.png
convert /tmp/src.png /tmp/src14.png -type TrueColorAlpha ico-two-sizes.ico
convert /tmp/srca.png -scale 256x256! /tmp/src256.png
convert /tmp/src256.png ico-png-256.ico
rgba /tmp/src14.png src-14x10.rgba

# PNG: layouts, and one file per fault.
convert /tmp/src.png -define png:color-type=2 png-rgb-7x5.png
convert /tmp/srca.png -define png:color-type=6 png-rgba-7x5.png
convert /tmp/src8.png -define png:color-type=3 png-palette-7x5.png
convert /tmp/src.png -interlace PNG -define png:color-type=2 png-interlaced-7x5.png
convert /tmp/src.png -depth 16 -define png:color-type=2 png-16bit-7x5.png
convert /tmp/src1.png -define png:color-type=0 -define png:bit-depth=1 png-grey-1bit-9x6.png
cp jpeg-rgb-33x17.jpg jpeg-data-named.png
python3 - <<'PY'
import struct, zlib
def chunks(b):
    pos, out = 8, []
    while pos < len(b):
        n, = struct.unpack('>I', b[pos:pos+4]); t = b[pos+4:pos+8]; d = b[pos+8:pos+8+n]
        out.append([t, d]); pos += 12 + n
    return out
def build(cs):
    o = b'\x89PNG\r\n\x1a\n'
    for t, d in cs:
        o += struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return o
src = open('png-rgb-7x5.png', 'rb').read()
pal = open('png-palette-7x5.png', 'rb').read()
def write(name, data): open(name, 'wb').write(data)
# A checksum that does not match.
b = bytearray(src); i = b.find(b'IDAT'); b[i + 6] ^= 0x40; write('png-bad-crc.png', bytes(b))
# Compression method 1 in IHDR.
cs = chunks(src); cs[0][1] = cs[0][1][:10] + b'\x01' + cs[0][1][11:]; write('png-compression-method-1.png', build(cs))
# A palette of 7 bytes.
cs = chunks(pal); [c for c in cs if c[0] == b'PLTE'][0][1] = bytes(7); write('png-palette-length-7.png', build(cs))
# An unknown critical chunk before the image data.
cs = chunks(src); cs.insert(1, [b'ABCD', b'x']); write('png-unknown-critical-chunk.png', build(cs))
# Damaged deflate data (valid chunk checksum).
cs = chunks(src); idat = [c for c in cs if c[0] == b'IDAT'][0]
raw = zlib.decompress(b''.join(c[1] for c in cs if c[0] == b'IDAT'))
idat[1] = idat[1][:2] + b'\xff' * 6 + idat[1][8:]; write('png-damaged-deflate.png', build(cs))
# More compressed data than the picture needs.
cs = [c for c in chunks(src) if c[0] != b'IDAT']
cs.insert(len(cs) - 1, [b'IDAT', zlib.compress(raw + bytes(64))]); write('png-extra-compressed-data.png', build(cs))
PY

# TIFF: compressions, photometric interpretations, fill order, resolution unit.
convert /tmp/src.png -compress None tiff-none-7x5.tif
convert /tmp/src.png -compress LZW tiff-lzw-7x5.tiff
convert /tmp/src.png -compress Zip tiff-deflate-7x5.tif
convert /tmp/src.png -compress RLE tiff-packbits-7x5.tif
convert /tmp/src8.png -type Palette -compress LZW tiff-palette-7x5.tif
convert /tmp/srca.png -compress None tiff-rgba-7x5.tif
convert /tmp/src.png -type TrueColor -define tiff:tile-geometry=16x16 -compress LZW tiff-tiled-7x5.tif
convert /tmp/src1.png -compress Fax TIFF:tiff-g3-9x6.fax
convert /tmp/src1.png -compress Group4 tiff-g4-t6-9x6.tif
convert /tmp/src1.png -compress None -define tiff:fill-order=lsb -type Bilevel tiff-fillorder2-9x6.tif
convert /tmp/src.png -compress None -units PixelsPerCentimeter -density 100 tiff-resolution-cm-7x5.tif
convert /tmp/src.png -colorspace CMYK -compress None tiff-cmyk-7x5.tif
# 16 bits an ink: Deflate with the horizontal predictor (strips), tiles, and
# one plane per ink (ImageMagick writes only chunky CMYK, so Python lays the
# planes out from its raw samples).
convert /tmp/src.png -colorspace CMYK -depth 16 -compress Zip -define tiff:predictor=2 tiff-cmyk16-deflate-7x5.tif
convert /tmp/src.png -colorspace CMYK -depth 16 -define tiff:tile-geometry=16x16 -compress Zip tiff-cmyk16-tiled-7x5.tif
python3 - <<'PY'
import struct, subprocess
w, h = 7, 5
raw = subprocess.run(['convert', '/tmp/src.png', '-colorspace', 'CMYK', '-depth', '16', '-endian', 'LSB', 'cmyk:-'],
                     check=True, capture_output=True).stdout
planes = b''.join(b''.join(raw[(i * 4 + ink) * 2:(i * 4 + ink) * 2 + 2] for i in range(w * h)) for ink in range(4))
plane_bytes = w * h * 2
tags = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 4, None), (259, 3, 1, 1), (262, 3, 1, 5),
        (273, 4, 4, None), (277, 3, 1, 4), (278, 3, 1, h), (279, 4, 4, None), (284, 3, 1, 2)]
ifd_at = 8
ifd_size = 2 + 12 * len(tags) + 4
bits_at = ifd_at + ifd_size
offsets_at = bits_at + 8
counts_at = offsets_at + 16
data_at = counts_at + 16
out = bytearray(b'II*\x00' + struct.pack('<I', ifd_at))
out += struct.pack('<H', len(tags))
for tag, typ, count, value in tags:
    if tag == 258: value = bits_at
    if tag == 273: value = offsets_at
    if tag == 279: value = counts_at
    out += struct.pack('<HHI', tag, typ, count) + (struct.pack('<HH', value, 0) if typ == 3 and count == 1 else struct.pack('<I', value))
out += struct.pack('<I', 0)
out += struct.pack('<4H', 16, 16, 16, 16)
out += struct.pack('<4I', *(data_at + k * plane_bytes for k in range(4)))
out += struct.pack('<4I', *([plane_bytes] * 4))
out += planes
open('tiff-cmyk16-planar-7x5.tif', 'wb').write(bytes(out))
PY
convert /tmp/src.png -compress JPEG -quality 95 tiff-jpeg-7x5.tif

# GIF: the first image is shown.
convert /tmp/src8.png gif-8colours-7x5.gif
convert /tmp/src8.png -interlace GIF gif-interlaced-7x5.gif
convert /tmp/src8.png \( /tmp/src8.png -negate \) -delay 10 gif-animated-first-frame-7x5.gif
convert /tmp/src8.png -transparent "$(convert /tmp/src8.png -format '%[pixel:p{0,0}]' info:)" gif-transparent-7x5.gif
rgba gif-transparent-7x5.gif srcgt-7x5.rgba
head -c 40 gif-8colours-7x5.gif > gif-truncated-7x5.gif

# JPEG-compressed TIFF with one fault each, made by rewriting tags of a good file.
convert -size 16x16 gradient:red-blue -compress JPEG -define tiff:rows-per-strip=8 /tmp/tiff-jpeg-16.tif
python3 - <<'PY'
import struct
def retag(src, dst, changes):
    b = bytearray(open(src, 'rb').read())
    assert b[:2] == b'II'
    off, = struct.unpack('<I', b[4:8]); n, = struct.unpack('<H', b[off:off+2])
    entries = {}
    for i in range(n):
        t, ty, c = struct.unpack('<HHI', b[off+2+12*i:off+10+12*i]); entries[t] = (ty, c, bytes(b[off+10+12*i:off+14+12*i]))
    for t, (ty, vals) in changes.items():
        if ty is None: entries.pop(t, None); continue
        raw = b''.join(struct.pack('<H' if ty == 3 else '<I', v) for v in vals)
        if len(raw) > 4:
            at = len(b); b += raw; raw = struct.pack('<I', at)
        entries[t] = (ty, len(vals), raw.ljust(4, b'\0'))
    if len(b) % 2: b += b'\0'
    at = len(b)
    b += struct.pack('<H', len(entries))
    for t in sorted(entries):
        ty, c, v = entries[t]; b += struct.pack('<HHI', t, ty, c) + v
    b += struct.pack('<I', 0)
    b[4:8] = struct.pack('<I', at)
    open(dst, 'wb').write(bytes(b))
retag('/tmp/tiff-jpeg-16.tif', 'tiff-jpeg-strip-size.tif', {278: (3, [12])})
retag('/tmp/tiff-jpeg-16.tif', 'tiff-jpeg-precision-12.tif', {258: (3, [12, 12, 12])})
retag('/tmp/tiff-jpeg-16.tif', 'tiff-jpeg-component-count.tif', {262: (3, [1])})
retag('/tmp/tiff-jpeg-16.tif', 'tiff-jpeg-sampling-1x2.tif', {262: (3, [6]), 530: (3, [1, 2])})
retag('/tmp/tiff-jpeg-16.tif', 'tiff-jpeg-cut-short.tif', {279: (4, [20])})
retag('tiff-none-7x5.tif', 'tiff-photometric-mask.tif', {262: (3, [4])})
PY

# Cut short, damaged, or declaring more than the limits allow.
head -c 80 bmp-24bit-7x5.bmp > bmp-truncated-7x5.bmp
python3 - <<'PY'
import struct, zlib
b = bytearray(open('bmp-24bit-7x5.bmp', 'rb').read())
b[18:26] = struct.pack('<ii', 60000, 60000)
open('bmp-60000x60000-declared.bmp', 'wb').write(bytes(b))
ihdr = struct.pack('>IIBBBBB', 100000, 1, 8, 2, 0, 0, 0)
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
open('png-100000-wide.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(300001))) + chunk(b'IEND', b''))
# Deflate strip of a TIFF overwritten after its zlib header.
t = bytearray(open('tiff-deflate-7x5.tif', 'rb').read())
off, = struct.unpack('<I', t[4:8]); n, = struct.unpack('<H', t[off:off+2])
for i in range(n):
    tag, ty, c, v = struct.unpack('<HHII', t[off+2+12*i:off+14+12*i])
    if tag == 273: strip = v
t[strip + 2:strip + 12] = b'\xff' * 10
open('tiff-deflate-damaged.tif', 'wb').write(bytes(t))
PY

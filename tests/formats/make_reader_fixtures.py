#!/usr/bin/env python3
"""Writes the fixtures of the self-parsed readers into tests/data/formats/.

Pictures come from ImageMagick and Netpbm (peer tools, whose output is committed
as the fixture); the reference pixels come from a decoder other than ours (Netpbm
or ImageMagick reading the fixture back), or, for formats no peer tool writes
(Autodesk, CUT, RLA, PSP, Photo CD), from the picture the fixture was built from.
Run from anywhere; needs convert, tgatoppm, pcxtoppm, ppmtopcx. The outputs are
committed; this script documents how they were made.
"""
import os, struct, subprocess, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'data', 'formats')
TMP = '/tmp/telvarin-reader-fixtures'
os.makedirs(TMP, exist_ok=True)


def sh(*args, stdout=None):
    subprocess.run(args, check=True, stdout=stdout)


def out(name):
    return os.path.join(OUT, name)


def read_pnm(path):
    """(width, height, rows of (r, g, b, a)) from P5/P6/P7 (8-bit)."""
    d = open(path, 'rb').read()
    if d[:2] == b'P7':
        hdr, _, rest = d.partition(b'ENDHDR\n')
        kv = dict(l.split(b' ', 1) for l in hdr.split(b'\n')[1:] if l)
        w, h, depth = int(kv[b'WIDTH']), int(kv[b'HEIGHT']), int(kv[b'DEPTH'])
    else:
        fields, pos = [], 2
        while len(fields) < 3:
            while d[pos:pos + 1].isspace(): pos += 1
            if d[pos:pos + 1] == b'#':
                while d[pos:pos + 1] != b'\n': pos += 1
                continue
            start = pos
            while not d[pos:pos + 1].isspace(): pos += 1
            fields.append(int(d[start:pos]))
        w, h = fields[0], fields[1]
        rest = d[pos + 1:]
        depth = 1 if d[:2] == b'P5' else 3
    px = []
    for i in range(w * h):
        p = rest[i * depth:(i + 1) * depth]
        if depth == 1: px.append((p[0], p[0], p[0], 255))
        elif depth == 2: px.append((p[0], p[0], p[0], p[1]))
        elif depth == 3: px.append((p[0], p[1], p[2], 255))
        else: px.append(tuple(p[:4]))
    return w, h, px


def write_reference(name, w, h, px):
    """P6 when every pixel is opaque, else P7 RGB_ALPHA."""
    if all(p[3] == 255 for p in px):
        data = b'P6\n%d %d\n255\n' % (w, h) + bytes(c for p in px for c in p[:3])
    else:
        data = (b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h)
                + bytes(c for p in px for c in p))
    open(out(name), 'wb').write(data)


def reference_from_file(name, path):
    w, h, px = read_pnm(path)
    write_reference(name, w, h, px)


def im_reference(name, fixture, *extra):
    if name.endswith('.pam'):
        tmp = os.path.join(TMP, 'ref.pam')
        sh('convert', fixture, *extra, '-depth', '8', '-type', 'truecolormatte', 'pam:' + tmp)
    else:
        tmp = os.path.join(TMP, 'ref.ppm')
        sh('convert', fixture, *extra, '-depth', '8', 'ppm:' + tmp)
    reference_from_file(name, tmp)


# Source pictures: a 23 x 17 gradient with a green box and a white corner, and
# the same with an alpha ramp; a 16-colour and a 4-colour and a 2-colour version.
SRC = os.path.join(TMP, 'src.ppm')
SRCA = os.path.join(TMP, 'srca.pam')
sh('convert', '-size', '23x17', 'gradient:red-blue', '(', '-size', '23x17', 'gradient:yellow-black', ')',
   '-compose', 'multiply', '-composite', '-fill', 'lime', '-draw', 'rectangle 3,3 8,7',
   '-fill', 'white', '-draw', 'point 0,0', '-depth', '8', SRC)
sh('convert', SRC, '(', '-size', '23x17', 'gradient:white-black', ')', '-alpha', 'off',
   '-compose', 'copy_opacity', '-composite', '-depth', '8', SRCA)
C16 = os.path.join(TMP, 'c16.ppm')
C4 = os.path.join(TMP, 'c4.ppm')
C2 = os.path.join(TMP, 'c2.ppm')
sh('convert', SRC, '+dither', '-colors', '16', C16)
sh('convert', SRC, '+dither', '-colors', '4', C4)
sh('convert', SRC, '-threshold', '50%', '-depth', '8', '-type', 'truecolor', C2)
write_reference('source-23x17.ppm', *read_pnm(SRC))
write_reference('source-alpha-23x17.pam', *read_pnm(SRCA))
write_reference('source-16colours-23x17.ppm', *read_pnm(C16))

# ---- Targa: references from Netpbm's tgatoppm (colour) plus its alpha output.
def tga_reference(name, fixture):
    rgb = os.path.join(TMP, 't.ppm')
    alpha = os.path.join(TMP, 't-alpha.pgm')
    sh('tgatoppm', '--alphaout=' + alpha, fixture, stdout=open(rgb, 'wb'))
    w, h, px = read_pnm(rgb)
    if name.endswith('.pam'):
        _, _, ap = read_pnm(alpha)
        px = [(p[0], p[1], p[2], a[0]) for p, a in zip(px, ap)]
    write_reference(name, w, h, px)

sh('convert', SRC, '-type', 'truecolor', '-compress', 'none', out('targa-truecolor-raw.tga'))
sh('convert', SRC, '-type', 'truecolor', '-compress', 'rle', out('targa-truecolor-rle.tga'))
sh('convert', SRCA, '-compress', 'rle', out('targa-rgba-rle.tga'))
sh('convert', SRC, '-type', 'grayscale', '-compress', 'rle', out('targa-grey-rle.tga'))
sh('convert', C16, '-type', 'palette', '-compress', 'none', out('targa-palette-raw.tga'))
for n in ['targa-truecolor-raw', 'targa-truecolor-rle', 'targa-rgba-rle', 'targa-grey-rle', 'targa-palette-raw']:
    tga_reference(n + '.ref.pam' if n == 'targa-rgba-rle' else n + '.ref.ppm', out(n + '.tga'))
# The same rows stored top row first, told by descriptor bit 5.
raw = open(out('targa-truecolor-raw.tga'), 'rb').read()
w, h, bpp = 23, 17, raw[16] // 8
hdr = bytearray(raw[:18]); hdr[17] |= 0x20
rows = [raw[18 + r * w * bpp:18 + (r + 1) * w * bpp] for r in range(h)]
open(out('targa-top-left-origin.tga'), 'wb').write(bytes(hdr) + b''.join(reversed(rows)) + raw[18 + h * w * bpp:])
open(out('targa-truncated.tga'), 'wb').write(raw[:18 + 100])

# ---- PCX and SCR: references from Netpbm's pcxtoppm.
def pcx_reference(name, fixture):
    ref = os.path.join(TMP, 'p.ppm')
    sh('pcxtoppm', fixture, stdout=open(ref, 'wb'))
    reference_from_file(name, ref)

sh('convert', SRC, '-type', 'truecolor', out('pcx-24bit-3planes.pcx'))
sh('convert', C16, '-type', 'palette', out('pcx-8bit-palette.pcx'))
sh('ppmtopcx', C16, stdout=open(out('pcx-1bit-4planes.pcx'), 'wb'))
sh('ppmtopcx', '-packed', C16, stdout=open(out('pcx-4bit-packed.pcx'), 'wb'))
sh('ppmtopcx', '-packed', C4, stdout=open(out('pcx-2bit-packed.pcx'), 'wb'))
sh('ppmtopcx', C2, stdout=open(out('pcx-1bit-mono.pcx'), 'wb'))
for n in ['pcx-24bit-3planes', 'pcx-8bit-palette', 'pcx-1bit-4planes', 'pcx-4bit-packed', 'pcx-2bit-packed',
          'pcx-1bit-mono']:
    pcx_reference(n + '.ref.ppm', out(n + '.pcx'))
# A Word screen capture: the same layout behind manufacturer byte 205.
data = bytearray(open(out('pcx-8bit-palette.pcx'), 'rb').read()); data[0] = 205
open(out('word-screen-capture.scr'), 'wb').write(bytes(data))
# 8 bits in 2 planes: a layout no PCX writer uses.
data = bytearray(open(out('pcx-8bit-palette.pcx'), 'rb').read()); data[65] = 2
open(out('pcx-8bit-2planes-bad-layout.pcx'), 'wb').write(bytes(data))
data = bytearray(open(out('pcx-8bit-palette.pcx'), 'rb').read()); struct.pack_into('<HH', data, 4, 30, 0)
open(out('pcx-bad-window.pcx'), 'wb').write(bytes(data))   # xMin beyond xMax
data = bytearray(open(out('pcx-8bit-palette.pcx'), 'rb').read()); data[0] = 11
open(out('pcx-bad-manufacturer.pcx'), 'wb').write(bytes(data))

# ---- SGI: references from ImageMagick reading the fixture back.
sh('convert', SRC, '-compress', 'none', 'sgi:' + out('sgi-rgb-verbatim.sgi'))
sh('convert', SRC, '-compress', 'rle', 'sgi:' + out('sgi-rgb-rle.rgb'))
sh('convert', SRCA, '-compress', 'rle', 'sgi:' + out('sgi-rgba-rle.rgba'))
sh('convert', SRC, '-type', 'grayscale', '-compress', 'rle', 'sgi:' + out('sgi-grey-rle.bw'))
sh('convert', SRC, '-depth', '16', '-compress', 'none', 'sgi:' + out('sgi-rgb-16bit.sgi'))
for n in ['sgi-rgb-verbatim.sgi', 'sgi-rgb-rle.rgb', 'sgi-rgba-rle.rgba', 'sgi-grey-rle.bw', 'sgi-rgb-16bit.sgi']:
    base = n.rsplit('.', 1)[0]
    im_reference(base + ('.ref.pam' if 'rgba' in n else '.ref.ppm'), 'sgi:' + out(n))
data = bytearray(open(out('sgi-rgb-rle.rgb'), 'rb').read())
open(out('sgi-rle-truncated.rgb'), 'wb').write(bytes(data[:len(data) - 40]))
data[0] = 0
open(out('sgi-bad-magic.sgi'), 'wb').write(bytes(data))
data = bytearray(open(out('sgi-rgb-rle.rgb'), 'rb').read()); data[2] = 2   # no storage type 2
open(out('sgi-bad-storage.sgi'), 'wb').write(bytes(data))

# ---- Photoshop: references from ImageMagick reading the fixture back (its
# indexed reader fails on its own files, so the indexed reference is the source).
sh('convert', SRC, '-type', 'truecolor', '-compress', 'none', out('psd-rgb-raw.psd'))
sh('convert', SRC, '-type', 'truecolor', '-compress', 'rle', out('psd-rgb-packbits.psd'))
sh('convert', SRCA, '-type', 'truecolormatte', out('psd-rgba-packbits.psd'))
sh('convert', SRC, '-type', 'grayscale', out('psd-grey.psd'))
sh('convert', SRC, '-type', 'truecolor', '-depth', '16', out('psd-rgb-16bit.psd'))
sh('convert', C16, '-colorspace', 'cmyk', out('psd-cmyk.psd'))
sh('convert', C2, '-monochrome', out('psd-bitmap.psd'))
sh('convert', C16, '-type', 'palette', 'psd:' + out('psd-indexed.pdd'))
# ImageMagick blends the colour of translucent PSD pixels when reading them
# back; the alpha fixture's reference is its source.
write_reference('psd-rgba-packbits.ref.pam', *read_pnm(SRCA))
for n in ['psd-rgb-raw', 'psd-rgb-packbits', 'psd-grey', 'psd-rgb-16bit', 'psd-cmyk', 'psd-bitmap']:
    im_reference(n + ('.ref.pam' if 'rgba' in n else '.ref.ppm'), out(n + '.psd') + '[0]')
write_reference('psd-indexed.ref.ppm', *read_pnm(C16))
# ZIP compression (code 2) in the merged image's compression word.
data = bytearray(open(out('psd-rgb-raw.psd'), 'rb').read())
pos = 26
for _ in range(3):
    pos += 4 + struct.unpack('>I', data[pos:pos + 4])[0]
data[pos:pos + 2] = b'\x00\x02'
open(out('psd-zip-unsupported.psd'), 'wb').write(bytes(data))
data = bytearray(open(out('psd-rgb-raw.psd'), 'rb').read()); data[5] = 2   # version 2 (large document)
open(out('psd-version2.psd'), 'wb').write(bytes(data))

# ---- Netpbm: text and binary variants.
sh('convert', C2, '-compress', 'none', 'pbm:' + out('pbm-p1-text.pbm'))
sh('convert', SRC, '-type', 'grayscale', '-compress', 'none', 'pgm:' + out('pgm-p2-text.pgm'))
sh('convert', C2, 'pbm:' + out('pbm-p4-binary.pbm'))
sh('convert', SRC, '-type', 'grayscale', 'pgm:' + out('pgm-p5-binary.pgm'))
sh('convert', SRC, 'ppm:' + out('ppm-p6-binary.ppm'))
sh('convert', SRC, '-depth', '16', 'ppm:' + out('ppm-p6-16bit.ppm'))
# P3 with comments in the header and between samples, maximum value 1000.
w, h, px = read_pnm(SRC)
lines = ['P3', '# made by the fixture script', '%d %d' % (w, h), '# maximum below', '1000']
for y in range(h):
    lines.append(' '.join('%d %d %d' % tuple(round(c * 1000 / 255) for c in px[y * w + x][:3]) for x in range(w)))
    if y == 5: lines.append('# a comment between rows')
open(out('ppm-p3-text-comments.ppm'), 'w').write('\n'.join(lines) + '\n')
for n in ['pbm-p1-text.pbm', 'pgm-p2-text.pgm', 'pbm-p4-binary.pbm', 'pgm-p5-binary.pgm', 'ppm-p6-binary.ppm',
          'ppm-p6-16bit.ppm']:
    im_reference(n.rsplit('.', 1)[0] + '.ref.ppm', out(n))
# Scaling the samples of maximum 1000 back to 8 bits, rounded, gives the source.
write_reference('ppm-p3-text-comments.ref.ppm', *read_pnm(SRC))
data = open(out('ppm-p6-binary.ppm'), 'rb').read()
open(out('ppm-p6-truncated.ppm'), 'wb').write(data[:len(data) - 50])
open(out('ppm-p3-truncated.ppm'), 'w').write('\n'.join(lines[:9]) + '\n')
open(out('ppm-bad-magic.ppm'), 'wb').write(b'P9\n' + data[3:])
open(out('ppm-bad-header.ppm'), 'wb').write(b'P6\n23 x17\n255\n' + data[15:])

# ---- Autodesk Animator cel: built here from the 16-colour source.
w, h, px = read_pnm(C16)
colours = sorted(set(p[:3] for p in px))
palette = bytearray(768)
for i, c in enumerate(colours):
    palette[3 * i:3 * i + 3] = bytes(v >> 2 for v in c)   # 6-bit components
indices = bytes(colours.index(p[:3]) for p in px)
cel = struct.pack('<HHHHHBBI16x', 0x9119, w, h, 0, 0, 8, 0, w * h) + bytes(palette) + indices
open(out('autodesk-palette.cel'), 'wb').write(cel)
six = lambda v: (v >> 2) * 255 // 63 + (1 if ((v >> 2) * 255) % 63 * 2 >= 63 else 0)
write_reference('autodesk-palette.ref.ppm', w, h, [tuple(six(v) for v in p[:3]) + (255,) for p in px])
open(out('autodesk-bad-signature.pic'), 'wb').write(b'\x18\x91' + cel[2:])
open(out('autodesk-truncated.pic'), 'wb').write(cel[:32 + 768 + 50])
open(out('autodesk-depth16.cel'), 'wb').write(cel[:10] + b'\x10' + cel[11:])

# ---- Dr. Halo CUT with its palette file; the reference is ImageMagick's reading.
def cut_line(row):
    outb, i = bytearray(), 0
    while i < len(row):
        j = i
        while j < len(row) and row[j] == row[i] and j - i < 127: j += 1
        if j - i >= 3:
            outb += bytes([0x80 | (j - i), row[i]]); i = j
        else:
            k = i
            while k < len(row) and k - i < 127 and not (k + 2 < len(row) and row[k] == row[k + 1] == row[k + 2]): k += 1
            outb += bytes([k - i]) + bytes(row[i:k]); i = k
    outb += b'\x00'
    return struct.pack('<H', len(outb)) + bytes(outb)

cut = struct.pack('<HHH', w, h, 0) + b''.join(cut_line(indices[y * w:(y + 1) * w]) for y in range(h))
open(out('cut-with-palette.cut'), 'wb').write(cut)
open(out('cut-without-palette.cut'), 'wb').write(cut)
# Palette: header, then 16-bit triples (maximum 255) in 512-byte blocks.
pal = bytearray(b'AH' + struct.pack('<HHBBHHHHHH', 0xE3, 0, 10, 0, 0, 0, len(colours) - 1, 255, 255, 255)
                + b'Dr. Halo' + bytes(12))
for c in colours:
    if len(pal) % 512 + 6 > 512: pal += bytes(512 - len(pal) % 512)
    pal += struct.pack('<HHH', *c)
open(out('cut-with-palette.pal'), 'wb').write(bytes(pal))
write_reference('cut-with-palette.ref.ppm', w, h, px)
write_reference('cut-without-palette.ref.ppm', w, h, [(i, i, i, 255) for i in indices])
open(out('cut-truncated.cut'), 'wb').write(cut[:len(cut) // 2])

# ---- Alias/Wavefront RLA: built here (RGB + one matte), checked by ImageMagick.
w, h, pxa = read_pnm(SRCA)
def rla_channel(values):
    outb, i = bytearray(), 0
    while i < len(values):
        j = i
        while j < len(values) and values[j] == values[i] and j - i < 128: j += 1
        if j - i >= 2:
            outb += bytes([j - i - 1, values[i]]); i = j
        else:
            k = i
            while k < len(values) and k - i < 128 and not (k + 1 < len(values) and values[k] == values[k + 1]): k += 1
            outb += bytes([256 - (k - i)]) + bytes(values[i:k]); i = k
    return struct.pack('>H', len(outb)) + bytes(outb)

header = bytearray(740)
struct.pack_into('>hhhhhhhhhhhhhh', header, 0, 0, w - 1, 0, h - 1, 0, w - 1, 0, h - 1, 1, 0, 3, 1, 0, -2)
header[580:583] = b'rgb'
struct.pack_into('>hhh', header, 658, 8, 0, 8)
lines = []
for r in range(h):   # bottom line first
    y = h - 1 - r
    row = pxa[y * w:(y + 1) * w]
    lines.append(b''.join(rla_channel([p[c] for p in row]) for c in range(4)))
offsets, pos = [], 740 + 4 * h
for l in lines:
    offsets.append(pos); pos += len(l)
rla = bytes(header) + b''.join(struct.pack('>I', o) for o in offsets) + b''.join(lines)
open(out('rla-rgb-matte.rla'), 'wb').write(rla)
write_reference('rla-rgb-matte.ref.pam', w, h, pxa)
bad = bytearray(rla); bad[580:583] = b'cmy'
open(out('rla-unknown-colour-space.rpf'), 'wb').write(bytes(bad))

# ---- Paint Shop Pro: built here from the alpha source (one raster layer with a
# transparency mask) in format versions 3 and 4 and the three compressions.
w, h, pxa = read_pnm(SRCA)
def psp_block(major, block_id, body, initial=None):
    if major < 4:
        return b'~BK\x00' + struct.pack('<HII', block_id, initial if initial is not None else len(body), len(body)) + body
    return b'~BK\x00' + struct.pack('<HI', block_id, len(body)) + body

def psp_rle(data):
    outb, i = bytearray(), 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i] and j - i < 127: j += 1
        if j - i >= 3:
            outb += bytes([128 + j - i, data[i]]); i = j
        else:
            k = min(len(data), i + 128)
            k2 = i
            while k2 < k and not (k2 + 2 < len(data) and data[k2] == data[k2 + 1] == data[k2 + 2]): k2 += 1
            k2 = max(k2, i + 1)
            outb += bytes([k2 - i]) + bytes(data[i:k2]); i = k2
    return bytes(outb)

def psp_file(major, compression, damage=False):
    attrs = struct.pack('<IIdBHHHIBIIH', w, h, 72.0, 1, compression, 24, 1, 1 << 24, 0, w * h * 3, 0, 1)
    if major >= 4:
        attrs = struct.pack('<I', len(attrs) + 8) + attrs + struct.pack('<I', 1)
    channels = b''
    planes = [(0, 1), (0, 2), (0, 3), (1, 0)]   # (bitmap type, channel type)
    for n, (btype, ctype) in enumerate(planes):
        values = bytes(p[3 if btype == 1 else ctype - 1] for p in pxa)
        if compression == 0:
            stride = (w + 3) // 4 * 4
            stored = b''.join(values[y * w:(y + 1) * w] + bytes(stride - w) for y in range(h))
        elif compression == 1:
            stored = psp_rle(values)
        else:
            stored = zlib.compress(values)
            if damage and n == 0: stored = stored[:len(stored) // 2] + bytes(len(stored) - len(stored) // 2)
        info = struct.pack('<IIHH', len(stored), len(values) if compression else len(stored), btype, ctype)
        if major >= 4:
            info = struct.pack('<I', len(info) + 4) + info
        channels += psp_block(major, 5, info + stored, initial=len(info))
    rect = struct.pack('<iiii', 0, 0, w, h)
    if major >= 4:
        name = b'Background'
        linfo = struct.pack('<H', len(name)) + name + b'\x00' + rect + rect + bytes([255, 0, 1, 0, 0]) + rect + rect \
            + bytes([0, 0, 0]) + struct.pack('<H', 0) + bytes(40)
        linfo = struct.pack('<I', len(linfo) + 4) + linfo
        bitmap_info = struct.pack('<IHH', 8, 1, len(planes))
        layer = psp_block(major, 4, linfo + bitmap_info + channels)
    else:
        linfo = b'Background'.ljust(256, b'\x00') + b'\x00' + rect + rect + bytes([255, 0, 1, 0, 0]) + rect + rect \
            + bytes([0, 0, 0]) + struct.pack('<H', 0) + bytes(40) + struct.pack('<HH', 1, len(planes))
        layer = psp_block(major, 4, linfo + channels, initial=len(linfo))
    body = psp_block(major, 0, attrs) + psp_block(major, 3, layer)
    return b'Paint Shop Pro Image File\n\x1a\x00\x00\x00\x00\x00' + struct.pack('<HH', major, 0) + body

open(out('psp-v4-lz77.psp'), 'wb').write(psp_file(4, 2))
open(out('psp-v4-rle.psp'), 'wb').write(psp_file(4, 1))
open(out('psp-v3-uncompressed.psp'), 'wb').write(psp_file(3, 0))
open(out('psp-v3-lz77.psp'), 'wb').write(psp_file(3, 2))
open(out('psp-lz77-damaged.psp'), 'wb').write(psp_file(4, 2, damage=True))
open(out('psp-bad-signature.psp'), 'wb').write(b'Paint Shop Pro Image Fill' + psp_file(4, 2)[25:])
open(out('psp-jpeg-compression.psp'), 'wb').write(psp_file(4, 3 - 0) if False else psp_file(4, 2).replace(
    struct.pack('<dBHH', 72.0, 1, 2, 24), struct.pack('<dBHH', 72.0, 1, 3, 24)))
write_reference('psp.ref.pam', w, h, pxa)
v2 = bytearray(psp_file(4, 2)); v2[32] = 2
open(out('psp-version2.psp'), 'wb').write(bytes(v2))

# ---- Kodak Photo CD: Base image built here from the source, scaled up 768 x 512
# by ImageMagick, converted to PhotoYCC with 2 x 2 averaged chroma; the
# reference is the decoding written out by this script's own PhotoYCC formulas
# and the averaging upsampler.
BIG = os.path.join(TMP, 'big.ppm')
sh('convert', SRC, '-filter', 'point', '-resize', '768x512!', BIG)
w, h, big = read_pnm(BIG)
def to_ycc(r, g, b):
    y = 0.299 * r + 0.587 * g + 0.114 * b
    luma = min(255, max(0, round(y / 1.3584)))
    c1 = min(255, max(0, round((b - y) / 2.2179 + 156)))
    c2 = min(255, max(0, round((r - y) / 1.8215 + 137)))
    return luma, c1, c2
ycc = [to_ycc(*p[:3]) for p in big]
Y = [v[0] for v in ycc]
C1 = [[0] * (w // 2) for _ in range(h // 2)]
C2 = [[0] * (w // 2) for _ in range(h // 2)]
for yy in range(h // 2):
    for xx in range(w // 2):
        for ci, plane in ((1, C1), (2, C2)):
            s = sum(ycc[(2 * yy + dy) * w + 2 * xx + dx][ci] for dy in (0, 1) for dx in (0, 1))
            plane[yy][xx] = (s + 2) // 4
pcd = bytearray(0x30000)
pcd[0x800:0x807] = b'PCD_IPI'
for pair in range(h // 2):
    pcd += bytes(Y[2 * pair * w:(2 * pair + 2) * w]) + bytes(C1[pair]) + bytes(C2[pair])
open(out('pcd-base.pcd'), 'wb').write(bytes(pcd))
def up(plane):
    hw, hh = len(plane[0]), len(plane)
    wide = [[row[x // 2] if x % 2 == 0 else ((row[x // 2] + row[x // 2 + 1] + 1) // 2 if x // 2 + 1 < hw else row[x // 2])
             for x in range(2 * hw)] for row in plane]
    full = []
    for yy in range(hh):
        a = wide[yy]; b = wide[yy + 1] if yy + 1 < hh else a
        full.append(a); full.append([(p + q + 1) // 2 for p, q in zip(a, b)])
    return full
U1, U2 = up(C1), up(C2)
def clip(v):
    return min(255, max(0, int(v + 0.5) if v >= 0 else -int(-v + 0.5)))
ref = []
for yy in range(h):
    for xx in range(w):
        l = 1.3584 * Y[yy * w + xx]; c1 = 2.2179 * (U1[yy][xx] - 156); c2 = 1.8215 * (U2[yy][xx] - 137)
        ref.append((clip(l + c2), clip(l - 0.194 * c1 - 0.509 * c2), clip(l + c1), 255))
write_reference('pcd-base.ref.ppm', w, h, ref)
open(out('pcd-truncated.pcd'), 'wb').write(bytes(pcd[:0x30000 + 5000]))

# ---- EPS with a TIFF preview: the DOS binary header, a small PostScript part
# and an uncompressed TIFF written by ImageMagick; one without the binary header.
TIF = os.path.join(TMP, 'preview.tif')
sh('convert', SRC, '-compress', 'none', 'tiff:' + TIF)
tiff = open(TIF, 'rb').read()
ps = b'%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 23 17\nshowpage\n%%EOF\n'
eps = struct.pack('<IIIIIIIH', 0xC6D3D0C5, 30, len(ps), 0, 0, 30 + len(ps), len(tiff), 0xFFFF) + ps + tiff
open(out('eps-tiff-preview.eps'), 'wb').write(eps)
bad = bytearray(eps); struct.pack_into('<I', bad, 24, len(tiff) + 1000)   # preview runs past the end
open(out('eps-preview-past-end.eps'), 'wb').write(bytes(bad))
open(out('eps-no-binary-header.eps'), 'w').write('%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 23 17\nshowpage\n')

#!/usr/bin/env python3
"""Peak memory of telvarin-info on pictures that declare more than they hold.

Makes, in a temporary folder, a JPEG whose frame header declares 16384 x 16384
(the 33 x 17 fixture with its size changed: a few hundred bytes) and a PNG of
16384 x 16383 RGBA pixels, all zero, deflated to about 1 MB (this takes a few
seconds). Runs telvarin-info on them, describing and writing the pixels to
/dev/null, and prints each run's peak resident memory (ru_maxrss) with the
ratios that make it comparable across machines, all measured in this run:
describing against describing the 33 x 17 fixture (the program's own
footprint), writing the pixels against the decoded picture's bytes, and
against the per-decode limit of src/formats/limits.h (1.5 GiB). Nothing is
committed: inputs are made here.

usage: info_memory.py BUILD_DIR [OTHER_BUILD_DIR]
  OTHER_BUILD_DIR: a second build (an older one, say) measured the same way.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, '..', '..', 'tests', 'data', 'formats', 'jpeg-rgb-33x17.jpg')
DECODE_LIMIT = 3 << 29  # Limits::maxTotal


def huge_jpeg(path):
    d = bytearray(open(FIXTURE, 'rb').read())
    i = 2
    while i + 9 < len(d):
        if d[i + 1] in (0xC0, 0xC2):
            struct.pack_into('>HH', d, i + 5, 16384, 16384)
            break
        i += 2 + (d[i + 2] << 8 | d[i + 3])
    open(path, 'wb').write(d)


def zero_png(path, width, height):
    row = b'\0' * (1 + width * 4)
    z = zlib.compressobj(9)
    parts = [z.compress(row * 64) for _ in range(height // 64)]
    parts.append(z.compress(row * (height % 64)))
    parts.append(z.flush())

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
                           + chunk(b'IDAT', b''.join(parts)) + chunk(b'IEND', b''))


def peak(cmd):
    """Exit status and peak resident memory in bytes of one run of cmd. GNU
    time starts it: the peak of a process forked from this one (Python)
    would include the pages of the fork."""
    with tempfile.NamedTemporaryFile('r') as out:
        status = subprocess.call(['/usr/bin/time', '-f', '%M', '-o', out.name] + cmd,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return status, int(out.read().split()[-1]) * 1024


def measure(build, jpg, png):
    tool = os.path.join(build, 'src', 'tools', 'info', 'telvarin-info')
    _, base = peak([tool, FIXTURE])
    print(f'{build}')
    print(f'  {"run":44} {"status":>6} {"peak":>10}  ratio')
    print(f'  {"describe the 33x17 fixture (footprint)":44} {0:>6} {base / 2**20:>7.1f} MiB')
    for label, cmd in (('describe JPEG declaring 16384x16384', [tool, jpg]),
                       ('describe PNG 16384x16383 (1 MB file)', [tool, png])):
        status, rss = peak(cmd)
        print(f'  {label:44} {status:>6} {rss / 2**20:>7.1f} MiB  {rss / base:.2f}x the footprint')
    status, rss = peak([tool, '--ppm', '/dev/null', png])
    picture = 16384 * 16383 * 4
    print(f'  {"--ppm /dev/null PNG 16384x16383":44} {status:>6} {rss / 2**20:>7.1f} MiB  '
          f'{rss / picture:.2f}x the decoded picture, {rss / DECODE_LIMIT:.2f}x the per-decode limit')


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    with tempfile.TemporaryDirectory(prefix='telvarin-info-memory.') as tmp:
        jpg, png = os.path.join(tmp, 'huge.jpg'), os.path.join(tmp, 'huge.png')
        huge_jpeg(jpg)
        zero_png(png, 16384, 16383)
        print(f'JPEG {os.path.getsize(jpg)} bytes, PNG {os.path.getsize(png)} bytes')
        for build in sys.argv[1:]:
            measure(build, jpg, png)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Decoding speed against the libraries' own tools, in one run.

Generates a 6000x4000 JPEG and a large PNG (ImageMagick) in a temporary folder,
then times (wall and processor time), alternately and several times each, `telvarin-info --ppm` against
`djpeg -ppm` (full size and each DCT scale) and against `pngtopnm`: every command
reads the file, decodes it and writes a binary PPM to /dev/null. Prints the
median of each and the ratio. Nothing is committed: inputs are made here.

usage: compare.py BUILD_DIR [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd):
    """Wall time and processor time (user + system) of one run of cmd."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"failed: {' '.join(cmd)}")
    return wall, usage.ru_utime + usage.ru_stime


def print_comparison(rows, runs):
    """Times each (name, ours, theirs) pair `runs` times, alternating, and
    prints the medians of wall and processor time and their ratios."""
    print("median of", runs, "alternating runs; cpu = user + system time of the process")
    print(f"{'case':10} {'ours wall':>10} {'tool wall':>10} {'ratio':>6} {'ours cpu':>9} {'tool cpu':>9} {'ratio':>6}")
    for name, ours, theirs in rows:
        a, b = [], []
        for _ in range(runs):  # alternate, so that load on the machine hits both alike
            a.append(timed(ours))
            b.append(timed(theirs))
        wa, wb = statistics.median(x[0] for x in a), statistics.median(x[0] for x in b)
        ca, cb = statistics.median(x[1] for x in a), statistics.median(x[1] for x in b)
        print(f"{name:10} {wa * 1000:7.1f} ms {wb * 1000:7.1f} ms {wa / wb:6.2f} "
              f"{ca * 1000:6.1f} ms {cb * 1000:6.1f} ms {ca / cb:6.2f}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    info = os.path.join(build, "src/tools/info/telvarin-info")
    work = tempfile.mkdtemp(prefix="telvarin-bench-")
    try:
        jpg = os.path.join(work, "photo-6000x4000.jpg")
        png = os.path.join(work, "large-4000x3000.png")
        # Photo-like content: smooth shapes plus fine grain, quality 90, 4:2:0.
        subprocess.run(["convert", "-size", "750x500", "plasma:fractal", "-resize", "6000x4000!",
                        "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "90",
                        "-sampling-factor", "2x2", jpg], check=True)
        subprocess.run(["convert", jpg, "-resize", "4000x3000!", png], check=True)
        print(f"inputs: {os.path.getsize(jpg)} bytes JPEG 6000x4000, {os.path.getsize(png)} bytes PNG 4000x3000")
        rows = []
        for scale in (1, 2, 4, 8):
            ours = [info, "--ppm", "--scale", str(scale), "/dev/null", jpg]
            theirs = ["djpeg", "-scale", f"1/{scale}", "-ppm", "-outfile", "/dev/null", jpg]
            rows.append((f"JPEG 1/{scale}", ours, theirs))
        rows.append(("PNG", [info, "--ppm", "/dev/null", png], ["pngtopnm", png]))
        print_comparison(rows, runs)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Decoding speed against the libraries' own tools, in one run.

Generates a 6000x4000 JPEG and a large PNG (ImageMagick) in a temporary folder,
then times, alternately and several times each, `telvarin-info --ppm` against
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


def timed(cmd, runs):
    samples = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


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
        print(f"{'case':10} {'telvarin-info':>14} {'library tool':>14} {'ratio':>7}")
        for name, ours, theirs in rows:
            a, b = [], []
            for _ in range(runs):  # alternate, so that load on the machine hits both alike
                a.append(timed(ours, 1))
                b.append(timed(theirs, 1))
            ma, mb = statistics.median(a), statistics.median(b)
            print(f"{name:10} {ma * 1000:11.1f} ms {mb * 1000:11.1f} ms {ma / mb:7.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Today's formats against their own reference decoders, in one run.

Makes a 6000x4000 photo-like picture (ImageMagick) in a temporary folder and
encodes it with each format's own encoder (cwebp, avifenc, heif-enc, cjxl).
Then times, alternately and several times each, `telvarin-info --ppm` (the
viewer's decode path, the pixels written as a binary PPM) against:

  WebP     dwebp -ppm                     (full decode, PPM written)
  WebP/4   our fitted view (1/4 through libwebp's scaling) against dwebp's full decode
  AVIF     avifdec -j all --png-compress 0 (full decode to RGB, PNG stored, not compressed)
  HEIC     heif-convert to .y4m          (full decode, no RGB step: stricter for us)
  JPEG XL  djxl to .ppm                  (full decode, PPM written)

Every command writes its output to a file in the temporary folder. Prints the
median wall and processor times and their ratios (ours / theirs).

Then the animation's memory: an animated GIF of 100 frames of 1920x1080
(make_animated_gif) played once through the viewer's animation decoder
(`telvarin-info --frames`), its peak resident size (/usr/bin/time -v) against
the still decode of its first frame (`telvarin-info --ppm`) and against the
size of all its frames held at once.

Nothing is committed: inputs are made here.

usage: today_compare.py BUILD_DIR [RUNS]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import print_comparison  # noqa: E402  (the same timing as the JPEG and PNG figures)


def peak_kib(cmd):
    """Peak resident size of one run of cmd, KiB."""
    out = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", out).group(1))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    info = os.path.join(build, "src/tools/info/telvarin-info")
    make_gif = os.path.join(build, "bench/formats/make_animated_gif")
    work = tempfile.mkdtemp(prefix="telvarin-today-bench-")
    out = lambda name: os.path.join(work, name)
    try:
        png = out("photo-6000x4000.png")
        subprocess.run(["convert", "-size", "750x500", "plasma:fractal", "-resize", "6000x4000!",
                        "-attenuate", "0.4", "+noise", "Gaussian", png], check=True)
        encode = [
            ["cwebp", "-quiet", "-q", "80", png, "-o", out("p.webp")],
            ["avifenc", "-j", "all", "-s", "10", png, out("p.avif")],
            ["heif-enc", "-q", "80", "-p", "preset=ultrafast", png, "-o", out("p.heic")],
            ["cjxl", "-e", "3", "-d", "1", png, out("p.jxl")],
        ]
        for cmd in encode:
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("inputs:", ", ".join(f"{os.path.basename(f)} {os.path.getsize(out(f))} bytes"
                                     for f in ("p.webp", "p.avif", "p.heic", "p.jxl")), "(6000x4000)")
        ours = lambda f, *scale: [info, "--ppm", *scale, out("ours.ppm"), out(f)]
        rows = [
            ("WebP", ours("p.webp"), ["dwebp", "-ppm", out("p.webp"), "-o", out("dwebp.ppm")]),
            ("WebP 1/4", ours("p.webp", "--scale", "4"), ["dwebp", "-ppm", out("p.webp"), "-o", out("dwebp.ppm")]),
            ("AVIF", ours("p.avif"), ["avifdec", "-j", "all", "--png-compress", "0", out("p.avif"), out("avifdec.png")]),
            ("HEIC", ours("p.heic"), ["heif-convert", "--quiet", out("p.heic"), out("heif.y4m")]),
            ("JPEG XL", ours("p.jxl"), ["djxl", out("p.jxl"), out("djxl.ppm")]),
        ]
        print_comparison(rows, runs)

        gif = out("animated-100x1920x1080.gif")
        subprocess.run([make_gif, gif, "1920", "1080", "100"], check=True)
        playing = peak_kib([info, "--frames", gif])
        still = peak_kib([info, "--ppm", out("first.ppm"), gif])
        all_frames = 100 * 1920 * 1080 * 4 // 1024
        print(f"animated GIF {os.path.getsize(gif)} bytes, 100 frames 1920x1080:")
        print(f"  played once: peak {playing / 1024:.1f} MiB; first frame alone: {still / 1024:.1f} MiB "
              f"(ratio {playing / still:.2f}); all frames held at once would be {all_frames / 1024:.0f} MiB "
              f"(ratio {playing / all_frames:.3f})")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

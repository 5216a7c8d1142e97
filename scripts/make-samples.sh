#!/usr/bin/env bash
# Regenerates the bundled samples/ tree: pictures of our own making (ImageMagick),
# a few folders and a numbered series, small enough to keep in the repository.
# The committed files are what this script wrote; run it only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/samples"
rm -rf "$out"
mkdir -p "$out/paisajes" "$out/serie" "$out/texturas/fractales"
q=(-strip -quality 82 -sampling-factor 2x2)
font=(-font DejaVu-Sans)

# Landscapes drawn from gradients and shapes.
convert -size 640x400 gradient:'#ffb347-#6a0dad' \
  -fill '#ffe066' -draw 'circle 470,250 470,200' \
  -fill '#2b1b3d' -draw 'polygon 0,400 0,300 120,240 260,320 380,260 520,330 640,280 640,400' \
  "${q[@]}" "$out/paisajes/atardecer.jpg"
convert -size 640x400 gradient:'#87ceeb-#e0f6ff' \
  -fill '#6b7b8c' -draw 'polygon 0,400 180,120 300,260 420,90 640,400' \
  -fill white -draw 'polygon 165,145 180,120 196,148' -draw 'polygon 400,122 420,90 441,128' \
  -fill '#3f7d3a' -draw 'rectangle 0,360 640,400' \
  "${q[@]}" "$out/paisajes/montañas.jpg"
convert -size 640x400 gradient:'#a8e063-#56ab2f' \
  -fill '#1e90ff' -draw 'ellipse 320,300 260,60 0,360' \
  -fill '#ffffff' -draw 'ellipse 160,70 60,18 0,360' -draw 'ellipse 470,50 80,20 0,360' \
  "${q[@]}" "$out/paisajes/lago.jpg"

# A numbered series: listed by number (1, 2, ... 12), not as text (1, 10, 11, 12, 2...).
for i in $(seq 1 12); do
  hue=$(( (i * 30) % 360 ))
  convert -size 320x240 "xc:hsl($hue,60%,45%)" "${font[@]}" -pointsize 96 -fill white \
    -gravity center -annotate +0+0 "$i" "${q[@]}" "$out/serie/foto_$i.jpg"
done

# Textures: seeded noise, so that every run writes the same pictures.
convert -seed 7 -size 400x300 plasma:'#204080-#f0c040' "${q[@]}" "$out/texturas/plasma.jpg"
convert -seed 11 -size 400x300 plasma:fractal -blur 0x1 "${q[@]}" "$out/texturas/fractales/nubes.jpg"
convert -seed 13 -size 400x300 plasma:fractal -paint 3 "${q[@]}" "$out/texturas/fractales/óleo.jpg"

# A picture at the top, so that the folder itself shows one.
convert -size 640x400 radial-gradient:'#fdfbfb-#4a6fa5' "${font[@]}" -pointsize 44 -fill '#1d2b44' \
  -gravity center -annotate +0-20 'Telvarin' -pointsize 20 -annotate +0+30 'Graphic Viewer' \
  "${q[@]}" "$out/portada.jpg"

du -sh "$out"

#!/usr/bin/env bash
# Writes seed pictures for the reader's fuzz target into fuzz/corpus/pcx: files made by
# Pillow and by ImageMagick from small noisy pictures, and by our pcxtool from PNG files,
# in odd and even widths (the writers pad odd lines to an even length), 8-bit with a
# palette and three-plane, raw where a writer can store raw data.
#
#   fuzz/make-seeds.sh PCXTOOL     (PCXTOOL: a built pcxtool, e.g. build/g-release/bin/pcxtool)
#
# The seeds are committed; run this again only to renew them. Existing files of the same
# names are replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
pcxtool=${1:?usage: fuzz/make-seeds.sh PCXTOOL}
# Debian's interpreter has Pillow; /usr/bin/convert is ImageMagick itself.
python=/usr/bin/python3
convert=/usr/bin/convert
out=fuzz/corpus/pcx
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Source pictures: width x height, pixels from a fixed seed so that reruns give the same
# files; a few flat areas make runs, the rest is noise that makes literals.
sizes="1x1 3x2 7x5 13x3 33x2 63x2 64x1 65x2 127x1"
"$python" - "$work" "$out" $sizes <<'EOF'
import random, sys
from PIL import Image
work, out = sys.argv[1], sys.argv[2]
for size in sys.argv[3:]:
    w, h = (int(v) for v in size.split("x"))
    rnd = random.Random(w * 1000 + h)
    im = Image.new("RGB", (w, h))
    for y in range(h):
        for x in range(w):
            if x < w // 3:
                im.putpixel((x, y), (200, 10, 250))
            else:
                im.putpixel((x, y), tuple(rnd.randrange(256) for _ in range(3)))
    im.save(f"{work}/src-{size}.png")
    # Pillow's own PCX files: three planes, 8-bit with a palette, and grey.
    im.save(f"{out}/pillow-rgb-{size}.pcx")
    im.convert("P", palette=Image.ADAPTIVE, colors=64).save(f"{out}/pillow-8bit-{size}.pcx")
    im.convert("L").save(f"{out}/pillow-grey-{size}.pcx")
EOF

for size in $sizes; do
  src="$work/src-$size.png"
  "$convert" "$src" -type TrueColor "PCX:$out/magick-rgb-$size.pcx"
  "$convert" "$src" -type Palette "PCX:$out/magick-8bit-$size.pcx"
  "$convert" "$src" -type TrueColor -compress None "PCX:$out/magick-rgb-raw-$size.pcx"
  "$pcxtool" from-png "$src" "$out/pcxtool-rgb-$size.pcx"
done
ls "$out" | wc -l

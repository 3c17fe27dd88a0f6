#!/usr/bin/env bash
# Renders the program's icon from its SVG source with rsvg-convert (librsvg2-bin):
# - resources/icons/hicolor/quillora-N.png, 16 to 256 px with a transparent background, for
#   the desktop's icon theme;
# - resources/icons/quillora-16.png and quillora.ico, the window's own icon 1: one image of
#   16 x 16 in 24-bit colour without transparent pixels, the 16 px rendering laid on white;
# - resources/icons/quillora-sizes.ico, the Windows programs' icon 2 for the shortcut, the
#   installer and the taskbar: the transparent renderings at 16, 24, 32, 48 and 256 px (the
#   256 px one stored as PNG, as Windows expects), with icotool (icoutils).
# The results are checked in; run this after changing resources/icons/quillora.svg.
# Needs rsvg-convert, ImageMagick's convert, icotool and python3.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
mkdir -p hicolor
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png quillora.svg -o "hicolor/quillora-$size.png"
done
convert hicolor/quillora-16.png -background white -alpha remove -alpha off -strip PNG24:quillora-16.png
convert quillora-16.png -depth 8 rgb:quillora-16.rgb
trap 'rm -f quillora-16.rgb' EXIT

python3 - quillora-16.rgb >quillora.ico <<'PY'
import struct, sys

size = 16
rgb = open(sys.argv[1], "rb").read()
rows = [rgb[y * size * 3:(y + 1) * size * 3] for y in range(size)]
# Bottom-up rows of blue, green, red; then the AND mask, all zero: every pixel opaque.
colour = b"".join(
    bytes(c for x in range(size) for c in (row[3 * x + 2], row[3 * x + 1], row[3 * x]))
    for row in reversed(rows))
mask = b"\0" * 4 * size
header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(colour) + len(mask),
                     0, 0, 0, 0)
image = header + colour + mask
entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 6 + 16)
sys.stdout.buffer.write(struct.pack("<HHH", 0, 1, 1) + entry + image)
PY
icotool --create --output quillora-sizes.ico hicolor/quillora-16.png hicolor/quillora-24.png \
  hicolor/quillora-32.png hicolor/quillora-48.png --raw=hicolor/quillora-256.png
echo "icons written in $PWD"

#!/usr/bin/env bash
# Renders the program's icon from its SVG source with rsvg-convert (librsvg2-bin): the hicolor
# PNGs with a transparent background, and from the same PNGs the Windows quillora.ico. The
# results are checked in; run this after changing resources/icons/quillora.svg.
# Needs rsvg-convert, ImageMagick's convert (for raw pixels) and python3.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" --format png quillora.svg -o "quillora-$size.png"
done
convert quillora-16.png -depth 8 rgba:quillora-16.rgba
trap 'rm -f quillora-16.rgba' EXIT

# Icon 1 of the Windows program: 16 x 16 in 24-bit colour with a 1-bit transparency mask, as
# every Windows version reads it, then the larger sizes as PNG entries (Windows Vista on).
python3 - quillora-16.rgba quillora-32.png quillora-48.png quillora-256.png >quillora.ico <<'PY'
import struct, sys

def bitmap16(rgba):
    size = 16
    rows = [rgba[y * size * 4:(y + 1) * size * 4] for y in range(size)]
    colour = b"".join(
        bytes(c for x in range(size) for c in (row[4 * x + 2], row[4 * x + 1], row[4 * x]))
        for row in reversed(rows))
    stride = 4  # 16 mask bits, padded to 32
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x in range(size):
            if row[4 * x + 3] < 128:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0,
                         len(colour) + stride * size, 0, 0, 0, 0)
    return header + colour + mask

entries = [(16, 24, bitmap16(open(sys.argv[1], "rb").read()))]
for name in sys.argv[2:]:
    data = open(name, "rb").read()
    width, height = struct.unpack(">II", data[16:24])
    entries.append((width, 32, data))

out = struct.pack("<HHH", 0, 1, len(entries))
offset = 6 + 16 * len(entries)
for size, bits, data in entries:
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(data), offset)
    offset += len(data)
sys.stdout.buffer.write(out + b"".join(data for _, _, data in entries))
PY
echo "icons written in $PWD"

#!/usr/bin/env python3
"""Draws the program's icon (a black serifed X with a small arc above it, on white) and writes
quillora-16.png, quillora.ico (16x16, 24-bit, no transparency), quillora-128.png and quillora.svg.
Standard library only, so the files can be made again anywhere."""
import struct
import zlib

# The 16x16 image, drawn by hand: the arc, then the X with its serifs.
PIXELS16 = [
    "................",
    "......####......",
    ".....#....#.....",
    "....#......#....",
    "................",
    "..#####...####..",
    "...###.....#....",
    "....###...#.....",
    ".....###.#......",
    "......###.......",
    ".......###......",
    "......#.###.....",
    ".....#...###....",
    "....#.....###...",
    "..####...#####..",
    "................",
]

# The same design as geometry in 16-unit coordinates, for larger renderings.
POLYGONS = [
    [(3.4, 5.5), (6.2, 5.5), (12.6, 14.5), (9.8, 14.5)],  # thick falling stroke
    [(10.9, 5.5), (11.9, 5.5), (5.3, 14.5), (4.3, 14.5)],  # thin rising stroke
    [(2.0, 5.0), (7.2, 5.0), (7.2, 6.0), (2.0, 6.0)],  # serifs
    [(9.3, 5.0), (13.2, 5.0), (13.2, 6.0), (9.3, 6.0)],
    [(1.8, 14.0), (5.8, 14.0), (5.8, 15.0), (1.8, 15.0)],
    [(8.6, 14.0), (14.2, 14.0), (14.2, 15.0), (8.6, 15.0)],
]
ARC = ((4.5, 4.0), (8.0, 0.2), (11.5, 4.0))  # quadratic Bezier: start, control, end
ARC_WIDTH = 1.0


def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


ARC_POINTS = [
    tuple((1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * c for a, b, c in zip(*ARC))
    for t in (i / 200 for i in range(201))
]


def on_arc(x, y):
    limit = (ARC_WIDTH / 2) ** 2
    return any((x - px) ** 2 + (y - py) ** 2 <= limit for px, py in ARC_POINTS)


def render(size, samples=4):
    rows = []
    scale = 16 / size
    for j in range(size):
        row = []
        for i in range(size):
            black = 0
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) * scale
                    y = (j + (sj + 0.5) / samples) * scale
                    if y < 4.6 and on_arc(x, y) or any(inside(p, x, y) for p in POLYGONS):
                        black += 1
            level = 255 - round(255 * black / samples**2)
            row.append((level, level, level))
        rows.append(row)
    return rows


def png(rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(rows):
    size = len(rows)
    xor = b"".join(bytes(c for px in row for c in reversed(px)) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\0" * mask_stride * size  # every pixel opaque
    dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = dib + xor + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24,
                                                      len(image), 22) + image


def svg():
    shapes = "\n".join(
        '  <path d="M' + " L".join(f"{x:g} {y:g}" for x, y in p) + ' Z" fill="#000"/>' for p in POLYGONS)
    (ax, ay), (bx, by), (cx, cy) = ARC
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 16 16">\n'
            f'  <rect width="16" height="16" fill="#fff"/>\n'
            f'  <path d="M{ax:g} {ay:g} Q{bx:g} {by:g} {cx:g} {cy:g}" fill="none" stroke="#000" '
            f'stroke-width="{ARC_WIDTH:g}"/>\n{shapes}\n</svg>\n')


def main():
    small = [[(0, 0, 0) if ch == "#" else (255, 255, 255) for ch in line] for line in PIXELS16]
    with open("quillora-16.png", "wb") as f:
        f.write(png(small))
    with open("quillora.ico", "wb") as f:
        f.write(ico(small))
    with open("quillora-128.png", "wb") as f:
        f.write(png(render(128)))
    with open("quillora.svg", "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the programs' icons and writes them as .ico files (Python standard library only).

    tools/make-icons.py            writes batch_print/resources/gravelin.ico and
                                   updater/resources/kestrow.ico
    tools/make-icons.py --check    fails unless the committed files are what this script makes

Each icon holds 16, 20, 24, 32, 40, 48, 64 and 256 pixel images: 32-bit BMP images with their
mask below 256 pixels, a PNG image at 256 (as Windows Vista and later read them). The shapes are
few and bold, laid on a grid of sixteenths, so that they stay sharp at 16 and 32 pixels. The
output depends on nothing but this file (and zlib's level-9 deflate for the PNG image).
"""
import argparse
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
ROOT = Path(__file__).resolve().parent.parent


# Shapes in icon units: (0, 0) is the top left corner, (16, 16) the bottom right one.
def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2

    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)

    return inside


# Layers from the bottom up: (shape, (red, green, blue)).
def gravelin_layers():
    """A printer with a stack of sheets, on a blue tile."""
    white, paper_line, body, slot = (255, 255, 255), (30, 90, 168), (52, 58, 64), (20, 22, 26)
    return [
        (rounded_rect(0, 0, 16, 16, 3), (30, 90, 168)),
        (rect(4, 2, 12, 7), white),  # the sheets waiting at the back
        (rect(5, 2, 13, 3), (210, 220, 235)),
        (rounded_rect(2, 6, 14, 12, 1.5), body),  # the printer
        (rect(4, 9, 12, 10), slot),
        (rect(4, 10, 12, 15), white),  # the printed sheet
        (rect(5, 11.5, 11, 12.5), paper_line),
        (rect(5, 13, 9, 14), paper_line),
        (rect(11, 7.5, 12.5, 8.5), (120, 220, 120)),  # the ready light
    ]


def kestrow_layers():
    """An arrow coming down onto a tray, on a green tile."""
    white = (255, 255, 255)
    return [
        (rounded_rect(0, 0, 16, 16, 3), (28, 130, 74)),
        (rect(6.5, 2, 9.5, 8), white),
        (triangle((3, 7), (13, 7), (8, 12)), white),
        (rect(3, 12.5, 13, 14.5), white),
    ]


def samples_per_side(size):
    return 4 if size <= 64 else 2


def render(layers, size):
    """Rows of (red, green, blue, alpha), top row first; edges by area coverage."""
    n = samples_per_side(size)
    scale = 16.0 / size
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            red = green = blue = covered = 0
            for oy in offsets:
                y = (py + oy) * scale
                for ox in offsets:
                    x = (px + ox) * scale
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            red += colour[0]
                            green += colour[1]
                            blue += colour[2]
                            covered += 1
                            break
            count = n * n
            if covered:
                # Colour averaged over the covered samples; coverage becomes the alpha.
                row.append((round(red / covered), round(green / covered), round(blue / covered),
                            round(255 * covered / count)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def bmp_image(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png_image(rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_file(layers):
    images = [png_image(render(layers, s)) if s == 256 else bmp_image(render(layers, s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        side = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


ICONS = {
    "batch_print/resources/gravelin.ico": gravelin_layers,
    "updater/resources/kestrow.ico": kestrow_layers,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare the committed files instead of writing")
    args = parser.parse_args()
    stale = []
    for relative, layers in ICONS.items():
        made = ico_file(layers())
        path = ROOT / relative
        if args.check:
            if not path.is_file() or path.read_bytes() != made:
                stale.append(relative)
            else:
                print(f"same as the script makes: {relative} ({len(made)} bytes)")
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(made)
            print(f"wrote {relative} ({len(made)} bytes)")
    for relative in stale:
        print(f"differs from what tools/make-icons.py makes: {relative} (run it and commit the result)")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())

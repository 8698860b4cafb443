#!/usr/bin/env python3
"""Makes the test pictures of the picture printing tests in the folder given as argument.

Pictures have a grey body and a coloured mark in each corner (top-left red, top-right green,
bottom-left blue, bottom-right yellow), so a printed page shows how the picture was turned.
The orientation marks are written as an Exif APP1 segment of our own.
"""
import struct
import subprocess
import sys
from pathlib import Path


def drawn(path, width, height, background, shapes, extra=("-type", "TrueColor")):
    """A JPEG of one colour with each (colour, shape) of `shapes` drawn on it in turn."""
    draws = [arg for colour, shape in shapes for arg in ("-fill", colour, "-draw", shape)]
    subprocess.run(
        ["convert", "-size", f"{width}x{height}", f"xc:{background}", *draws,
         *extra, "-strip", "-sampling-factor", "1x1", "-quality", "95", str(path)],
        check=True)


def corners(path, width, height, extra=("-type", "TrueColor")):
    w, h = width // 4, height // 4
    drawn(path, width, height, "rgb(128,128,128)",
          [("red", f"rectangle 0,0 {w - 1},{h - 1}"),
           ("lime", f"rectangle {width - w},0 {width - 1},{h - 1}"),
           ("blue", f"rectangle 0,{height - h} {w - 1},{height - 1}"),
           ("yellow", f"rectangle {width - w},{height - h} {width - 1},{height - 1}")],
          extra)


def edge_marked(path, width, height):
    """A light picture with a bar along every edge (top red, right green, bottom blue, left
    magenta, each a twentieth of the shorter side thick) and a black circle in the middle, so a
    printed page shows whether every edge is there and whether the picture kept its shape. The
    bars differ in lightness too, so they can be told apart on a black-and-white printer."""
    bar = min(width, height) // 20
    radius = min(width, height) * 3 // 10
    cx, cy = width // 2, height // 2
    drawn(path, width, height, "rgb(210,210,210)",
          [("red", f"rectangle 0,0 {width - 1},{bar - 1}"),
           ("blue", f"rectangle 0,{height - bar} {width - 1},{height - 1}"),
           ("magenta", f"rectangle 0,0 {bar - 1},{height - 1}"),
           ("lime", f"rectangle {width - bar},0 {width - 1},{height - 1}"),
           ("black", f"circle {cx},{cy} {cx + radius},{cy}")])


def with_orientation(source, target, orientation):
    """Copies a JPEG, adding an Exif segment (big-endian TIFF) with the orientation tag."""
    data = Path(source).read_bytes()
    assert data[:2] == b"\xff\xd8"
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
    tiff += struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0)
    body = b"Exif\x00\x00" + tiff
    segment = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
    at = 2
    if data[2:4] == b"\xff\xe0":  # keep JFIF first
        at = 4 + struct.unpack(">H", data[4:6])[0]
    Path(target).write_bytes(data[:at] + segment + data[at:])


def with_declared_size(source, target, width, height):
    """Copies a JPEG, its frame header claiming another size (the data stays that of the original)."""
    data = bytearray(Path(source).read_bytes())
    at = 2
    while data[at + 1] not in (0xC0, 0xC1, 0xC2):
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    data[at + 5:at + 9] = struct.pack(">HH", height, width)
    Path(target).write_bytes(bytes(data))


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    corners(out / "landscape.jpg", 300, 200)
    corners(out / "portrait.jpg", 200, 300)
    corners(out / "square.jpg", 200, 200)
    subprocess.run(["convert", "-size", "200x300", "xc:rgb(128,128,128)", "-fill", "black",
                    "-draw", "rectangle 0,0 49,74", "-colorspace", "Gray", "-type", "Grayscale",
                    "-strip", "-quality", "95", str(out / "grey.jpg")], check=True)
    # Stored turned, marked so that viewers show them upright: mark 6 means "turn clockwise to
    # view", mark 8 "turn anticlockwise to view".
    corners(out / "stored6.jpg", 300, 200, ["-rotate", "-90", "-type", "TrueColor"])
    with_orientation(out / "stored6.jpg", out / "mark6_landscape.jpg", 6)
    corners(out / "stored8.jpg", 200, 300, ["-rotate", "90", "-type", "TrueColor"])
    with_orientation(out / "stored8.jpg", out / "mark8_portrait.jpg", 8)
    # Larger than their rectangle on A4 at 300 dpi (2338 by 3507 dots turned): scaled down first.
    corners(out / "large_landscape.jpg", 3600, 2400)
    corners(out / "large_stored6.jpg", 3600, 2400, ["-rotate", "-90", "-type", "TrueColor"])
    with_orientation(out / "large_stored6.jpg", out / "large_mark6_landscape.jpg", 6)
    subprocess.run(["convert", "-size", "2400x3600", "xc:rgb(128,128,128)", "-fill", "black",
                    "-draw", "rectangle 0,0 599,899", "-colorspace", "Gray", "-type", "Grayscale",
                    "-strip", "-quality", "95", str(out / "large_grey.jpg")], check=True)
    # A smooth photo-like picture (a blurred plasma enlarged) for the quality of the scaling.
    subprocess.run(["convert", "-size", "480x320", "-seed", "5", "plasma:", "-blur", "0x2",
                    "-resize", "4800x3200!", "-type", "TrueColor", "-strip", "-sampling-factor", "1x1",
                    "-quality", "95", str(out / "smooth_landscape.jpg")], check=True)
    # The 3:2, 2:3 and square photos of real printers' tests, in small.
    edge_marked(out / "edges_landscape.jpg", 600, 400)
    edge_marked(out / "edges_portrait.jpg", 400, 600)
    edge_marked(out / "edges_square.jpg", 480, 480)
    subprocess.run(["convert", str(out / "landscape.jpg"), "png:" + str(out / "not_a_jpeg.jpg")], check=True)
    # A small file whose header claims 65000 by 65000 pixels (4.2 gigapixels).
    with_declared_size(out / "portrait.jpg", out / "huge_header.jpg", 65000, 65000)
    # The start of a JPEG and then nothing a decoder can use.
    (out / "no_frame_header.jpg").write_bytes(b"\xff\xd8\xff\xe0\x00\x04ab" + bytes(100))
    (out / "stamp").write_text("done\n")


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Makes Gui/Wood.bmp, the wood texture drawn on the sides of pieces.

The game reads the file as an 8-bit palettised BMP: a 14-byte file header, a
40-byte information header with ColoursUsed and ImageSize filled in, the
colour table, and the pixel rows straight after it, bottom row first. The
pieces' sides take their colours from this palette by index, and index 0 is
the transparent key of the piece sprites, so no pixel uses it.

The grain runs along the x axis (the texture is laid along the pieces' edges)
and the picture tiles seamlessly in both directions, because the board wraps
the texture. The output depends only on the constants below.

Usage: make_wood_texture.py [output path]   (default: ../bundle/Gui/Wood.bmp)
"""

import math
import os
import random
import struct
import sys

SIZE_PX = 256
COLOUR_COUNT = 256
FIRST_WOOD_INDEX = 1  # index 0 is the sprites' transparent key
RANDOM_SEED = 20240611

# Grain: the number of growth rings across the texture's height (an integer,
# so that the rings wrap), and how far the noise bends them, in radians.
RING_COUNT = 9
RING_WARP_RAD = 2.6
# Coarse bending noise: lattice cells across the width and the height.
WARP_CELLS_X = 4
WARP_CELLS_Y = 8
# Fine fibres: lattice cells across the width and the height; long cells along
# x make the streaks.
FIBRE_CELLS_X = 8
FIBRE_CELLS_Y = 128
FIBRE_WEIGHT = 0.22
RING_WEIGHT = 0.78
# Sharpness of the late-wood lines (higher exponent = thinner dark lines).
RING_SHARPNESS = 2.2

# Wood colours from the darkest to the lightest, as (red, green, blue).
DARK_WOOD_RGB = (92, 54, 28)
MID_WOOD_RGB = (160, 108, 60)
LIGHT_WOOD_RGB = (214, 170, 114)

BMP_FILE_HEADER_BYTES = 14
BMP_INFO_HEADER_BYTES = 40
BMP_PIXELS_PER_METRE = 2835  # 72 dots an inch


class PeriodicNoise:
    """Smooth value noise on a lattice that wraps, so the result tiles."""

    def __init__(self, rng, cells_x, cells_y):
        self.cells_x = cells_x
        self.cells_y = cells_y
        self.values = [[rng.random() for _ in range(cells_x)] for _ in range(cells_y)]

    def at(self, u, v):
        """Noise in [0, 1] at (u, v), both in [0, 1) of one tile."""
        fx = u * self.cells_x
        fy = v * self.cells_y
        ix = int(math.floor(fx))
        iy = int(math.floor(fy))
        tx = smoothstep(fx - ix)
        ty = smoothstep(fy - iy)
        x0, x1 = ix % self.cells_x, (ix + 1) % self.cells_x
        y0, y1 = iy % self.cells_y, (iy + 1) % self.cells_y
        top = lerp(self.values[y0][x0], self.values[y0][x1], tx)
        bottom = lerp(self.values[y1][x0], self.values[y1][x1], tx)
        return lerp(top, bottom, ty)


def smoothstep(t):
    return t * t * (3.0 - 2.0 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def wood_palette():
    """COLOUR_COUNT (red, green, blue) entries: entry 0 dark, then dark to light."""
    palette = [DARK_WOOD_RGB]
    wood_entries = COLOUR_COUNT - FIRST_WOOD_INDEX
    for i in range(wood_entries):
        t = i / (wood_entries - 1)
        if t < 0.5:
            a, b, s = DARK_WOOD_RGB, MID_WOOD_RGB, t * 2.0
        else:
            a, b, s = MID_WOOD_RGB, LIGHT_WOOD_RGB, (t - 0.5) * 2.0
        palette.append(tuple(int(round(lerp(a[c], b[c], s))) for c in range(3)))
    return palette


def wood_pixels():
    """SIZE_PX rows of SIZE_PX palette indices, top row first."""
    rng = random.Random(RANDOM_SEED)
    warp = PeriodicNoise(rng, WARP_CELLS_X, WARP_CELLS_Y)
    fibres = PeriodicNoise(rng, FIBRE_CELLS_X, FIBRE_CELLS_Y)
    top_index = COLOUR_COUNT - 1
    rows = []
    for y in range(SIZE_PX):
        v = y / SIZE_PX
        row = bytearray(SIZE_PX)
        for x in range(SIZE_PX):
            u = x / SIZE_PX
            phase = 2.0 * math.pi * RING_COUNT * v + RING_WARP_RAD * (warp.at(u, v) - 0.5) * 2.0
            ring = (0.5 + 0.5 * math.cos(phase)) ** (1.0 / RING_SHARPNESS)
            shade = RING_WEIGHT * ring + FIBRE_WEIGHT * fibres.at(u, v)
            index = FIRST_WOOD_INDEX + int(round(shade * (top_index - FIRST_WOOD_INDEX)))
            row[x] = max(FIRST_WOOD_INDEX, min(top_index, index))
        rows.append(row)
    return rows


def bmp_bytes(palette, rows):
    width = len(rows[0])
    height = len(rows)
    stride = (width + 3) // 4 * 4
    image_size = stride * height
    table = b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in palette)
    pixel_offset = BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES + len(table)
    file_size = pixel_offset + image_size
    file_header = struct.pack("<2sIHHI", b"BM", file_size, 0, 0, pixel_offset)
    info_header = struct.pack(
        "<IiiHHIIiiII",
        BMP_INFO_HEADER_BYTES,
        width,
        height,  # positive: rows stored bottom-up
        1,  # planes
        8,  # bits a pixel
        0,  # no compression
        image_size,
        BMP_PIXELS_PER_METRE,
        BMP_PIXELS_PER_METRE,
        len(palette),  # ColoursUsed
        0,  # all colours important
    )
    padding = bytes(stride - width)
    body = b"".join(bytes(row) + padding for row in reversed(rows))
    return file_header + info_header + table + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_output = os.path.join(here, os.pardir, "bundle", "Gui", "Wood.bmp")
    output = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else default_output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    data = bmp_bytes(wood_palette(), wood_pixels())
    with open(output, "wb") as f:
        f.write(data)
    print(f"wrote {output} ({len(data)} bytes)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks a screenshot of the running demo: the 320 x 240 frame shown at the largest
whole-number scale that fits, centred, black around it, and every pixel that no moving
layer touches equal to the background picture (black where it is see-through)."""
import sys

from PIL import Image

FRAME_W, FRAME_H = 320, 240
# Areas the animation redraws: the bands, and the wave with its smoothing pass and the
# rows and columns it reads around itself. (left, top, right, bottom), inclusive.
MOVING = [(10, 120, 309, 227), (179, 9, 300, 90)]


def moving(x, y):
    return any(l <= x <= r and t <= y <= b for (l, t, r, b) in MOVING)


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    background = Image.open(sys.argv[2]).convert("RGB")
    if background.size != (FRAME_W, FRAME_H):
        sys.exit(f"background is {background.size}, expected {FRAME_W} x {FRAME_H}")
    width, height = shot.size
    scale = min(width // FRAME_W, height // FRAME_H)
    if scale < 1:
        sys.exit(f"screen {width} x {height} is smaller than the frame")
    left, top = (width - FRAME_W * scale) // 2, (height - FRAME_H * scale) // 2
    px = shot.load()
    bg = background.load()
    faults = []

    # Black bars around the picture.
    for y in range(height):
        inside_rows = top <= y < top + FRAME_H * scale
        for x in range(width):
            if inside_rows and left <= x < left + FRAME_W * scale:
                continue
            if px[x, y] != (0, 0, 0):
                faults.append(f"bar pixel ({x}, {y}) is {px[x, y]}, not black")
                break
        if len(faults) > 5:
            break

    # Each frame pixel is a uniform scale x scale block; static ones equal the background.
    for fy in range(FRAME_H):
        for fx in range(FRAME_W):
            sx, sy = left + fx * scale, top + fy * scale
            value = px[sx, sy]
            block = {px[sx + dx, sy + dy] for dy in range(scale) for dx in range(scale)}
            if len(block) != 1:
                faults.append(f"frame pixel ({fx}, {fy}) is not one {scale}x{scale} block")
            if not moving(fx, fy) and value != bg[fx, fy]:
                faults.append(f"static pixel ({fx}, {fy}) is {value}, background {bg[fx, fy]}")
            if len(faults) > 10:
                break
        if len(faults) > 10:
            break

    if faults:
        print("\n".join(faults[:10]))
        sys.exit(1)
    print(f"frame at scale {scale}, at ({left}, {top}) on {width} x {height}: static parts match")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks a screenshot of the running demo against the kit's presentation rule, as its tool
draws it: the 320 x 240 frame shown by the default scaling, black around it, and every pixel
that no moving layer reaches equal to the rule's picture of the background (black where it
is see-through).

  check_screen.py SHOT BACKGROUND PRESENT_TOOL
"""
import os
import subprocess
import sys

from PIL import Image

# Areas the animation redraws: the bands, and the wave with its smoothing pass and the
# rows and columns it reads around itself. (left, top, right, bottom), inclusive.
MOVING = [(10, 120, 309, 227), (179, 9, 300, 90)]
FAULTS_SHOWN = 10


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    shot_path, background, tool = sys.argv[1:]
    shot = Image.open(shot_path).convert("RGB")
    width, height = shot.size
    base = os.path.splitext(shot_path)[0]
    rule_path, mask_path = f"{base}-rule.png", f"{base}-mask.png"
    moving = [a for area in MOVING for a in ("--moving", ",".join(map(str, area)))]
    done = subprocess.run([tool, "--output", f"{width}x{height}", "--frame", background,
                           "--picture", rule_path, *moving, "--mask", mask_path],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"the presentation tool failed: {done.stderr.strip()}")
    left, top, w, h = (int(v) for v in done.stdout.split())
    px = shot.load()
    rule = Image.open(rule_path).convert("RGB").load()
    mask = Image.open(mask_path).convert("L").load()
    faults = []
    for y in range(height):
        for x in range(width):
            if mask[x, y] != 0 and px[x, y] != rule[x, y]:
                faults.append(f"pixel ({x}, {y}) is {px[x, y]}, the rule gives {rule[x, y]}")
                if len(faults) >= FAULTS_SHOWN:
                    break
        if len(faults) >= FAULTS_SHOWN:
            break
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print(f"frame as {w} x {h} at ({left}, {top}) on {width} x {height}: static parts match")


if __name__ == "__main__":
    main()

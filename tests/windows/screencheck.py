#!/usr/bin/env python3
"""Checks a screenshot of the program (or of ddprobe).

  screencheck.py frame SHOT.ppm PICTURES_DIR   the demo's frame, against its pictures
  screencheck.py shown SHOT.ppm PICTURES_DIR SCALE SAMPLING
                                               the frame shown by --scale SCALE (integer,
                                               aspect, stretch) and SAMPLING (sharp, smooth):
                                               black around its rectangle, and where the
                                               output pixels take only background pixels,
                                               those as the presentation rule mixes them
  screencheck.py pattern SHOT.ppm              ddprobe's test pattern, 1:1 on 320x240
  screencheck.py readout SHOT.ppm PICTURES_DIR the frame-rate readout, white text in the
                                               frame's top-left corner over the background
  screencheck.py readout-size SHOT.ppm PICTURES_DIR REFERENCE.ppm
                                               the readout as many frame pixels high as
                                               in the reference screenshot
  screencheck.py box SHOT.ppm LEFT TOP RIGHT BOTTOM
                                               a message box drawn in that rectangle

The demo's 320x240 frame must fill the screenshot as it fills any screen: at the largest
whole-number scale that fits, centred, each of its pixels a square of scale x scale screen
pixels, and black around it. The frame and readout checks first take the frame back out of
the screenshot that way, then look at its 320x240 pixels. Where the frame goes, and what
each scaling and sampling shows, is the kit's tool's answer (ffx-present: the one in
FFX_PRESENT, else the release-tests build's).

Screenshots are binary PPM files (P6, maxval 255). The pictures are read with a PCX
decoder of this file's own, so that a fault of the program's reader shows as a
mismatch instead of being repeated here. Exit code 0 when the check passes, 1 when it
fails (one line saying where and why on standard error), 2 for unusable input.
"""

import os
import subprocess
import sys

SCREEN_W, SCREEN_H = 320, 240
BG_W, BG_H = 320, 240
TILE_W, TILE_H = 300, 12
TILE_FILES = ("pista1.pcx", "pista2.pcx", "pista3.pcx")
BACKGROUND_FILE = "fondo.pcx"

# Rows and columns, both ends included, where the frame is more than the background.
SMOOTH_ROWS, SMOOTH_COLS = (10, 89), (180, 299)
BAND_TOP, BAND_COUNT, BAND_LEFT = 120, 9, 10
BAND_ROWS = (BAND_TOP, BAND_TOP + BAND_COUNT * TILE_H - 1)
BAND_COLS = (BAND_LEFT, BAND_LEFT + TILE_W - 1)
ARRANGEMENTS = 3

# Mismatches listed in a failure message.
SHOWN_MISMATCHES = 3

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PRESENT_TOOL = os.environ.get("FFX_PRESENT",
                              os.path.join(ROOT, "build", "release-tests", "bin", "ffx-present"))
# The parts of the frame the animation redraws, for the tool's mask: (left, top, right,
# bottom), inclusive.
MOVING = ((SMOOTH_COLS[0], SMOOTH_ROWS[0], SMOOTH_COLS[1], SMOOTH_ROWS[1]),
          (BAND_COLS[0], BAND_ROWS[0], BAND_COLS[1], BAND_ROWS[1]))


class BadInput(Exception):
    """A file that cannot be used for the check at all."""


def read_ppm(path):
    """Returns (width, height, bytes of RGB triples) of a binary PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while pos < len(data) and data[pos:pos + 1] not in (b"\n", b"\r"):
                pos += 1
            continue
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        if start == pos:
            raise BadInput(f"{path}: header of a PPM file ends early")
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise BadInput(f"{path}: not a binary PPM with 8-bit samples")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise BadInput(f"{path}: pixel data ends early")
    return width, height, pixels


def read_pcx_rgb(path, width, height):
    """Decodes a three-plane PCX picture of the given size into a list of RGB triples."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 128:
        raise BadInput(f"{path}: shorter than a PCX header")
    xmin, ymin, xmax, ymax = (int.from_bytes(data[o:o + 2], "little") for o in (4, 6, 8, 10))
    planes = data[65]
    if (xmax - xmin + 1, ymax - ymin + 1, planes) != (width, height, 3):
        raise BadInput(f"{path}: expected a {width}x{height} three-plane picture")
    wanted = width * height * 3
    if data[2] == 0:
        stream = data[128:128 + wanted]
    else:
        # Runs may cross plane lines and rows: decode one stream, cut it into lines after.
        out = bytearray()
        pos = 128
        while len(out) < wanted and pos < len(data):
            b = data[pos]
            pos += 1
            if b >= 0xC0:
                if pos >= len(data):
                    break
                out.extend(bytes([data[pos]]) * (b & 0x3F))
                pos += 1
            else:
                out.append(b)
        stream = bytes(out[:wanted])
    if len(stream) != wanted:
        raise BadInput(f"{path}: image data ends early")
    pixels = []
    for y in range(height):
        row = stream[y * width * 3:(y + 1) * width * 3]
        reds, greens, blues = row[:width], row[width:2 * width], row[2 * width:]
        pixels.extend(zip(reds, greens, blues))
    return pixels


class CheckFailed(Exception):
    """The screenshot does not show what it should."""


def pixel_at(raw, width, row, col):
    i = (row * width + col) * 3
    return tuple(raw[i:i + 3])


def first_difference(got, want):
    """Index of the first byte where two equally long byte strings differ."""
    return next(i for i in range(len(got)) if got[i] != want[i])


def present(*arguments):
    """The tool's answer, (left, top, width, height) of the frame on the output."""
    if not os.access(PRESENT_TOOL, os.X_OK):
        raise BadInput(f"no presentation tool at {PRESENT_TOOL}: build the release-tests "
                       f"preset, or name it in FFX_PRESENT")
    done = subprocess.run([PRESENT_TOOL, *arguments], capture_output=True, text=True)
    if done.returncode != 0:
        raise BadInput(f"ffx-present {' '.join(arguments)}: {done.stderr.strip()}")
    return tuple(int(v) for v in done.stdout.split())


def fit(width, height):
    """(scale, left, top) of the frame on a screen of this size, by the default scaling."""
    if (width, height) == (SCREEN_W, SCREEN_H):
        return 1, 0, 0  # the frame itself, as the capture tool saves it
    left, top, w, _ = present("--output", f"{width}x{height}")
    if w < SCREEN_W:
        raise CheckFailed(f"screenshot is {width}x{height}, smaller than the "
                          f"{SCREEN_W}x{SCREEN_H} frame")
    return w // SCREEN_W, left, top


def unscale(width, height, raw):
    """The frame's 320x240 pixels taken out of a screenshot, with its scale and place;
    fails where the screen is not black around the frame or a pixel of the frame is not a
    uniform square."""
    scale, left, top = fit(width, height)
    stride = width * 3
    frame_bytes = SCREEN_W * scale * 3
    black_row = bytes(stride)
    for r in list(range(top)) + list(range(top + SCREEN_H * scale, height)):
        line = raw[r * stride:(r + 1) * stride]
        if line != black_row:
            c = first_difference(line, black_row) // 3
            raise CheckFailed(f"({r},{c}) is {pixel_at(raw, width, r, c)} above or below the "
                              f"frame at scale {scale}, expected black")
    pixels = []
    for y in range(SCREEN_H):
        r = top + y * scale
        line = raw[r * stride:(r + 1) * stride]
        for start, end in ((0, left * 3), (left * 3 + frame_bytes, stride)):
            if line[start:end] != bytes(end - start):
                c = (start + first_difference(line[start:end], bytes(end - start))) // 3
                raise CheckFailed(f"({r},{c}) is {pixel_at(raw, width, r, c)} beside the frame "
                                  f"at scale {scale}, expected black")
        frame = line[left * 3:left * 3 + frame_bytes]
        samples = [frame[x * scale * 3:x * scale * 3 + 3] for x in range(SCREEN_W)]
        squares = b"".join(sample * scale for sample in samples)
        if frame != squares:
            c = left + first_difference(frame, squares) // 3
            raise CheckFailed(f"({r},{c}) is {pixel_at(raw, width, r, c)}, not the colour of the "
                              f"rest of its {scale}x{scale} square")
        for k in range(1, scale):
            below = raw[(r + k) * stride:(r + k + 1) * stride]
            if below != line:
                c = first_difference(below, line) // 3
                raise CheckFailed(f"({r + k},{c}) is {pixel_at(raw, width, r + k, c)}, not the "
                                  f"colour of the rest of its {scale}x{scale} square")
        pixels.extend(tuple(sample) for sample in samples)
    return scale, left, top, pixels


def frame_pixels(path):
    """The frame's pixels in a screenshot of any size, and where it lies, in words."""
    width, height, raw = read_ppm(path)
    scale, left, top, pixels = unscale(width, height, raw)
    return pixels, f"at scale {scale} at ({left},{top}) on {width}x{height}"


def screen_pixels(path):
    """The pixels of a screenshot that must be exactly 320x240."""
    width, height, raw = read_ppm(path)
    if (width, height) != (SCREEN_W, SCREEN_H):
        raise CheckFailed(f"screenshot is {width}x{height}, not {SCREEN_W}x{SCREEN_H}")
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def inside(value, span):
    return span[0] <= value <= span[1]


def describe(mismatches, what):
    shown = "; ".join(f"({r},{c}) is {got}, expected {want}"
                      for r, c, got, want in mismatches[:SHOWN_MISMATCHES])
    return f"{len(mismatches)} pixels of {what} differ, e.g. (row,col) {shown}"


def check_frame(shot, pictures):
    screen, where = frame_pixels(shot)
    background = read_pcx_rgb(os.path.join(pictures, BACKGROUND_FILE), BG_W, BG_H)
    tiles = [read_pcx_rgb(os.path.join(pictures, name), TILE_W, TILE_H) for name in TILE_FILES]

    # Outside the two areas only the background is ever drawn, over an all-black start.
    mismatches = []
    for r in range(SCREEN_H):
        for c in range(SCREEN_W):
            if inside(r, SMOOTH_ROWS) and inside(c, SMOOTH_COLS):
                continue
            if inside(r, BAND_ROWS) and inside(c, BAND_COLS):
                continue
            got, want = screen[r * SCREEN_W + c], background[r * BG_W + c]
            if got != want:
                mismatches.append((r, c, got, want))
    if mismatches:
        raise CheckFailed(describe(mismatches, "the background"))

    # Band b shows tile (k + b) mod 3, for one k of 0, 1, 2 over the whole area.
    best = None
    for k in range(ARRANGEMENTS):
        bad = []
        for b in range(BAND_COUNT):
            tile = tiles[(k + b) % ARRANGEMENTS]
            for tr in range(TILE_H):
                r = BAND_TOP + b * TILE_H + tr
                for tc in range(TILE_W):
                    got, want = screen[r * SCREEN_W + BAND_LEFT + tc], tile[tr * TILE_W + tc]
                    if got != want:
                        bad.append((r, BAND_LEFT + tc, got, want))
        if not bad:
            return (f"frame matches {where}: background outside the areas, "
                    f"band arrangement {k}")
        if best is None or len(bad) < len(best[1]):
            best = (k, bad)
    raise CheckFailed(describe(best[1], f"the bands (closest: arrangement {best[0]})"))


# Where the readout's text must show, and how many of its pixels at least.
READOUT_ROWS, READOUT_COLS = 20, 80
READOUT_MIN_INK = 20
WHITE = (255, 255, 255)


def check_readout(shot, pictures):
    screen, where = frame_pixels(shot)
    background = read_pcx_rgb(os.path.join(pictures, BACKGROUND_FILE), BG_W, BG_H)
    ink = sum(1 for r in range(READOUT_ROWS) for c in range(READOUT_COLS)
              if screen[r * SCREEN_W + c] == WHITE and background[r * BG_W + c] != WHITE)
    if ink < READOUT_MIN_INK:
        raise CheckFailed(f"no readout in the top-left {READOUT_COLS}x{READOUT_ROWS} pixels "
                          f"({ink} white pixels where the background is not white)")
    return f"readout shows ({ink} white pixels of the frame {where})"


# Where the readout's text is measured: wider and taller than any readout of the right size.
READOUT_AREA_ROWS, READOUT_AREA_COLS = 60, 160


def readout_rows(shot, pictures):
    """(first, last) row of the frame holding the readout's ink, and where the frame lies."""
    screen, where = frame_pixels(shot)
    background = read_pcx_rgb(os.path.join(pictures, BACKGROUND_FILE), BG_W, BG_H)
    rows = [r for r in range(READOUT_AREA_ROWS) for c in range(READOUT_AREA_COLS)
            if screen[r * SCREEN_W + c] == WHITE and background[r * BG_W + c] != WHITE]
    if len(rows) < READOUT_MIN_INK:
        raise CheckFailed(f"no readout in the top-left {READOUT_AREA_COLS}x{READOUT_AREA_ROWS} "
                          f"pixels of the frame {where}")
    return (min(rows), max(rows)), where


def check_readout_size(shot, pictures, reference):
    (top, bottom), where = readout_rows(shot, pictures)
    (ref_top, ref_bottom), _ = readout_rows(reference, pictures)
    if (top, bottom) != (ref_top, ref_bottom):
        raise CheckFailed(f"the readout spans rows {top} to {bottom} of the frame {where}, "
                          f"in the reference rows {ref_top} to {ref_bottom}")
    return f"readout in rows {top} to {bottom} of the frame {where}, as in the reference"


def check_shown(shot, pictures, scale_mode, sampling):
    width, height, raw = read_ppm(shot)
    base = os.path.splitext(shot)[0]
    rule, mask = f"{base}-rule.ppm", f"{base}-mask.ppm"
    moving = [a for area in MOVING for a in ("--moving", ",".join(map(str, area)))]
    smooth = ["--smooth"] if sampling == "smooth" else []
    left, top, w, h = present("--output", f"{width}x{height}", "--scale", scale_mode, *smooth,
                              "--frame", os.path.join(pictures, BACKGROUND_FILE),
                              "--picture", rule, *moving, "--mask", mask)
    _, _, want = read_ppm(rule)
    _, _, compare = read_ppm(mask)
    mismatches, compared = [], 0
    for r in range(height):
        for c in range(width):
            i = (r * width + c) * 3
            if compare[i] == 0:
                continue
            got = pixel_at(raw, width, r, c)
            if not (left <= c < left + w and top <= r < top + h):
                if got != (0, 0, 0):
                    raise CheckFailed(f"({r},{c}) is {got} around the frame's "
                                      f"{w}x{h} at ({left},{top}), expected black")
                continue
            compared += 1
            if raw[i:i + 3] != want[i:i + 3]:
                mismatches.append((r, c, got, tuple(want[i:i + 3])))
    if mismatches:
        raise CheckFailed(describe(mismatches, f"the {sampling} {scale_mode} frame"))
    if compared < w * h // 3:
        raise CheckFailed(f"only {compared} pixels of the {w}x{h} frame could be compared")
    return (f"frame shown {scale_mode}, {sampling}, as {w}x{h} at ({left},{top}) on "
            f"{width}x{height}: {compared} pixels of the background as the rule mixes them")


def pattern_pixel(x, y):
    """ddprobe's test pattern; keep in step with PatternPixel in win32/ddprobe.cpp."""
    blue = 0x40 if ((x // 16) + (y // 16)) % 2 == 0 else 0xC0
    return ((x * 255) // (SCREEN_W - 1), (y * 255) // (SCREEN_H - 1), blue)


def check_pattern(shot):
    screen = screen_pixels(shot)
    mismatches = []
    for r in range(SCREEN_H):
        for c in range(SCREEN_W):
            want = pattern_pixel(c, r)
            if screen[r * SCREEN_W + c] != want:
                mismatches.append((r, c, screen[r * SCREEN_W + c], want))
    if mismatches:
        raise CheckFailed(describe(mismatches, "the test pattern"))
    return "test pattern matches"


# A box: a face of one light colour over most of its rectangle, and dark text on it.
BOX_FACE_SHARE = 0.5
BOX_LIGHT = 128
BOX_MIN_DARK = 20


def check_box(shot, left, top, right, bottom):
    width, height, raw = read_ppm(shot)
    if not (0 <= left < right <= width and 0 <= top < bottom <= height):
        raise CheckFailed(f"box rectangle {left},{top}-{right},{bottom} is not on the screen")
    counts = {}
    for r in range(top, bottom):
        for c in range(left, right):
            p = pixel_at(raw, width, r, c)
            counts[p] = counts.get(p, 0) + 1
    area = (right - left) * (bottom - top)
    face, face_count = max(counts.items(), key=lambda item: item[1])
    dark = sum(n for p, n in counts.items() if max(p) < BOX_LIGHT // 2)
    if face_count < BOX_FACE_SHARE * area or min(face) < BOX_LIGHT:
        raise CheckFailed(f"no light box face in {left},{top}-{right},{bottom} "
                          f"(commonest colour {face} on {face_count} of {area} pixels)")
    if dark < BOX_MIN_DARK:
        raise CheckFailed(f"box at {left},{top}-{right},{bottom} shows no text "
                          f"({dark} dark pixels)")
    return f"box face {face} with {dark} dark pixels"


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "frame":
            print(check_frame(argv[2], argv[3]))
        elif len(argv) == 4 and argv[1] == "readout":
            print(check_readout(argv[2], argv[3]))
        elif len(argv) == 5 and argv[1] == "readout-size":
            print(check_readout_size(argv[2], argv[3], argv[4]))
        elif (len(argv) == 6 and argv[1] == "shown" and argv[4] in ("integer", "aspect", "stretch")
              and argv[5] in ("sharp", "smooth")):
            print(check_shown(argv[2], argv[3], argv[4], argv[5]))
        elif len(argv) == 3 and argv[1] == "pattern":
            print(check_pattern(argv[2]))
        elif len(argv) == 7 and argv[1] == "box":
            print(check_box(argv[2], *(int(v) for v in argv[3:7])))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except CheckFailed as failure:
        print(f"screencheck: {failure}", file=sys.stderr)
        return 1
    except (BadInput, OSError, ValueError) as error:
        print(f"screencheck: {error}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

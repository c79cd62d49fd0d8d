#!/usr/bin/env python3
"""The screenshot checker must pass what the program shows and catch what it must not."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screencheck as sc  # noqa: E402

W, H = sc.SCREEN_W, sc.SCREEN_H


def write_pcx(path, width, height, pixels, run_length=True):
    """Three-plane PCX; the runs of the encoded stream cross plane lines and rows."""
    stream = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        for channel in range(3):
            stream.extend(p[channel] for p in row)
    header = bytearray(128)
    header[0], header[1], header[2], header[3] = 10, 5, 1 if run_length else 0, 8
    header[8:10] = (width - 1).to_bytes(2, "little")
    header[10:12] = (height - 1).to_bytes(2, "little")
    header[65] = 3
    header[66:68] = width.to_bytes(2, "little")
    body = bytearray()
    if run_length:
        i = 0
        while i < len(stream):
            n = 1
            while i + n < len(stream) and n < 63 and stream[i + n] == stream[i]:
                n += 1
            if n > 1 or stream[i] >= 0xC0:
                body.extend((0xC0 | n, stream[i]))
            else:
                body.append(stream[i])
            i += n
    else:
        body = stream
    with open(path, "wb") as f:
        f.write(header + body)


def write_raw_ppm(path, width, height, raw):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(raw))


def write_ppm(path, width, height, pixels):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(v for p in pixels for v in p))


def make_background():
    """Opaque colours with see-through (black) stripes, also across both special areas."""
    return [(0, 0, 0) if (x // 7 + y // 5) % 3 == 0 else ((x * 3) % 256, y, 200)
            for y in range(sc.BG_H) for x in range(sc.BG_W)]


def make_tile(k):
    return [((40 + 80 * k + x) % 256, (y * 20) % 256, 0xC0 + k * 20) if x % 9 else (0, 0, 0)
            for y in range(sc.TILE_H) for x in range(sc.TILE_W)]


def compose(background, tiles, arrangement):
    """What the screen shows: the background, then the bands, haze in the smoothing area."""
    frame = list(background)
    for b in range(sc.BAND_COUNT):
        tile = tiles[(arrangement + b) % 3]
        for r in range(sc.TILE_H):
            for c in range(sc.TILE_W):
                frame[(sc.BAND_TOP + b * sc.TILE_H + r) * W + sc.BAND_LEFT + c] = tile[r * sc.TILE_W + c]
    for r in range(sc.SMOOTH_ROWS[0], sc.SMOOTH_ROWS[1] + 1):
        for c in range(sc.SMOOTH_COLS[0], sc.SMOOTH_COLS[1] + 1):
            frame[r * W + c] = (0, 0, (r * c) % 256)
    return frame


def scaled_screen(frame, width, height, scale, left, top):
    """The bytes of a screen showing the frame at that scale and place, black around it;
    where it would run past the screen, cut off."""
    raw = bytearray(width * height * 3)
    for y in range(H):
        line = b"".join(bytes(p) * scale for p in frame[y * W:(y + 1) * W])
        line = line[:max(0, (width - left) * 3)]
        for k in range(scale):
            r = top + y * scale + k
            if r < height:
                raw[(r * width + left) * 3:(r * width + left) * 3 + len(line)] = line
    return raw


def set_pixel(frame, row, col, value):
    frame[row * W + col] = value
    return frame


def shift_bands_down(frame):
    """Bands drawn one row too low: each band row holds the row above it."""
    for r in range(sc.BAND_ROWS[1], sc.BAND_ROWS[0], -1):
        for c in range(sc.BAND_COLS[0], sc.BAND_COLS[1] + 1):
            frame[r * W + c] = frame[(r - 1) * W + c]
    return frame


def copy_band(source, frame, band):
    """Band `band` of `source` put into `frame`: one band of another arrangement."""
    for r in range(sc.BAND_TOP + band * sc.TILE_H, sc.BAND_TOP + (band + 1) * sc.TILE_H):
        for c in range(sc.BAND_COLS[0], sc.BAND_COLS[1] + 1):
            frame[r * W + c] = source[r * W + c]
    return frame


class WithPictures(unittest.TestCase):
    """Pictures of the checker's own in a folder, raw and run-length encoded."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.background = make_background()
        cls.tiles = [make_tile(k) for k in range(3)]
        cls.pictures = {}
        for run_length, name in ((True, "rle"), (False, "raw")):
            folder = os.path.join(cls.dir.name, name)
            os.mkdir(folder)
            write_pcx(os.path.join(folder, sc.BACKGROUND_FILE), sc.BG_W, sc.BG_H, cls.background,
                      run_length)
            for tile, file_name in zip(cls.tiles, sc.TILE_FILES):
                write_pcx(os.path.join(folder, file_name), sc.TILE_W, sc.TILE_H, tile, run_length)
            cls.pictures[name] = folder

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()


class FrameCheck(WithPictures):
    def check(self, frame, width=W, height=H, pictures="rle"):
        shot = os.path.join(self.dir.name, "shot.ppm")
        write_ppm(shot, width, height, frame)
        return sc.check_frame(shot, self.pictures[pictures])

    def test_frames_the_program_can_show_pass(self):
        for arrangement in range(3):
            for pictures in ("rle", "raw"):
                with self.subTest(arrangement=arrangement, pictures=pictures):
                    frame = compose(self.background, self.tiles, arrangement)
                    self.assertIn(f"arrangement {arrangement}", self.check(frame, pictures=pictures))

    def test_faults_are_caught(self):
        good = lambda: compose(self.background, self.tiles, 1)  # noqa: E731
        opaque = next(i for i, p in enumerate(self.background) if p != (0, 0, 0) and i // W < 10)
        cases = [
            ("opaque background pixel changed",
             set_pixel(good(), opaque // W, opaque % W, (1, 2, 3)), "background"),
            ("see-through pixel not black (haze below the area)",
             set_pixel(good(), 90, 180, (0, 0, 9)) if self.background[90 * W + 180] == (0, 0, 0)
             else set_pixel(good(), 90, 181, (0, 0, 9)), "background"),
            ("red and blue swapped in the bottom row",
             good()[:-W] + [(p[2], p[1], p[0]) for p in self.background[-W:]], "background"),
            ("bands one row too low", shift_bands_down(good()), "bands"),
            ("one band from another arrangement",
             copy_band(compose(self.background, self.tiles, 2), good(), 4), "bands"),
            ("band pixel wrong", set_pixel(good(), 227, 309, (255, 255, 255)), "bands"),
        ]
        for name, frame, where in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(sc.CheckFailed, where):
                    self.check(frame)

    def test_readout(self):
        frame = compose(self.background, self.tiles, 0)
        with self.assertRaisesRegex(sc.CheckFailed, "no readout"):
            self.check_readout(frame)
        for i in range(60):
            frame[(4 + i // 30) * W + 2 + i % 30] = sc.WHITE
        self.assertIn("readout shows", self.check_readout(frame))

    def test_readout_size(self):
        def write_text(name, top, rows):
            frame = compose(self.background, self.tiles, 0)
            for r in range(top, top + rows):
                for c in range(3, 60, 2):
                    frame[r * W + c] = sc.WHITE
            path = os.path.join(self.dir.name, f"{name}.ppm")
            write_ppm(path, W, H, frame)
            return path

        folder = self.pictures["rle"]
        reference = write_text("reference", 2, 13)
        self.assertIn("as in the reference",
                      sc.check_readout_size(write_text("same", 2, 13), folder, reference))
        for name, top, rows in (("taller", 2, 19), ("lower", 3, 13)):
            with self.subTest(name), self.assertRaisesRegex(sc.CheckFailed, "in the reference rows"):
                sc.check_readout_size(write_text(name, top, rows), folder, reference)

    def check_readout(self, frame):
        shot = os.path.join(self.dir.name, "shot.ppm")
        write_ppm(shot, W, H, frame)
        return sc.check_readout(shot, self.pictures["rle"])

    def check_screen(self, raw, width, height, kind="frame"):
        shot = os.path.join(self.dir.name, "screen.ppm")
        with open(shot, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(raw))
        if kind == "readout":
            return sc.check_readout(shot, self.pictures["rle"])
        return sc.check_frame(shot, self.pictures["rle"])

    def test_frames_at_the_screens_scale_pass(self):
        frame = compose(self.background, self.tiles, 2)
        for width, height, scale, left, top in ((1024, 768, 3, 32, 24), (1280, 1024, 4, 0, 32),
                                                (1920, 1080, 4, 320, 60), (700, 500, 2, 30, 10)):
            with self.subTest(f"{width}x{height}"):
                raw = scaled_screen(frame, width, height, scale, left, top)
                self.assertIn(f"at scale {scale} at ({left},{top})",
                              self.check_screen(raw, width, height))
        readout = compose(self.background, self.tiles, 0)
        for i in range(60):
            readout[(4 + i // 30) * W + 2 + i % 30] = sc.WHITE
        self.assertIn("readout shows", self.check_screen(
            scaled_screen(readout, 1024, 768, 3, 32, 24), 1024, 768, "readout"))

    def test_faults_of_the_scaling_are_caught(self):
        frame = compose(self.background, self.tiles, 0)
        good = lambda: scaled_screen(frame, 1024, 768, 3, 32, 24)  # noqa: E731

        def poke(raw, row, col, value=(1, 2, 3)):
            i = (row * 1024 + col) * 3
            raw[i:i + 3] = bytes(value)
            return raw

        def smoothed(raw):
            """Each square's last column the mean of its neighbours, as a filtered scale."""
            for r in range(24, 744):
                for c in range(34, 990, 3):
                    i = (r * 1024 + c) * 3
                    raw[i:i + 3] = bytes((a + b) // 2 for a, b in zip(raw[i - 3:i], raw[i + 3:i + 6]))
            return raw

        cases = [
            ("the frame 1:1 in the top-left corner",
             scaled_screen(frame, 1024, 768, 1, 0, 0), "above or below"),
            ("the frame at a smaller scale, centred",
             scaled_screen(frame, 1024, 768, 2, 192, 144), "3x3 square"),
            ("the frame one pixel to the right", scaled_screen(frame, 1024, 768, 3, 33, 24),
             "3x3 square"),
            ("one screen pixel of a square", poke(good(), 400, 500), "3x3 square"),
            ("one pixel in a square's last row", poke(good(), 26, 33), "3x3 square"),
            ("a pixel of the border", poke(good(), 300, 1000), "beside the frame"),
            ("a pixel below the frame", poke(good(), 760, 5), "above or below"),
            ("a smoothed scale", smoothed(good()), "3x3 square"),
        ]
        for name, raw, message in cases:
            with self.subTest(name), self.assertRaisesRegex(sc.CheckFailed, message):
                self.check_screen(raw, 1024, 768)

    def test_screen_smaller_than_the_frame_fails(self):
        with self.assertRaisesRegex(sc.CheckFailed, "smaller than"):
            self.check_screen(bytes(319 * 240 * 3), 319, 240)

    def test_truncated_picture_is_bad_input(self):
        folder = os.path.join(self.dir.name, "short")
        os.makedirs(folder, exist_ok=True)
        for name in (sc.BACKGROUND_FILE,) + sc.TILE_FILES:
            with open(os.path.join(self.pictures["rle"], name), "rb") as f:
                data = f.read()
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data[:len(data) // 2] if name == sc.BACKGROUND_FILE else data)
        self.pictures["short"] = folder
        with self.assertRaisesRegex(sc.BadInput, "ends early"):
            self.check(compose(self.background, self.tiles, 0), pictures="short")


def edge_screen(frame, width, height):
    """The frame over a whole screen, each screen pixel the frame pixel under its left and
    top edge instead of its centre."""
    raw = bytearray(width * height * 3)
    for r in range(height):
        for c in range(width):
            i = (r * width + c) * 3
            raw[i:i + 3] = bytes(frame[(r * H // height) * W + c * W // width])
    return raw


class ShownCheck(WithPictures):
    def shown(self, raw, width, height, scale, sampling):
        shot = os.path.join(self.dir.name, "shown.ppm")
        write_raw_ppm(shot, width, height, raw)
        return sc.check_shown(shot, self.pictures["rle"], scale, sampling)

    def rule_screen(self, frame, width, height, scale, sampling):
        """The kit's picture of the frame on the screen, by its tool."""
        source = os.path.join(self.dir.name, "composed.pcx")
        picture = os.path.join(self.dir.name, "rule-of-composed.ppm")
        write_pcx(source, W, H, frame)
        smooth = ["--smooth"] if sampling == "smooth" else []
        sc.present("--output", f"{width}x{height}", "--scale", scale, *smooth,
                   "--frame", source, "--picture", picture)
        return bytearray(sc.read_ppm(picture)[2])

    def test_what_each_scaling_shows_passes(self):
        frame = compose(self.background, self.tiles, 1)
        cases = [
            ("integer", "sharp", 1024, 768),
            ("integer", "smooth", 1024, 768),
            ("stretch", "sharp", 640, 480),
            ("stretch", "sharp", 400, 250),
            ("aspect", "sharp", 480, 300),
            ("aspect", "smooth", 500, 300),
            ("stretch", "smooth", 400, 250),
        ]
        for scale, sampling, width, height in cases:
            with self.subTest(f"{scale} {sampling} {width}x{height}"):
                raw = self.rule_screen(frame, width, height, scale, sampling)
                self.assertIn("as the rule mixes them",
                              self.shown(raw, width, height, scale, sampling))

    def test_faults_of_the_presentation_are_caught(self):
        frame = compose(self.background, self.tiles, 0)
        sharp = self.rule_screen(frame, 400, 250, "stretch", "sharp")
        smooth = self.rule_screen(frame, 400, 250, "stretch", "smooth")
        smudged = bytearray(sharp)
        smudged[(200 * 400 + 390) * 3] ^= 1
        aspect = self.rule_screen(frame, 480, 300, "aspect", "sharp")
        one_left = bytearray(len(aspect))
        for r in range(300):
            row = aspect[r * 480 * 3:(r + 1) * 480 * 3]
            one_left[r * 480 * 3:(r + 1) * 480 * 3] = row[3:] + bytes(3)
        cases = [
            ("sampled at the pixels' left edge, not their centre", "stretch", "sharp",
             edge_screen(frame, 400, 250), "sharp stretch"),
            ("smooth where sharp was asked", "stretch", "sharp", smooth, "sharp stretch"),
            ("sharp where smooth was asked", "stretch", "smooth", sharp, "smooth stretch"),
            ("one pixel a little off", "stretch", "sharp", smudged, "sharp stretch"),
            ("stretched where the shape was to be kept", "aspect", "sharp",
             self.rule_screen(frame, 480, 300, "stretch", "sharp"), "around the frame"),
            ("the shape kept a column to the left", "aspect", "sharp", one_left,
             "around the frame"),
        ]
        for name, scale, sampling, raw, message in cases:
            width, height = (480, 300) if scale == "aspect" else (400, 250)
            with self.subTest(name), self.assertRaisesRegex(sc.CheckFailed, message):
                self.shown(raw, width, height, scale, sampling)

    def test_without_the_tool_the_input_is_unusable(self):
        raw = bytes(400 * 250 * 3)
        tool = sc.PRESENT_TOOL
        sc.PRESENT_TOOL = os.path.join(self.dir.name, "no-such-tool")
        try:
            with self.assertRaisesRegex(sc.BadInput, "no presentation tool"):
                self.shown(raw, 400, 250, "stretch", "sharp")
        finally:
            sc.PRESENT_TOOL = tool


class PatternAndBoxCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.shot = os.path.join(self.dir.name, "shot.ppm")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, frame):
        write_ppm(self.shot, W, H, frame)
        return self.shot

    def pattern(self):
        return [sc.pattern_pixel(x, y) for y in range(H) for x in range(W)]

    def test_pattern(self):
        self.assertIn("matches", sc.check_pattern(self.write(self.pattern())))
        cases = [
            ("one pixel off", set_pixel(self.pattern(), 239, 319, (0, 0, 0))),
            ("mirrored", [sc.pattern_pixel(W - 1 - x, y) for y in range(H) for x in range(W)]),
        ]
        for name, frame in cases:
            with self.subTest(name), self.assertRaises(sc.CheckFailed):
                sc.check_pattern(self.write(frame))

    def box_screen(self, text_pixels):
        frame = [(0, 0, 0)] * (W * H)
        for r in range(100, 160):
            for c in range(110, 210):
                frame[r * W + c] = (245, 245, 245)
        for i in range(text_pixels):
            frame[(120 + i // 60) * W + 130 + i % 60] = (0, 0, 0)
        return frame

    def test_box(self):
        self.assertIn("dark pixels", sc.check_box(self.write(self.box_screen(100)), 110, 100, 210, 160))
        cases = [
            ("black screen", [(0, 0, 0)] * (W * H), (110, 100, 210, 160), "no light box"),
            ("blank box", self.box_screen(0), (110, 100, 210, 160), "no text"),
            ("rectangle off the screen", self.box_screen(100), (300, 100, 400, 160), "not on the screen"),
        ]
        for name, frame, rect, message in cases:
            with self.subTest(name), self.assertRaisesRegex(sc.CheckFailed, message):
                sc.check_box(self.write(frame), *rect)


if __name__ == "__main__":
    unittest.main()

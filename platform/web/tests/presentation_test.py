#!/usr/bin/python3
"""The page shows the kit's picture, as the desktop does: at output sizes where the frame's
scale lies between whole numbers, every scaling and sampling, chosen by the page's address
or its bar, each device pixel of the page equal to the kit's tool's picture of the same
recorded frame at the page's size in device pixels. It takes the arguments of page_test.py
and the tool:

  presentation_test.py --page ffxdemo.html --record ffxdemo-record --present ffx-present \\
                       ... [PresentationTest.test_...]
"""

import os
import subprocess

from PIL import Image

import page_test
from page_test import WARM_UP_FRAMES, PageCase

# (CSS width, height, device pixels per CSS pixel, the page's address after its name, the
# scaling and sampling the page must show by): scales of 2.92 (aspect on 1000 x 700) and
# 3.125 x 2.92 (stretch), at one and two device pixels a CSS pixel, where the picture's
# left edge falls inside a CSS pixel.
ADDRESS_CASES = [
    (1000, 700, 1, "?scale=aspect", "aspect", False),
    (1000, 700, 1, "?smooth&scale=aspect", "aspect", True),
    (500, 350, 2, "?scale=stretch", "stretch", False),
    # The desktop's --window and words nobody knows are left alone.
    (500, 350, 2, "?window&scale=stretch&smooth&zoom=9", "stretch", True),
    # A scaling it does not know: the default.
    (1000, 700, 1, "?scale=wide", "integer", False),
]


class PresentationTest(PageCase):
    def rule_picture(self, frame, size, scale, smooth, name):
        """The kit's picture of `frame` (a PNG) on an output of `size` device pixels, and
        the rectangle it gives the frame there."""
        path = os.path.join(self.work, f"{name}-rule.png")
        command = [page_test.options.present, "--output", f"{size[0]}x{size[1]}",
                   "--scale", scale, "--frame", frame, "--picture", path]
        if smooth:
            command.append("--smooth")
        done = subprocess.run(command, check=True, capture_output=True, text=True)
        return Image.open(path).convert("RGB"), [int(v) for v in done.stdout.split()]

    def shown_flip(self):
        """The recorded frame of the flip the page stays on once inactive."""
        self.run_frames(WARM_UP_FRAMES)
        self.blur()
        flip = self.wait_until_stopped()
        return os.path.join(self.record(flip), f"frame-{flip:06d}.png")

    def assert_shows_the_rule(self, name, frame, size, scale, smooth):
        expected, rect = self.rule_picture(frame, size, scale, smooth, name)
        shot = self.shot(f"{name}.png")
        self.assertEqual(shot.size, tuple(size))
        self.assert_same(shot, expected, name)
        # The canvas holds the picture's rectangle, no more.
        self.assertEqual(self.page.evaluate(
            "[document.getElementById('screen').width, document.getElementById('screen').height]"),
            rect[2:])

    def test_address_chooses_the_scaling_and_sampling_shown_as_the_kit_does(self):
        for width, height, density, address, scale, smooth in ADDRESS_CASES:
            with self.subTest(address=address, density=density):
                self.page.call("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": density,
                    "mobile": False})
                self.page.load(self.page_file + address)
                self.focus()
                size = (width * density, height * density)
                self.page.wait_for(f"ffxdemo.output[0] === {size[0]}", what="the output's size")
                frame = self.shown_flip()
                name = f"{scale}-{'smooth' if smooth else 'sharp'}-{density}x"
                self.assert_shows_the_rule(name, frame, size, scale, smooth)

    def test_bar_chooses_stretch_shown_as_the_kit_does(self):
        self.page.call("Emulation.setDeviceMetricsOverride", {
            "width": 1000, "height": 700, "deviceScaleFactor": 1, "mobile": False})
        self.page.load(self.page_file)
        self.page.wait_for("ffxdemo.output[0] === 1000", what="the output's size")
        frame = self.shown_flip()
        for control, smooth in (("bar-stretch", False), ("bar-smooth", True)):
            with self.subTest(control):
                self.page.evaluate(f"document.getElementById('{control}').click()")
                self.assertEqual(self.page.evaluate(
                    f"document.getElementById('{control}').getAttribute('aria-pressed')"), "true")
                # Drawn again by the new choice while the program stays inactive.
                self.page.wait_for(
                    "document.getElementById('screen').width === 1000", what="the picture again")
                self.page.evaluate("new Promise((done) => requestAnimationFrame(() => "
                                   "requestAnimationFrame(done)))")
                self.assert_shows_the_rule(control, frame, (1000, 700), "stretch", smooth)


if __name__ == "__main__":
    page_test.main()

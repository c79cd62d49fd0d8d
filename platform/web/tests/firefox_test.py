#!/usr/bin/python3
"""The demo's page in headless Firefox, over WebDriver BiDi, opened alone from a folder of
its own on a 1024 x 768 viewport: the frame exact at a whole-number scale, again after a
resize, its keys, the pointer's tap, the end. It takes the arguments of page_test.py, whose
fixture it uses, and --firefox:

  firefox_test.py --page ffxdemo.html --record ffxdemo-record --pcxtool pcxtool \\
                  --text-ink web_text_ink --pictures assets --firefox firefox-esr
"""

import os
import shutil
import tempfile

import page_test
from firefox import Firefox
from page_test import SCALE, VIEW_H, VIEW_W, WARM_UP_FRAMES, PageCase


class FirefoxTest(PageCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ffx-firefox-")
        self.page_file = os.path.join(self.work, "ffxdemo.html")
        shutil.copyfile(page_test.options.page, self.page_file)
        self.browser = Firefox(page_test.options.firefox)
        self.page = self.browser.open_page(VIEW_W, VIEW_H)
        self.page.load(self.page_file)
        # Headless Firefox never gives its window the system's focus, which a person's
        # window has when the page opens: the page hears it as it would.
        self.focus()

    def test_frame_as_recorded_at_whole_number_scales(self):
        frame, flip, frames = self.shown_and_recorded()
        self.assert_same(frame, self.recorded(frames, flip), f"flip-{flip}")
        # Resized while inactive: drawn again, at the scale of the new size.
        self.page.call("browsingContext.setViewport", {
            "context": self.page.context, "viewport": {"width": 700, "height": 500},
            "devicePixelRatio": 1})
        self.page.wait_for("ffxdemo.output[0] === 700", what="the output at its new size")
        shot = self.shot_until_drawn("resized.png", (700, 500))
        self.assert_same(self.frame_of(shot, 2, (700, 500)), self.recorded(frames, flip),
                         "resized")
        self.assertEqual(self.presented(), flip, "frames presented while inactive")

    def shot_until_drawn(self, name, size):
        """A screenshot once the page has drawn the frame at its new size."""
        for _ in range(50):
            shot = self.shot(name)
            if shot.size == size and shot.getbbox() is not None:
                return shot
        return shot

    def test_space_switches_the_readout_and_a_tap_leaves_it(self):
        # (what is done, the readout shown after)
        steps = [("Space", True), ("mouse", True), ("touch", True), ("Space", False)]
        self.run_frames(10)
        for how, shown in steps:
            with self.subTest(how):
                if how == "Space":
                    self.page.press("Space", " ", 0x20, " ")
                else:
                    self.page.pointer(how, VIEW_W / 2, VIEW_H / 2)
                    self.page.wait_for("document.getElementById('bar').classList"
                                       ".contains('shown')", what="the bar after a tap")
                    self.page.wait_for("getComputedStyle(document.getElementById('bar'))"
                                       ".visibility === 'hidden'", 10, "the bar gone")
                self.run_frames(WARM_UP_FRAMES)
                self.assertEqual(self.readout_shown(f"after-{how}", SCALE), shown)

    def test_escape_ends_with_0(self):
        self.run_frames(10)
        self.page.press("Escape", "Escape", 0x1B)
        self.page.wait_for("window.ffxdemo.exitCode !== null", what="the program's end")
        self.assertEqual(self.page.evaluate("window.ffxdemo.exitCode"), 0)
        self.assertEqual(self.page.evaluate("document.getElementById('ended-text').innerText"),
                         "The demo has ended")
        self.assertTrue(self.page.evaluate(
            "document.querySelector('.drop-hint').getClientRects().length > 0"))


if __name__ == "__main__":
    page_test.main()

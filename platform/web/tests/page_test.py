#!/usr/bin/python3
"""The demo's page in headless Chromium, opened alone from a folder of its own on a
1024 x 768 viewport at one device pixel per CSS pixel.

  page_test.py --page ffxdemo.html --record ffxdemo-record --pcxtool pcxtool \\
               --text-ink web_text_ink \\
               --pictures assets [unittest arguments, e.g. PageTest.test_escape_ends_with_0]

The frames the page shows are compared with those the capture tool records on the
headless back end for the same flip; the page tells how many frames it has presented
(window.ffxdemo.presented) and whether the program waits for input
(window.ffxdemo.waiting), as an inactive one does instead of drawing. On a failure the
screenshots and pictures stay in the test's folder, which the message names.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tests", "tools"))
from browser import Browser, BrowserError  # noqa: E402
from recorded_flips import frame_at  # noqa: E402

FRAME_W, FRAME_H = 320, 240
VIEW_W, VIEW_H = 1024, 768
# On that viewport the frame shows at scale 3 at (32, 24).
SCALE = 3
# Frames the page runs before it is made inactive: enough for the bands to cycle through
# all three track pictures and for the haze to build up.
WARM_UP_FRAMES = 70
# The readout's corner of the frame: white text within these columns and rows.
READOUT_W, READOUT_H = 100, 20
WHITE = (255, 255, 255)
# Chromium without its frame-rate limit: animation frames as fast as the machine allows,
# as on a fast screen.
UNLIMITED_FLAGS = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
# The pace's promise: 60 frames a second within half a percent over any 10 s, whatever the
# rate of the animation frames. The page counts its frames over COUNT_SECONDS with its own
# count of presented frames and its own clock, read in one moment at each end: off by less
# than a frame at either end, COUNT_ERROR frames in all, under a third of the tolerance (the
# promise's 3 frames and that error). A count that comes out low is made again (COUNT_TRIES
# counts at most); one too high fails at once.
PROMISED_RATE, PROMISED_SHARE = 60, 0.005
COUNT_SECONDS = 10
COUNT_ERROR = 1
COUNT_TRIES = 3
# What the readout shows once the page has settled (its first count made); one outside is
# read again a second later, COUNT_TRIES readouts at most.
SETTLED_READOUT = (59.5, 60.5)
# Animation frames a second that show the browser's limit is off (it would give 60).
UNLIMITED_AT_LEAST = 90
# Readouts the test can read, in tenths of frames a second.
READABLE_TENTHS = range(400, 801)

options = None  # the command line's paths


class PageCase(unittest.TestCase):
    """A fresh browser for each test, with the page open alone; and what tests of the page
    look with."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ffx-web-")
        # The page alone, away from the build and the pictures.
        self.page_file = os.path.join(self.work, "ffxdemo.html")
        shutil.copyfile(options.page, self.page_file)
        self.browser = Browser(options.chromium)
        self.page = self.browser.open_page(VIEW_W, VIEW_H)
        self.page.load(self.page_file)

    def tearDown(self):
        self.browser.close()
        result = self._outcome.result
        failed = any(test is self for test, _ in result.failures + result.errors)
        if failed:
            print(f"\nthe test's files are in {self.work}", file=sys.stderr)
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # ---- Helpers ----

    def presented(self):
        return self.page.evaluate("window.ffxdemo.presented")

    def run_frames(self, count):
        start = self.presented()
        self.page.wait_for(f"window.ffxdemo.presented >= {start + count}",
                           what=f"{count} more frames")

    def wait_until_stopped(self):
        """The frame count once the program waits for input, as it does once inactive:
        it presents nothing more until input comes."""
        self.page.wait_for("window.ffxdemo.waiting", what="the program waiting for input")
        return self.presented()

    def blur(self):
        self.page.evaluate("window.dispatchEvent(new Event('blur'))")

    def focus(self):
        self.page.evaluate("window.dispatchEvent(new Event('focus'))")

    def record(self, frames, every=None, readout=False):
        """The capture tool's frames 1..frames (every `every`-th), as a folder."""
        out = os.path.join(self.work, f"record-{frames}")
        command = [options.record, "--frames", str(frames), "--every", str(every or frames),
                   "--pictures", options.pictures, "--out", out]
        if readout:
            command.append("--readout")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        return out

    def recorded(self, folder, flip):
        return Image.open(os.path.join(folder, f"frame-{flip:06d}.png")).convert("RGB")

    def shot(self, name):
        path = os.path.join(self.work, name)
        self.page.screenshot(path)
        return Image.open(path).convert("RGB")

    def placed(self, size, *options_):
        """Where the kit's tool puts the frame on an output of `size` device pixels:
        (left, top, width, height)."""
        done = subprocess.run([options.present, "--output", f"{size[0]}x{size[1]}", *options_],
                              check=True, capture_output=True, text=True)
        return tuple(int(v) for v in done.stdout.split())

    def rule_picture(self, frame, size, *options_):
        """The kit's tool's picture of the 320 x 240 `frame` (an image) on an output of
        `size` device pixels, by the tool's scaling options."""
        source = os.path.join(self.work, "rule-frame.png")
        shown = os.path.join(self.work, "rule-shown.png")
        frame.save(source)
        subprocess.run([options.present, "--output", f"{size[0]}x{size[1]}", *options_,
                        "--frame", source, "--picture", shown], check=True,
                       stdout=subprocess.DEVNULL)
        return Image.open(shown).convert("RGB")

    def frame_of(self, shot, scale=SCALE, size=(VIEW_W, VIEW_H)):
        """The 320 x 240 frame inside a screenshot of `size` device pixels, after checking
        how it is placed: where the kit's rule puts it, at `scale`, every frame pixel a block
        of scale x scale equal pixels, and black around it."""
        self.assertEqual(shot.size, size)
        left, top, width, _ = self.placed(size)
        self.assertEqual(width, FRAME_W * scale, f"the rule's scale on {size}")
        frame, reason = frame_at(shot, left, top, scale)
        self.assertIsNotNone(frame, reason)
        return frame

    def assert_same(self, actual, expected, what):
        difference = ImageChops.difference(actual, expected)
        box = difference.getbbox()
        if box is not None:
            actual.save(os.path.join(self.work, f"{what}-page.png"))
            expected.save(os.path.join(self.work, f"{what}-expected.png"))
            mask = difference.convert("L").point(lambda v: 255 if v else 0)
            Image.composite(Image.new("RGB", actual.size, (255, 0, 255)), expected,
                            mask).save(os.path.join(self.work, f"{what}-diff.png"))
            self.fail(f"{what}: the page's frame differs within {box}")

    def shown_and_recorded(self):
        """After the warm-up, the frame the inactive page shows, its flip, and the folder of
        the capture tool's frames up to that flip."""
        self.run_frames(WARM_UP_FRAMES)
        self.blur()
        flip = self.wait_until_stopped()
        frame = self.frame_of(self.shot("frame.png"))
        return frame, flip, self.record(flip, every=1)

    def readout_shown(self, name, scale=SCALE, size=(VIEW_W, VIEW_H)):
        """Makes the page inactive and tells whether its frame (at `scale` on a page of
        `size` device pixels) carries the readout: white pixels in the top-left corner over
        the recording of the same flip, and nothing else changed. The page is active again
        afterwards."""
        self.blur()
        flip = self.wait_until_stopped()
        frame = self.frame_of(self.shot(f"{name}.png"), scale, size)
        plain = self.recorded(self.record(flip), flip)
        self.focus()
        difference = ImageChops.difference(frame, plain).convert("L").point(
            lambda v: 255 if v else 0)
        box = difference.getbbox()
        if box is None:
            return False
        self.assertLessEqual(box[2], READOUT_W, f"{name}: drawn outside the top-left corner: {box}")
        self.assertLessEqual(box[3], READOUT_H, f"{name}: drawn outside the top-left corner: {box}")
        white = Image.new("RGB", frame.size, WHITE)
        self.assertIsNone(ImageChops.difference(Image.composite(frame, white, difference),
                                                white).getbbox(), f"{name}: not white")
        self.assertGreater(sum(difference.histogram()[255:]), 40, f"{name}: too few pixels")
        return True


class PageTest(PageCase):
    # ---- Tests ----

    def test_frame_as_recorded_at_scale_3(self):
        # A browser with WebAssembly's vector instructions runs the program built for them.
        self.assertEqual(self.page.evaluate("window.ffxdemo.program"), "vector")
        frame, flip, frames = self.shown_and_recorded()

        # Static parts: wherever every recorded frame up to this one shows the background
        # as it is (and it is not see-through there), the page shows the picture file's
        # pixels.
        background_png = os.path.join(self.work, "fondo.png")
        subprocess.run([options.pcxtool, "to-png", os.path.join(options.pictures, "fondo.pcx"),
                        background_png], check=True, stdout=subprocess.DEVNULL)
        background = Image.open(background_png).convert("RGB")
        see_through = background.convert("L").point(lambda v: 255 if v == 0 else 0)
        covered = see_through
        for n in range(1, flip + 1):
            drawn = ImageChops.difference(background, self.recorded(frames, n)).convert("L")
            covered = ImageChops.lighter(covered, drawn.point(lambda v: 255 if v else 0))
        static = ImageChops.invert(covered)
        self.assertGreater(sum(static.histogram()[255:]), FRAME_W * FRAME_H // 4,
                           "a large part of the frame should be static background")
        black = Image.new("RGB", frame.size)
        self.assert_same(Image.composite(frame, black, static),
                         Image.composite(background, black, static), "static")

        # Bands and haze: the whole frame as the headless back end showed the same flip.
        self.assert_same(frame, self.recorded(frames, flip), f"flip-{flip}")

    def test_plain_program_where_wasm_lacks_vectors(self):
        # A browser that refuses the page's probe module has no vector instructions: the page
        # runs the program built without them, which shows the same frames.
        self.page.run_before_load("WebAssembly.validate = () => false;")
        self.page.load(self.page_file)
        self.assertEqual(self.page.evaluate("window.ffxdemo.program"), "plain")
        frame, flip, frames = self.shown_and_recorded()
        self.assert_same(frame, self.recorded(frames, flip), f"flip-{flip}")

    def test_program_unpacked_by_the_page_where_the_browser_cannot(self):
        # Browsers without DecompressionStream, or also without streaming compilation (as
        # those that lack vector instructions may), get the program unpacked by the page.
        cases = [
            ("vector", "delete window.DecompressionStream;"),
            ("plain", "WebAssembly.validate = () => false; delete window.DecompressionStream;"
                      " delete WebAssembly.compileStreaming;"),
        ]
        for program, lacking in cases:
            with self.subTest(program=program):
                # A tab of its own, which runs no script of the case before.
                self.browser.call("Target.closeTarget", {"targetId": self.page.target})
                self.page = self.browser.open_page(VIEW_W, VIEW_H)
                self.page.run_before_load(lacking)
                self.page.load(self.page_file)
                self.assertEqual(self.page.evaluate("window.ffxdemo.program"), program)
                frame, flip, frames = self.shown_and_recorded()
                self.assert_same(frame, self.recorded(frames, flip), f"{program}-flip-{flip}")

    def test_redraws_at_new_size_while_inactive(self):
        # (CSS width, height, device pixels per CSS pixel) -> the frame's scale.
        cases = [
            ((700, 500, 1), 2),
            ((512, 384, 2), 3),  # a high-density screen: scale 3 in device pixels
            ((300, 200, 1), None),  # smaller than the mode: scaled down, aspect kept
        ]
        self.run_frames(WARM_UP_FRAMES)
        self.blur()
        flip = self.wait_until_stopped()
        expected = self.recorded(self.record(flip), flip)
        for (width, height, density), scale in cases:
            with self.subTest(width=width, height=height, density=density):
                self.page.call("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": density,
                    "mobile": False})
                size = (width * density, height * density)
                self.page.wait_for(f"ffxdemo.output[0] === {size[0]}",
                                   what="the output at its new size")
                name = f"resized-{width}x{height}x{density}.png"
                if scale is None:
                    # Scaled down to 266 x 200 at (17, 0), where no whole pixel maps
                    # to one: only its place is checked.
                    shot = self.shot(name)
                    self.assertEqual(shot.crop((0, 0, 17, 200)).getbbox(), None)
                    self.assertEqual(shot.crop((283, 0, 300, 200)).getbbox(), None)
                    self.assertIsNotNone(shot.crop((17, 0, 283, 200)).getbbox())
                    continue
                self.assert_same(self.frame_of(self.shot(name), scale, size), expected, name)
        self.assertEqual(self.presented(), flip, "frames presented while inactive")

    def test_inactive_page_presents_nothing(self):
        # Focus lost: the program stops at once and draws again when the focus returns.
        self.run_frames(10)
        self.blur()
        stopped = self.wait_until_stopped()
        time.sleep(1)
        self.assertEqual(self.presented(), stopped, "frames while the focus was elsewhere")
        self.assertTrue(self.page.evaluate("window.ffxdemo.waiting"), "woke with no input")
        self.focus()
        self.run_frames(10)

        # Page hidden behind another tab, then shown again.
        other = self.browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.page.wait_for("document.hidden", what="the page hidden")
        stopped = self.wait_until_stopped()
        time.sleep(1)
        self.assertEqual(self.presented(), stopped, "frames while the page was hidden")
        self.assertTrue(self.page.evaluate("window.ffxdemo.waiting"), "woke with no input")
        self.browser.call("Target.closeTarget", {"targetId": other})
        self.browser.call("Target.activateTarget", {"targetId": self.page.target})
        self.page.wait_for("!document.hidden", what="the page shown")
        self.run_frames(10)

    def test_space_shows_white_readout(self):
        # Each key-down switches the readout, auto-repeats included: (presses, shown after).
        steps = [
            ("pressed", 0, True),
            ("held with one repeat", 1, True),
            ("held with two repeats", 2, False),
        ]
        self.run_frames(10)
        for name, repeats, shown in steps:
            with self.subTest(name):
                self.page.hold("Space", " ", 0x20, " ", repeats=repeats)
                self.run_frames(WARM_UP_FRAMES)
                self.assertEqual(self.readout_shown(name.replace(" ", "-")), shown)

    def test_one_frame_per_animation_frame(self):
        self.run_frames(10)
        self.page.evaluate("""window.animationFrames = 0;
            (function count() { ++window.animationFrames; requestAnimationFrame(count); })()""")
        start = self.presented()
        self.run_frames(60)
        frames, presented = self.page.evaluate("[window.animationFrames, window.ffxdemo.presented]")
        self.assertLessEqual(presented - start, frames + 1,
                             "more frames presented than the browser drew")

    def test_frames_restyle_and_lay_out_nothing(self):
        # A frame only puts pixels on the canvas: a page that touches its elements' state
        # each frame makes the browser work out its style again, every frame.
        self.page.call("Performance.enable")
        self.run_frames(10)

        def counts():
            metrics = {m["name"]: m["value"]
                       for m in self.page.call("Performance.getMetrics")["metrics"]}
            return metrics["RecalcStyleCount"], metrics["LayoutCount"]

        before = counts()
        self.run_frames(60)
        after = counts()
        # One or two for anything the page changes once (its bar hidden after a while).
        self.assertLessEqual(after[0] - before[0], 2, "style worked out again over 60 frames")
        self.assertLessEqual(after[1] - before[1], 2, "layouts over 60 frames")

    def readout_says(self, frame, plain):
        """The texts "NN.N fps" (READABLE_TENTHS) that the readout in `frame` may be: the
        program's font puts their ink on white pixels only, and every pixel where the frame
        differs from `plain`, the same flip without the readout, is their ink."""
        texts = [f"{tenths / 10:.1f} fps" for tenths in READABLE_TENTHS]
        inks = subprocess.run([options.text_ink, *texts], check=True, capture_output=True,
                              text=True).stdout.splitlines()
        shown, under = frame.load(), plain.load()
        changed = {(x, y) for y in range(READOUT_H) for x in range(READOUT_W)
                   if shown[x, y] != under[x, y]}
        says = []
        for line in inks:
            text, dots = line.split("\t")
            ink = {tuple(int(v) for v in dot.split(",")) for dot in dots.split()}
            if changed <= ink and all(shown[dot] == WHITE for dot in ink):
                says.append(text)
        return says

    def counted_and_shown(self, name):
        """The page's count of presented frames, its clock (in seconds) and the animation
        frames counted, read in one moment, and the frame a screenshot taken right after shows,
        with its flip: the count's own or one made since, as the capture tool records it (but
        for the readout's corner)."""
        presented, at_ms, animation_frames = self.page.evaluate(
            "[window.ffxdemo.presented, performance.now(), window.animationFrames]")
        frame = self.frame_of(self.shot(f"{name}.png"))
        hidden = frame.copy()
        hidden.paste((0, 0, 0), (0, 0, READOUT_W, READOUT_H))
        for flip in range(presented, self.presented() + 1):
            recorded = self.recorded(self.record(flip), flip)
            plain = recorded.copy()
            plain.paste((0, 0, 0), (0, 0, READOUT_W, READOUT_H))
            if ImageChops.difference(hidden, plain).getbbox() is None:
                return presented, at_ms / 1000, animation_frames, frame, recorded
        self.fail(f"{name}: the page shows none of the flips from {presented} on, as recorded "
                  f"(the screenshot is in {self.work})")

    def test_sixty_frames_a_second_without_frame_rate_limit(self):
        self.browser.close()
        self.browser = Browser(options.chromium, UNLIMITED_FLAGS)
        self.page = self.browser.open_page(VIEW_W, VIEW_H)
        self.page.load(self.page_file)
        self.run_frames(10)
        self.page.press("Space", " ", 0x20, " ")
        self.run_frames(30)
        self.page.evaluate("""window.animationFrames = 0;
            (function count() { ++window.animationFrames; requestAnimationFrame(count); })()""")

        counts = []
        first = self.counted_and_shown("count-0")
        while len(counts) < COUNT_TRIES and (not counts or counts[-1][0] < counts[-1][1]):
            time.sleep(COUNT_SECONDS)
            second = self.counted_and_shown(f"count-{len(counts) + 1}")
            seconds = second[1] - first[1]
            frames = second[0] - first[0]
            allowed = PROMISED_RATE * seconds * PROMISED_SHARE + COUNT_ERROR
            expected = PROMISED_RATE * seconds
            animation_rate = (second[2] - first[2]) / seconds
            print(f"\n{frames} frames presented in {seconds:.3f} s: "
                  f"{frames / seconds:.2f} a second ({expected:.0f} +- {allowed:.1f} frames "
                  f"expected), {animation_rate:.0f} animation frames a second", file=sys.stderr)
            self.assertGreater(animation_rate, UNLIMITED_AT_LEAST,
                               "the browser held its animation frames back: this tests nothing")
            self.assertLessEqual(frames, expected + allowed, "frames presented too fast")
            counts.append((frames, expected - allowed))
            first = second
        self.assertGreaterEqual(counts[-1][0], counts[-1][1], "frames presented too slowly")

        # The readout of the last frame counted, which the page showed once settled; one a
        # late timer put off the band is read again a second later, as a low count is.
        for attempt in range(COUNT_TRIES):
            if attempt > 0:
                time.sleep(1.1)
                second = self.counted_and_shown(f"readout-{attempt}")
            says = self.readout_says(second[3], second[4])
            self.assertTrue(says, "the readout is none of "
                            f"{READABLE_TENTHS[0] / 10:.1f} to {READABLE_TENTHS[-1] / 10:.1f} fps")
            print(f"the readout says {' or '.join(says)}", file=sys.stderr)
            if all(SETTLED_READOUT[0] <= float(text.split()[0]) <= SETTLED_READOUT[1]
                   for text in says):
                return
        self.fail(f"the readout says {' or '.join(says)}, {COUNT_TRIES} times outside "
                  f"{SETTLED_READOUT[0]} to {SETTLED_READOUT[1]}")

    def test_pointer_hidden_over_the_frame(self):
        self.run_frames(10)
        self.assertNotEqual(self.page.evaluate(
            "getComputedStyle(document.getElementById('screen')).cursor"), "none")
        self.page.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 500, "y": 300})
        self.page.wait_for("getComputedStyle(document.getElementById('screen')).cursor"
                           " === 'none'", what="no pointer over the canvas")

    def test_escape_ends_with_0_and_starts_again(self):
        self.run_frames(10)
        self.page.press("Escape", "Escape", 0x1B)
        self.page.wait_for("window.ffxdemo.exitCode !== null", what="the program's end")
        self.assertEqual(self.page.evaluate("window.ffxdemo.exitCode"), 0)
        self.assertEqual(self.page.evaluate("document.getElementById('ended-text').innerText"),
                         "The demo has ended")
        # Escape is the demo's own end: the page names no exit code for it.
        self.assertNotIn("exit code", self.page.evaluate(
            "document.getElementById('ended').innerText"))
        self.assertFalse(self.page.evaluate(
            "document.getElementById('ended-detail').getClientRects().length > 0"))
        # A fresh instance of the program with the default pictures.
        self.page.evaluate("document.getElementById('restart').click()")
        self.run_frames(10)
        self.assertTrue(self.page.evaluate("document.getElementById('ended').hidden"))

    def test_wrong_picture_shows_ffx_init_and_ends_with_1(self):
        self.run_frames(10)
        # A background one row short, which the program refuses.
        short = os.path.join(self.work, "short.png")
        Image.new("RGB", (FRAME_W, FRAME_H - 1), (40, 80, 120)).save(short)
        mine = os.path.join(self.work, "mine")
        os.mkdir(mine)
        subprocess.run([options.pcxtool, "from-png", short, os.path.join(mine, "fondo.pcx")],
                       check=True, stdout=subprocess.DEVNULL)
        self.page.drop_files([os.path.join(mine, "fondo.pcx")])

        self.page.wait_for("document.getElementById('box').open", what="a message box")
        self.assertEqual(self.page.evaluate("document.getElementById('box-caption').textContent"),
                         "ERROR")
        self.assertEqual(self.page.evaluate("document.getElementById('box-text').textContent"),
                         "FFX_Init")
        # The program names the cause on its standard error, which the page's console shows,
        # and the box after it.
        console = self.page.console()
        cause = ("error", "fondo.pcx: 320 x 239, but exactly 320 x 240 is needed")
        self.assertIn(cause, console)
        self.assertIn(("error", "ERROR: FFX_Init"), console[console.index(cause):])
        self.assertIsNone(self.page.evaluate("window.ffxdemo.exitCode"), "ended before OK")

        self.page.press("Enter", "Enter", 0x0D, "\r")
        self.page.wait_for("window.ffxdemo.exitCode !== null", what="the program's end")
        self.assertEqual(self.page.evaluate("window.ffxdemo.exitCode"), 1)
        self.assertEqual(self.page.evaluate("document.getElementById('ended-detail').innerText"),
                         "exit code 1")


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--pcxtool", required=True)
    parser.add_argument("--text-ink", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--firefox", default="firefox-esr")
    parser.add_argument("--present", help="the kit's presentation tool (ffx-present)")
    options, rest = parser.parse_known_args()
    if not os.path.isfile(options.page):
        sys.exit(f"no page at {options.page}: build it with the web preset first")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

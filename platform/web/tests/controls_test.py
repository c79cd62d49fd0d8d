#!/usr/bin/python3
"""The page's own controls in headless Chromium: on phones emulated in portrait and
landscape at three device pixels per CSS pixel, with touch and no keyboard (a tap, the bar
of controls, the targets' sizes, the saved picture, the end page); with less motion asked
for; and on the 1024 x 768 desktop page, the platform's keys and the bar's scaling. It takes
the arguments of page_test.py, whose fixture it uses:

  controls_test.py --page ffxdemo.html --record ffxdemo-record --pcxtool pcxtool \\
                   --text-ink web_text_ink --pictures assets [ControlsTest.test_...]
"""

import os
import re
import subprocess
import time

from PIL import Image

import page_test
from page_test import FRAME_H, FRAME_W, SCALE, VIEW_H, VIEW_W, WARM_UP_FRAMES, PageCase

# CSS pixels of the emulated phones, and the frame's whole-number scale on each at
# DENSITY device pixels per CSS pixel (1170 x 2532 and 2532 x 1170 device pixels).
PHONES = {"portrait": (390, 844, 3), "landscape": (844, 390, 4)}
DENSITY = 3
# The side of a target a finger hits, in CSS pixels.
FINGER = 44
# Seconds the bar stays after a tap, and its fade.
BAR_SECONDS, BAR_FADE = 3, 0.5
# The bar's controls, by their element ids.
BAR_CONTROLS = ["bar-fullscreen", "bar-readout", "bar-end", "bar-save", "bar-integer",
                "bar-aspect", "bar-stretch", "bar-sharp", "bar-smooth"]
# The choices of the bar, by their ids: what each says, and its group.
CHOICES = {"bar-integer": ("Whole pixels", "scaling"), "bar-aspect": ("Fill, keep shape", "scaling"),
           "bar-stretch": ("Fill screen", "scaling"), "bar-sharp": ("Sharp", "sampling"),
           "bar-smooth": ("Smooth", "sampling")}
# The name of a saved picture, as the desktop program names its own.
PICTURE_NAME = re.compile(r"ffxdemo-\d{8}-\d{6}\.png")


class ControlsTest(PageCase):
    # ---- Helpers ----

    def emulate(self, phone=None, less_motion=False):
        """Makes the tab a phone held as `phone` says (None: the desktop page), with the
        system's setting for less motion as given, and loads the page again."""
        features = [{"name": "prefers-reduced-motion",
                     "value": "reduce" if less_motion else "no-preference"}]
        if phone is not None:
            self.turn(phone)
            features += [{"name": "hover", "value": "none"}, {"name": "pointer", "value": "coarse"}]
        else:
            self.page.call("Emulation.setDeviceMetricsOverride", {
                "width": VIEW_W, "height": VIEW_H, "deviceScaleFactor": 1, "mobile": False})
        self.page.call("Emulation.setTouchEmulationEnabled",
                       {"enabled": phone is not None, "maxTouchPoints": 5})
        self.page.call("Emulation.setEmulatedMedia", {"features": features})
        self.page.load(self.page_file)

    def turn(self, phone):
        """Holds the emulated phone as `phone` says, and waits for the canvas to follow."""
        width, height, _ = PHONES[phone]
        self.page.call("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": DENSITY, "mobile": True,
            "screenOrientation": {"type": f"{phone}Primary",
                                  "angle": 0 if phone == "portrait" else 90}})
        self.page.wait_for(f"ffxdemo.output[0] === {width * DENSITY}",
                           what=f"the output held {phone}")

    def phone_frame(self, shot, phone):
        width, height, scale = PHONES[phone]
        return self.frame_of(shot, scale, (width * DENSITY, height * DENSITY))

    def frame_place(self, phone):
        """Where the frame lies on the phone's page, in CSS pixels (left, top, right, bottom)."""
        width, height, _ = PHONES[phone]
        left, top, w, h = (v / DENSITY for v in self.placed((width * DENSITY, height * DENSITY)))
        return left, top, left + w, top + h

    def box_of(self, element_id):
        """An element's box on the page in CSS pixels: (left, top, right, bottom)."""
        box = self.page.evaluate(
            f"(() => {{ const b = document.getElementById('{element_id}')"
            ".getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; })()")
        return tuple(box)

    def touch(self, x, y):
        """One finger down and up at (x, y) CSS pixels."""
        self.page.call("Input.dispatchTouchEvent",
                       {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.page.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap(self, element_id):
        left, top, right, bottom = self.box_of(element_id)
        self.assertGreater(right - left, 0, f"{element_id} is not shown")
        self.touch((left + right) / 2, (top + bottom) / 2)

    def tap_frame(self):
        width, height = self.page.evaluate("[innerWidth, innerHeight]")
        self.touch(width / 2, height / 2)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.page.call("Input.dispatchMouseEvent",
                           {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def click_on(self, element_id):
        left, top, right, bottom = self.box_of(element_id)
        self.click((left + right) / 2, (top + bottom) / 2)

    def bar_shown(self):
        return self.page.evaluate(
            "getComputedStyle(document.getElementById('bar')).visibility === 'visible'")

    def wait_bar(self):
        self.page.wait_for("document.getElementById('bar').classList.contains('shown')",
                           what="the bar after a tap")

    def wait_bar_gone(self):
        self.page.wait_for("getComputedStyle(document.getElementById('bar')).visibility"
                           " === 'hidden'", BAR_SECONDS + 5, "the bar gone")

    def shown(self, selector):
        """Whether the first element `selector` finds takes room on the page."""
        return self.page.evaluate(f"document.querySelector('{selector}').getClientRects()"
                                  ".length > 0")

    def send_keys(self, *events):
        """Key events as the keyboard sends them, each (kind, code, key, virtual key, Alt
        held, auto-repeat): a key-down that types gives its text too."""
        for kind, code, key, virtual_key, alt, repeat in events:
            params = {"type": kind, "code": code, "key": key, "modifiers": 1 if alt else 0,
                      "windowsVirtualKeyCode": virtual_key, "nativeVirtualKeyCode": virtual_key,
                      "autoRepeat": repeat}
            if kind == "keyDown" and key == "Enter":
                params["text"] = "\r"
            self.page.call("Input.dispatchKeyEvent", params)

    def shot_until(self, name, accept, seconds=10):
        """A screenshot that `accept` takes, waiting for the page to draw one."""
        until = time.monotonic() + seconds
        while True:
            shot = self.shot(name)
            if accept(shot) or time.monotonic() > until:
                return shot
            time.sleep(0.1)

    # ---- Tests ----

    def test_tap_brings_the_bar_only_and_its_frame_rate_control_switches_the_readout(self):
        self.emulate("portrait")
        for phone in ("portrait", "landscape"):
            with self.subTest(phone):
                if phone == "landscape":
                    self.turn(phone)  # turned while the demo runs: fitted again at once
                width, height, scale = PHONES[phone]
                size = (width * DENSITY, height * DENSITY)
                self.run_frames(10)
                self.tap_frame()
                self.wait_bar()
                # The phone leaves room beside the frame, where the bar covers none of it.
                left, top, right, bottom = self.frame_place(phone)
                bar = self.box_of("bar")
                self.assertTrue(bar[2] <= left or bar[0] >= right or bar[3] <= top or
                                bar[1] >= bottom, f"the bar {bar} covers the frame")
                # A second tap takes the bar away at once.
                self.tap_frame()
                self.page.wait_for("!document.getElementById('bar').classList.contains('shown')",
                                   what="the bar taken away by a tap")
                self.wait_bar_gone()
                self.assertFalse(self.readout_shown(f"{phone}-tapped", scale, size),
                                 "a tap switched the readout")
                for shown in (True, False):
                    self.tap_frame()
                    self.wait_bar()
                    self.tap("bar-readout")
                    self.wait_bar_gone()
                    self.run_frames(5)
                    # At rest: the bar gone, and the frame exact with only the readout over it.
                    self.assertEqual(self.readout_shown(f"{phone}-readout-{shown}", scale, size),
                                     shown, "the frame rate control did not switch the readout")

    def test_bar_full_screen_and_end_answer_touch(self):
        # The turns the page asks of the phone, and whether the browser let it.
        self.page.run_before_load("""window.turns = [];
            const lock = ScreenOrientation.prototype.lock;
            ScreenOrientation.prototype.lock = function (turn) {
              const asked = lock.call(this, turn);
              asked.then(() => window.turns.push(turn + " done"),
                         () => window.turns.push(turn + " refused"));
              return asked;
            };""")
        self.emulate("landscape")
        self.run_frames(10)
        for on in (True, False):
            with self.subTest("full screen" if on else "back"):
                self.tap_frame()
                self.tap("bar-fullscreen")
                self.page.wait_for(f"(document.fullscreenElement !== null) === {str(on).lower()}",
                                   what="the whole screen taken" if on else "the whole screen left")
                self.run_frames(10)
        # Landscape asked for in full screen; a refusal is taken silently.
        self.page.wait_for("window.turns.length > 0", what="a turn asked for")
        self.assertIn(self.page.evaluate("window.turns[0]"),
                      ["landscape done", "landscape refused"])
        self.assertEqual(self.browser.take_events("Runtime.exceptionThrown", self.page.session), [])

        self.tap_frame()
        self.tap("bar-end")
        self.page.wait_for("window.ffxdemo.exitCode !== null", what="the program's end")
        self.assertEqual(self.page.evaluate("window.ffxdemo.exitCode"), 0)
        self.assertEqual(self.page.evaluate("document.getElementById('ended-text').innerText"),
                         "The demo has ended")
        # A touch screen is offered the choice of pictures, not their dropping.
        self.assertTrue(self.shown(".touch-hint"))
        self.assertFalse(self.shown(".drop-hint"))
        self.assertTrue(self.shown("#choose"))

        # A browser that cannot take the whole screen (an iPhone) is not offered it.
        self.page.run_before_load("""for (const name of ["fullscreenEnabled", "webkitFullscreenEnabled"]) {
              Object.defineProperty(Document.prototype, name, { get: () => false });
            }""")
        self.emulate("landscape")
        self.run_frames(10)
        self.tap_frame()
        self.page.wait_for("document.getElementById('bar').classList.contains('shown')",
                           what="the bar after a tap")
        self.assertFalse(self.shown("#bar-fullscreen"))
        self.assertTrue(self.shown("#bar-end"))

    def test_every_control_a_finger_hits_with_a_focus_ring(self):
        self.emulate("portrait")
        self.run_frames(10)
        sizes = {}
        self.tap_frame()
        self.page.wait_for("document.getElementById('bar').classList.contains('shown')",
                           what="the bar after a tap")
        for control in BAR_CONTROLS:
            sizes[control] = self.box_of(control)

        # A picture the program refuses: its box's OK, then the end page's controls.
        short = os.path.join(self.work, "short.png")
        Image.new("RGB", (FRAME_W, FRAME_H - 1), (40, 80, 120)).save(short)
        mine = os.path.join(self.work, "mine")
        os.mkdir(mine)
        subprocess.run([page_test.options.pcxtool, "from-png", short,
                        os.path.join(mine, "fondo.pcx")], check=True, stdout=subprocess.DEVNULL)
        self.page.drop_files([os.path.join(mine, "fondo.pcx")], 195, 422)
        self.page.wait_for("document.getElementById('box').open", what="a message box")
        sizes["box-ok"] = self.box_of("box-ok")
        self.tap("box-ok")
        self.page.wait_for("window.ffxdemo.exitCode === 1", what="the end after OK")
        for control in ("restart", "choose"):
            sizes[control] = self.box_of(control)
        for control, (left, top, right, bottom) in sizes.items():
            with self.subTest(control):
                self.assertGreaterEqual(right - left, FINGER)
                self.assertGreaterEqual(bottom - top, FINGER)

        # A keyboard moves the focus between the end page's controls, each with its ring.
        for key, shift, ringed in (("Tab", 0, "choose"), ("Tab", 8, "restart")):
            with self.subTest(f"{'Shift+' if shift else ''}{key} to {ringed}"):
                for kind in ("keyDown", "keyUp"):
                    self.page.call("Input.dispatchKeyEvent", {
                        "type": kind, "code": key, "key": key, "modifiers": shift,
                        "windowsVirtualKeyCode": 0x09})
                ring = self.page.evaluate(
                    f"(() => {{ const s = getComputedStyle(document.getElementById('{ringed}'));"
                    " return [s.outlineStyle, parseFloat(s.outlineWidth)]; })()")
                self.assertNotEqual(ring[0], "none")
                self.assertGreaterEqual(ring[1], 2)

    def test_saved_picture_is_the_frame_as_recorded(self):
        downloads = os.path.join(self.work, "downloads")
        os.mkdir(downloads)
        self.browser.call("Browser.setDownloadBehavior", {
            "behavior": "allow", "downloadPath": downloads, "eventsEnabled": True})
        self.emulate("portrait")
        self.run_frames(WARM_UP_FRAMES)
        self.blur()
        flip = self.wait_until_stopped()
        self.tap_frame()
        self.tap("bar-save")
        name = self.browser.wait_event("Browser.downloadWillBegin")["suggestedFilename"]
        self.assertRegex(name, PICTURE_NAME)
        # The page says what became of it, as the desktop program's notice does, over the
        # frame's foot and for about two seconds.
        self.assertTrue(self.shown("#saved"))
        self.assertEqual(self.page.evaluate("document.getElementById('saved').textContent"),
                         f"Picture saved: {name}")
        notice, frame = self.page.evaluate(
            "[document.getElementById('saved'), document.getElementById('screen')]"
            ".map((e) => { const r = e.getBoundingClientRect(); return [r.left, r.right, r.bottom]; })")
        self.assertAlmostEqual(notice[0], frame[0], delta=1)
        self.assertAlmostEqual(notice[1], frame[1], delta=1)
        self.assertAlmostEqual(notice[2], frame[2], delta=1)
        self.browser.wait_event("Browser.downloadProgress",
                                match=lambda params: params["state"] == "completed")
        saved = Image.open(os.path.join(downloads, name))
        self.assertEqual(saved.size, (FRAME_W, FRAME_H))
        self.assert_same(saved.convert("RGB"), self.recorded(self.record(flip), flip), "saved")
        self.page.wait_for("document.getElementById('saved').hidden", what="the notice gone")

    def test_less_motion_shows_the_first_frame_still_until_play(self):
        # (how the page is seen, how the person starts it)
        cases = [("portrait", "Play tapped"), (None, "Space"), (None, "Return")]
        first = self.recorded(self.record(1), 1)
        for phone, start in cases:
            with self.subTest(phone=phone, start=start):
                self.emulate(phone, less_motion=True)
                self.page.wait_for("window.ffxdemo.presented >= 1", what="the first frame")
                time.sleep(1)
                self.assertEqual(self.presented(), 1, "frames after the first")
                self.assertTrue(self.page.evaluate("window.ffxdemo.waiting"))
                self.assertTrue(self.shown("#still"))
                self.assertIn("less motion", self.page.evaluate(
                    "document.getElementById('still').innerText"))
                # The first frame where it always is, the line and its Play aside.
                scale, size, density = SCALE, (VIEW_W, VIEW_H), 1
                if phone is not None:
                    width, height, scale = PHONES[phone]
                    size, density = (width * DENSITY, height * DENSITY), DENSITY
                line = tuple(round(v * density) for v in self.box_of("still"))
                expected = self.rule_picture(first, size)
                expected.paste((0, 0, 0), line)
                shot = self.shot("still.png")
                shot.paste((0, 0, 0), line)
                self.assert_same(shot, expected, "still")

                if start == "Play tapped":
                    self.tap("play")
                elif start == "Space":
                    self.page.press("Space", " ", 0x20, " ")
                else:
                    self.page.press("Enter", "Enter", 0x0D, "\r")
                self.run_frames(WARM_UP_FRAMES)
                self.assertFalse(self.shown("#still"))
                # The key that started it is the page's own: the program did not see it.
                self.assertFalse(self.readout_shown(f"started-{start.replace(' ', '-')}",
                                                    scale, size))

    def test_choices_are_words_and_the_one_in_force_is_marked(self):
        self.run_frames(10)

        def marks():
            """Each choice's words, aria-pressed, and whether its check mark shows."""
            return self.page.evaluate("""Object.fromEntries([...document.querySelectorAll(
                '#bar [role="group"] button')].map((b) => [b.id, [b.textContent.trim(),
                b.getAttribute('aria-pressed'),
                getComputedStyle(b, '::before').visibility === 'visible' &&
                getComputedStyle(b, '::before').content.includes('\u2713')]]))""")

        in_force = {"scaling": "bar-integer", "sampling": "bar-sharp"}
        for control in [None, "bar-aspect", "bar-smooth", "bar-stretch", "bar-integer",
                        "bar-sharp", "bar-stretch"]:
            with self.subTest(control or "at the start"):
                if not self.bar_shown():
                    self.click(VIEW_W / 2, VIEW_H / 2)
                    self.wait_bar()
                if control is not None:
                    self.click_on(control)
                    in_force[CHOICES[control][1]] = control
                shown = marks()
                self.assertEqual(set(shown), set(CHOICES))
                for choice, (words, group) in CHOICES.items():
                    chosen = in_force[group] == choice
                    self.assertEqual(shown[choice], [words, str(chosen).lower(), chosen], choice)
        # The groups say what they choose.
        self.assertEqual(self.page.evaluate("""[...document.querySelectorAll(
            '#bar [role="group"]')].map((g) => g.getAttribute('aria-label'))"""),
                         ["Picture size", "Pixels"])

    def test_platform_keys_never_reach_the_program_and_the_page_switches_by_its_own(self):
        alt_down = ("keyDown", "AltLeft", "Alt", 0x12, True, False)
        alt_up = ("keyUp", "AltLeft", "Alt", 0x12, False, False)

        def with_alt(code, virtual_key):
            return [alt_down, ("keyDown", code, "Enter", virtual_key, True, False),
                    ("keyUp", code, "Enter", virtual_key, True, False), alt_up]

        def alone(code, virtual_key, repeats=0, key=None):
            key = key or code
            return ([("keyDown", code, key, virtual_key, False, repeat > 0)
                     for repeat in range(repeats + 1)] +
                    [("keyUp", code, key, virtual_key, False, False)])

        # (what, the events, the platform key's code, whether it switches the whole screen).
        # Of the keys sent the program hears only Alt; the switch is kept from the browser,
        # F12 is the browser's (its developer tools).
        cases = [
            ("Alt+Enter", with_alt("Enter", 0x0D), "Enter", True),
            ("Alt+NumpadEnter", with_alt("NumpadEnter", 0x0D), "NumpadEnter", True),
            ("F11", alone("F11", 0x7A), "F11", True),
            ("F11 held", alone("F11", 0x7A, repeats=3), "F11", True),
            ("Alt let go while Enter repeats",
             [alt_down, ("keyDown", "Enter", "Enter", 0x0D, True, False), alt_up,
              ("keyDown", "Enter", "Enter", 0x0D, False, True),
              ("keyUp", "Enter", "Enter", 0x0D, False, False)], "Enter", True),
            ("F12", alone("F12", 0x7B), "F12", False),
        ]
        # After the page's own listener: whether it kept each key-down from the browser.
        self.page.evaluate("""window.keyDowns = [];
            window.addEventListener("keydown",
                                    (e) => window.keyDowns.push([e.code, e.defaultPrevented]));""")
        self.run_frames(10)
        for what, events, code, switches in cases:
            for on in (True, False) if switches else (False,):
                with self.subTest(what, whole_screen=on):
                    taken = self.page.evaluate("window.ffxdemo.keysTaken")
                    self.page.evaluate("window.keyDowns = []")
                    self.send_keys(*events)
                    # A key of the program's after them: once it has that, it has had the rest.
                    self.send_keys(*alone("KeyQ", 0x51, key="q"))
                    heard = taken + 2 + sum(1 for event in events if event[1] == "AltLeft")
                    self.page.wait_for(f"window.ffxdemo.keysTaken >= {heard}",
                                       what="the program's own key")
                    self.page.wait_for(
                        f"(document.fullscreenElement !== null) === {str(on).lower()}",
                        what="the whole screen taken" if on else "the whole screen left")
                    self.run_frames(10)
                    self.assertEqual(self.page.evaluate("window.ffxdemo.keysTaken"), heard,
                                     "the program heard a platform key")
                    self.assertEqual(self.page.evaluate("document.fullscreenElement !== null"),
                                     on)
                    kept = [prevented for pressed, prevented in
                            self.page.evaluate("window.keyDowns") if pressed == code]
                    self.assertEqual(kept, [switches] * len(kept))
                    self.assertGreater(len(kept), 0)

    def test_bar_chooses_aspect_and_smooth_scaling(self):
        self.run_frames(WARM_UP_FRAMES)
        self.blur()
        flip = self.wait_until_stopped()
        recorded = self.recorded(self.record(flip), flip)
        # Each choice as the kit's tool shows the recorded frame on the 1024 x 768 page.
        steps = [
            ("aspect", "bar-aspect", ["--scale", "aspect"]),
            ("aspect-smooth", "bar-smooth", ["--scale", "aspect", "--smooth"]),
            ("stretch-smooth", "bar-stretch", ["--scale", "stretch", "--smooth"]),
            ("integer-smooth", "bar-integer", ["--smooth"]),
            ("integer", "bar-sharp", []),
        ]
        for name, control, choice in steps:
            with self.subTest(name):
                expected = self.rule_picture(recorded, (VIEW_W, VIEW_H), *choice)
                self.click(VIEW_W / 2, VIEW_H / 2)
                self.click_on(control)
                self.wait_bar_gone()
                shot = self.shot_until(f"{name}.png", lambda shot: shot == expected)
                self.assert_same(shot, expected, name)
        self.assertEqual(self.presented(), flip, "frames presented while inactive")

    def test_loading_line_until_the_first_frame_and_a_line_without_scripts(self):
        # A program that never gets ready: the page says it is loading.
        self.page.run_before_load("WebAssembly.instantiate = () => new Promise(() => {});")
        self.page.load(self.page_file)
        time.sleep(1)
        self.assertEqual(self.presented(), 0)
        self.assertTrue(self.shown("#loading"))
        self.assertEqual(self.page.evaluate("document.getElementById('loading').innerText"),
                         "Loading the demo\u2026")

        self.page.call("Emulation.setScriptExecutionDisabled", {"value": True})
        self.page.load(self.page_file)
        self.assertFalse(self.shown("#loading"))
        self.assertIn("JavaScript", self.page.evaluate("document.body.innerText"))


if __name__ == "__main__":
    page_test.main()

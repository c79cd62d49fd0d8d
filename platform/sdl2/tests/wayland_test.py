#!/usr/bin/python3
"""The demo on a native Wayland screen: sway's headless compositor with one 1024 x 768
output, at each refresh rate given. There the demo shows its frame at scale 3 at (32, 24),
exactly as the capture tool records the same flip, and 60 frames a second within half a
percent whatever the output's rate, counted from screenshots (grim) taken over ten seconds.
Started with --window (at the first rate, sway told to let the window float), its window is
640 x 480, the largest whole-number scale in 85 % of the output, and shows the frame at
scale 2, again exactly as recorded.

  wayland_test.py --bin BIN_DIR --pictures DIR --work DIR [--hz 120 144]

Keys cannot be sent there: a virtual keyboard (wtype) crashes SDL 2.26's Wayland keyboard
code inside xkbcommon, a bare SDL program's as well. So the demo is ended by a signal, and
the tests on an X screen cover the keys.

sway refuses to run as root: run by root, the test runs it as a user id of its own (no
account needed), with a fresh runtime folder of mode 0700; the demo and grim, as root, may
use that folder all the same. Exit code 0 when every rate passes, 1 on a failure (saying
what was wrong; screenshots and logs stay in WORK_DIR).
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "tools"))
from recorded_flips import LONGEST_RECORDING, Recording, ShownFlip, fitted_rate  # noqa: E402

OUTPUT_W, OUTPUT_H = 1024, 768
# Where the 320 x 240 frame shows on that output.
LEFT, TOP, SCALE = 32, 24, 3
# The pace's promise: 60 frames a second within half a percent over any 10 s. The rate shown
# is the slope through the flips of screenshots taken every SHOT_SECONDS for COUNT_SECONDS,
# SETTLE_SECONDS after the first frame of a demo started for the count; its own error must be
# under a third of the tolerance (the promise's and that error), or the count is made again
# with a demo started afresh, as one that comes out low is, or whose screenshots show a frame
# none of the recording's (COUNT_TRIES counts at most). One that comes out too high fails at
# once.
PROMISED_RATE, PROMISED_SHARE = 60, 0.005
COUNT_SECONDS = 10
SHOT_SECONDS = 0.2
SETTLE_SECONDS = 0.5
COUNT_TRIES = 3
# Flips recorded: the demo, started afresh for each count, has made fewer by its last
# screenshot at 60 a second; one that runs too fast has made more, and fails. As many as can be
# told apart.
RECORDED_FLIPS = LONGEST_RECORDING
START_SECONDS = 20  # for the compositor, or the demo's first frame, on a busy machine
STOP_SECONDS = 10
# The user id sway runs as when the test is run by root.
SWAY_UID = 61234
# The window --window opens on the output, and the scale of the frame in it.
WINDOW_W, WINDOW_H, WINDOW_SCALE = 640, 480, 2
PR_SET_PDEATHSIG = 1  # prctl's option: a signal for the child when its parent ends


class Failure(Exception):
    pass


def end_with_test():
    """Run in a child before it starts: it is sent SIGTERM when the test ends, however the
    test ends (a time-out of ctest's included)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise Failure(f"{what} did not happen within {seconds} s")


def stop(process):
    if process is not None and process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(STOP_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Compositor:
    """sway on a headless output of its own at `hz`, with a runtime folder of its own; with
    `floating`, the demo's window floats at the size it asks for, without borders."""

    def __init__(self, hz, work, floating=False):
        # Run by root, sway runs as another user, who must reach its runtime folder: not under
        # the build tree, which may lie in root's own home. The folder goes with close().
        self.runtime = tempfile.mkdtemp(prefix="ffx-wayland-", dir="/tmp")
        self.log_path = os.path.join(work, f"sway-{hz}{'-floating' if floating else ''}.log")
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\n"
                      f"output HEADLESS-1 mode --custom {OUTPUT_W}x{OUTPUT_H}@{hz}Hz\n")
            if floating:
                out.write('for_window [title="^ffxdemo$"] floating enable\n'
                          "default_border none\ndefault_floating_border none\n")
        command = ["sway", "-c", config]
        if os.geteuid() == 0:
            os.chown(self.runtime, SWAY_UID, SWAY_UID)
            # A change of user clears the parent-death signal: set it again after that.
            command = ["setpriv", f"--reuid={SWAY_UID}", f"--regid={SWAY_UID}",
                       "--clear-groups", "--pdeathsig", "TERM", *command]
        os.chmod(self.runtime, 0o700)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
                       "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
                       "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(command, env=environment, cwd="/",
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            preexec_fn=end_with_test)
        try:
            wait_until(lambda: self.display() is not None or self.process.poll() is not None,
                       START_SECONDS, "sway's start")
            if self.display() is None:
                raise Failure(f"sway ended with {self.process.poll()}: {self.log()}")
        except BaseException:
            self.close()
            raise

    def display(self):
        names = [name for name in os.listdir(self.runtime)
                 if name.startswith("wayland-") and not name.endswith(".lock")]
        return names[0] if names else None

    def environment(self):
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.display(),
                           SDL_VIDEODRIVER="wayland")
        return environment

    def screenshot(self, path):
        # Compressed little, so that the shot takes little time.
        subprocess.run(["grim", "-l", "1", path], env=self.environment(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return Image.open(path).convert("RGB")

    def window_rect(self):
        """Where sway shows the demo's window: (left, top, width, height), or None."""
        sockets = [name for name in os.listdir(self.runtime) if name.startswith("sway-ipc")]
        if not sockets:
            return None
        tree = subprocess.run(["swaymsg", "-s", os.path.join(self.runtime, sockets[0]),
                               "-t", "get_tree"], env=self.environment(), check=True,
                              capture_output=True, text=True).stdout
        nodes = [json.loads(tree)]
        while nodes:
            node = nodes.pop()
            if node.get("name") == "ffxdemo":
                rect = node["rect"]
                return rect["x"], rect["y"], rect["width"], rect["height"]
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def log(self):
        with open(self.log_path) as log:
            return "".join(line for line in log.readlines()[-10:] if "[DEBUG]" not in line)

    def close(self):
        stop(self.process)
        shutil.rmtree(self.runtime, ignore_errors=True)


def count_once(hz, options, compositor, recording, attempt):
    """Starts the demo, counts the frames a second it shows, and ends it: (rate, error), or
    None with the reason when a screenshot shows none of the recorded flips where it should."""
    demo_log = os.path.join(options.work, f"demo-{hz}-{attempt}.log")
    with open(demo_log, "w") as log:
        demo = subprocess.Popen([os.path.join(options.bin, "ffxdemo")], cwd=options.pictures,
                                env=compositor.environment(), stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log, preexec_fn=end_with_test)
    try:
        shots = iter(range(1_000_000))

        def look():
            path = os.path.join(options.work, f"shot-{hz}-{attempt}-{next(shots)}.png")
            shown = ShownFlip(lambda: compositor.screenshot(path), LEFT, TOP, SCALE)
            shown.path = path
            if demo.poll() is not None:
                with open(demo_log) as log:
                    raise Failure(f"the demo ended with {demo.poll()}: {log.read()}")
            return shown

        looks = []
        wait_until(lambda: looks.append(look()) or looks[-1].frame is not None, START_SECONDS,
                   "the demo's frame on the screen")
        time.sleep(SETTLE_SECONDS)
        shown = []
        start = time.monotonic()
        while not shown or shown[-1].at - start < COUNT_SECONDS:
            shown.append(look())
            time.sleep(max(0.0, start + len(shown) * SHOT_SECONDS - time.monotonic()))
    finally:
        stop(demo)
    earlier = looks[-1].match(recording) or 0
    for one in shown:
        if one.match(recording, earlier) is None:
            return None, f"{os.path.basename(one.path)}: {one.reason}"
        earlier = one.flip
    for one in [*looks, *shown]:
        os.remove(one.path)
    rate, error = fitted_rate(shown)
    print(f"{hz} Hz: flips {shown[0].flip} to {shown[-1].flip} in "
          f"{shown[-1].at - shown[0].at:.2f} s, {len(shown)} screenshots: {rate:.2f} "
          f"(+- {error:.2f}) frames a second")
    return (rate, error), None


def check_rate(hz, options, recording):
    compositor = Compositor(hz, options.work)
    try:
        promised = PROMISED_RATE * PROMISED_SHARE
        for attempt in range(1, COUNT_TRIES + 1):
            counted, reason = count_once(hz, options, compositor, recording, attempt)
            if counted is None:
                print(f"{hz} Hz: count {attempt} not made: a screenshot shows no frame of the "
                      f"demo's as expected: {reason}")
                continue
            rate, error = counted
            if rate > PROMISED_RATE + promised + error:
                raise Failure(f"{hz} Hz: {rate:.2f} frames a second shown, more than "
                              f"{PROMISED_RATE} + {promised:.1f} (+ {error:.2f})")
            if error < (promised + error) / 3 and rate >= PROMISED_RATE - promised - error:
                return
        raise Failure(f"{hz} Hz: no count of {COUNT_TRIES} showed {PROMISED_RATE} "
                      f"+- {promised:.1f} frames a second within an error under a third of that")
    finally:
        compositor.close()


def check_window(options, recording):
    """--window: a window of the rule's size, the frame in it at the rule's scale."""
    compositor = Compositor(60, options.work, floating=True)
    demo = None
    demo_log = os.path.join(options.work, "demo-window.log")
    path = os.path.join(options.work, "shot-window.png")
    try:
        with open(demo_log, "w") as log:
            demo = subprocess.Popen([os.path.join(options.bin, "ffxdemo"), "--window"],
                                    cwd=options.pictures, env=compositor.environment(),
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                    preexec_fn=end_with_test)
        seen = []

        def shows_frame():
            if demo.poll() is not None:
                with open(demo_log) as log:
                    raise Failure(f"the demo ended with {demo.poll()}: {log.read()}")
            rect = compositor.window_rect()
            if rect is None:
                return False
            left, top, width, height = rect
            window = compositor.screenshot(path).crop((left, top, left + width, top + height))
            shown = ShownFlip(lambda: window, 0, 0, WINDOW_SCALE)
            shown.match(recording)
            seen.append((rect, shown))
            return (width, height) == (WINDOW_W, WINDOW_H) and shown.flip is not None

        try:
            wait_until(shows_frame, START_SECONDS, "the frame in the demo's window")
        except Failure:
            rect, shown = seen[-1] if seen else (None, None)
            raise Failure(f"--window: the window is {rect}, not {WINDOW_W} x {WINDOW_H}, or "
                          f"does not show a frame at scale {WINDOW_SCALE}: "
                          f"{shown.reason if shown else 'no window'}")
        rect, shown = seen[-1]
        print(f"--window: a window of {rect[2]} x {rect[3]} at ({rect[0]}, {rect[1]}) shows "
              f"flip {shown.flip} at scale {WINDOW_SCALE} as recorded")
    finally:
        stop(demo)
        compositor.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--hz", type=int, nargs="+", default=[120, 144])
    options = parser.parse_args()
    options.bin, options.pictures, options.work = (
        os.path.abspath(path) for path in (options.bin, options.pictures, options.work))
    for tool in ("sway", "swaymsg", "grim", "setpriv"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} not found (scripts/install-deps installs it)")
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    recording = Recording(os.path.join(options.bin, "ffxdemo-record"), options.pictures,
                          RECORDED_FLIPS, os.path.join(options.work, "recorded"))
    try:
        for hz in options.hz:
            check_rate(hz, options, recording)
        check_window(options, recording)
    except Failure as failure:
        sys.exit(f"wayland test: {failure}; screenshots and logs in {options.work}")
    finally:
        recording.close()
    shutil.rmtree(os.path.join(options.work, "recorded"), ignore_errors=True)


if __name__ == "__main__":
    main()

"""Which flip a screen shows, found in the capture tool's recording of the same flips; and
from screenshots taken over seconds, how many frames a second the screen shows.

The program's animation is counted in flips, so a screenshot that holds a frame exactly as
recorded tells how many flips the program had made by then: the first of the flips with that
frame since the one an earlier screenshot showed. A fast machine cannot hide a wrong pace
from this: it counts what was shown, not what the program says it did.
"""

import hashlib
import math
import os
import subprocess
import time

from PIL import Image, ImageChops

FRAME_W, FRAME_H = 320, 240
# The longest recording whose every frame is its own. From flip 551 on the picture repeats:
# frame N equals frame N + 710 whenever the bands are in the same phase (710 radians are 113
# turns of their wave to within 3e-5), so a longer recording holds two flips of one frame, and
# a lookup by the frame's digest could not tell them apart.
LONGEST_RECORDING = 550 + 710


class Recording:
    """The first `frames` flips as ffxdemo-record presents them. Frames are compared
    outside the box `hide` (left, top, right, bottom) when given: a readout drawn there
    says what the recording cannot know. The capture tool runs in the background until the
    recording is first used."""

    def __init__(self, record_tool, pictures, frames, folder, hide=None):
        if frames > LONGEST_RECORDING:
            raise ValueError(f"a recording of {frames} flips holds repeated frames; at most "
                             f"{LONGEST_RECORDING} can be told apart")
        self._tool = subprocess.Popen(
            [record_tool, "--frames", str(frames), "--every", "1", "--pictures", pictures,
             "--out", folder], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.frames = frames
        self._folder = folder
        self._hide = hide
        self._flips = None  # digest of a frame's pixels -> the one flip with that frame

    def _loaded(self):
        if self._flips is None:
            _, errors = self._tool.communicate()
            if self._tool.returncode != 0:
                raise RuntimeError(f"ffxdemo-record failed ({self._tool.returncode}): "
                                   f"{errors.decode(errors='replace')}")
            self._flips = {}
            for flip in range(1, self.frames + 1):
                digest = self._digest(self.frame(flip))
                if digest in self._flips:
                    raise RuntimeError(f"recorded flips {self._flips[digest]} and {flip} are one "
                                       "frame: a screenshot of it could be either")
                self._flips[digest] = flip
        return self._flips

    def close(self):
        """Ends the capture tool if it is still recording."""
        if self._tool.poll() is None:
            self._tool.kill()
            self._tool.communicate()

    def frame(self, flip):
        """The frame of flip `flip` as recorded."""
        path = os.path.join(self._folder, f"frame-{flip:06d}.png")
        return Image.open(path).convert("RGB")

    def flip_of(self, frame, after=0):
        """The flip from `after` on whose recorded frame equals `frame` (320 x 240), or
        None."""
        flip = self._loaded().get(self._digest(frame))
        return flip if flip is not None and flip >= after else None

    def _digest(self, frame):
        if self._hide is not None:
            frame = frame.copy()
            frame.paste((0, 0, 0), self._hide)
        return hashlib.sha256(frame.tobytes()).digest()


def frame_at(shot, left, top, scale):
    """The 320 x 240 frame a screenshot shows at (left, top) at a whole-number scale, or
    None with the reason when it is not there exactly: every frame pixel a block of
    scale x scale equal pixels, and black all around."""
    inside = (left, top, left + FRAME_W * scale, top + FRAME_H * scale)
    around = shot.copy()
    around.paste((0, 0, 0), inside)
    lit = around.getbbox()
    if lit is not None:
        return None, f"light outside the frame's place {inside}, within {lit}"
    frame = shot.crop(inside).resize((FRAME_W, FRAME_H), Image.NEAREST)
    blocks = frame.resize((FRAME_W * scale, FRAME_H * scale), Image.NEAREST)
    uneven = ImageChops.difference(blocks, shot.crop(inside)).getbbox()
    if uneven is not None:
        return None, f"not {scale} x {scale} blocks of one colour within {uneven}"
    return frame, None


class ShownFlip:
    """One screenshot: when it was taken, and the frame in it (None, with the reason, when it
    is not in its place). match() finds the flip that frame is, from the flip of an earlier
    screenshot on (None, with the reason, when it is none of the recording's). The time is
    when taking the shot began: the capture comes a nearly steady time after that, while the
    time spent after it, writing the picture, varies with the machine's load."""

    def __init__(self, take_shot, left, top, scale):
        self.at = time.monotonic()
        self.shot = take_shot()
        self.frame, self.reason = frame_at(self.shot, left, top, scale)
        self.flip = None

    def match(self, recording, after=0):
        if self.frame is not None:
            self.flip = recording.flip_of(self.frame, after)
            if self.flip is None:
                self.reason = (f"the frame is none of the first {recording.frames} recorded "
                               f"flips from {after} on (more flips than that already, or a "
                               "frame drawn wrong)")
        return self.flip


def fitted_rate(shown):
    """Frames a second shown over ShownFlips (each with a flip): the slope of the straight line
    through their times and flips (least squares), and the measurement's own error, three
    standard errors of that slope, from how far the flips lie off the line (by up to a frame,
    for the frame up when each shot was taken, and by the time each shot took)."""
    count = len(shown)
    mean_at = sum(s.at for s in shown) / count
    mean_flip = sum(s.flip for s in shown) / count
    spread = sum((s.at - mean_at) ** 2 for s in shown)
    rate = sum((s.at - mean_at) * (s.flip - mean_flip) for s in shown) / spread
    off = sum((s.flip - mean_flip - rate * (s.at - mean_at)) ** 2 for s in shown)
    return rate, 3 * math.sqrt(off / (count - 2) / spread)

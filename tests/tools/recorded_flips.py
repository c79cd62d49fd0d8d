"""Which flip a screen shows, found in the capture tool's recording of the same flips; and
from two screenshots seconds apart, how many frames a second the screen shows.

The program's animation is counted in flips and never repeats a frame, so a screenshot
that holds a frame exactly as recorded tells how many flips the program had made by then.
A fast machine cannot hide a wrong pace from this: it counts what was shown, not what the
program says it did.
"""

import hashlib
import os
import subprocess
import time

from PIL import Image, ImageChops

FRAME_W, FRAME_H = 320, 240


class Recording:
    """The first `frames` flips as ffxdemo-record presents them. Frames are compared
    outside the box `hide` (left, top, right, bottom) when given: a readout drawn there
    says what the recording cannot know."""

    def __init__(self, record_tool, pictures, frames, folder, hide=None):
        subprocess.run([record_tool, "--frames", str(frames), "--every", "1",
                        "--pictures", pictures, "--out", folder],
                       check=True, stdout=subprocess.DEVNULL)
        self.frames = frames
        self._folder = folder
        self._hide = hide
        self._flips = {}  # digest of a frame's pixels -> its flip; None where two share one
        for flip in range(1, frames + 1):
            digest = self._digest(self.frame(flip))
            self._flips[digest] = None if digest in self._flips else flip

    def frame(self, flip):
        """The frame of flip `flip` as recorded."""
        path = os.path.join(self._folder, f"frame-{flip:06d}.png")
        return Image.open(path).convert("RGB")

    def flip_of(self, frame):
        """The flip whose recorded frame equals `frame` (320 x 240), or None."""
        return self._flips.get(self._digest(frame))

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
    """One screenshot: when it was taken (the middle of the time taking it took), the frame
    in it and the flip that frame is (None, with the reason, when it is none of the
    recording's)."""

    def __init__(self, take_shot, recording, left, top, scale):
        before = time.monotonic()
        self.shot = take_shot()
        after = time.monotonic()
        self.at = (before + after) / 2
        self.uncertain = (after - before) / 2
        self.frame, self.reason = frame_at(self.shot, left, top, scale)
        self.flip = None
        if self.frame is not None:
            self.flip = recording.flip_of(self.frame)
            if self.flip is None:
                self.reason = (f"the frame is none of the first {recording.frames} recorded "
                               "flips (more flips than that already, or a frame drawn wrong)")


def shown_rate(first, second):
    """Frames a second shown between two ShownFlips, and how far off it may be for the time
    each screenshot took."""
    seconds = second.at - first.at
    flips = second.flip - first.flip
    off = flips * (first.uncertain + second.uncertain) / max(seconds, 1e-9) ** 2
    return flips / seconds, off


def count_rate(look, seconds, lowest, tries):
    """Counts the frames a second shown between looks (calls of `look`, each giving a
    ShownFlip with a flip) `seconds` apart, again from the last look while the count is
    below `lowest`, `tries` counts at most: another program's load on the machine can slow
    the screen for a count, but nothing makes one too fast. Returns the counts made, each
    (rate, off, first, second)."""
    counts = []
    first = look()
    while len(counts) < tries and (not counts or counts[-1][0] < lowest):
        time.sleep(seconds)
        second = look()
        counts.append((*shown_rate(first, second), first, second))
        first = second
    return counts

"""The recording's lookup of a screenshot's flip: each frame found as the flip it is, and a
recording refused where one frame stands for two flips, or where it is too long for every
frame to be its own. A stand-in for the capture tool writes the frames of each case."""

import os
import stat
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from recorded_flips import FRAME_H, FRAME_W, LONGEST_RECORDING, Recording  # noqa: E402

# Writes frame-NNNNNN.png for --frames N into --out, each one grey of the level the list in
# FAKE_LEVELS gives it, as the capture tool lays them out.
FAKE_TOOL = "#!" + sys.executable + """
import os, sys
from PIL import Image
args = dict(zip(sys.argv[1::2], sys.argv[2::2]))
levels = [int(v) for v in os.environ["FAKE_LEVELS"].split(",")]
os.makedirs(args["--out"], exist_ok=True)
for flip in range(1, int(args["--frames"]) + 1):
    level = levels[flip - 1]
    Image.new("RGB", (%d, %d), (level, level, level)).save(
        os.path.join(args["--out"], "frame-%%06d.png" %% flip))
""" % (FRAME_W, FRAME_H)


def grey(level):
    return Image.new("RGB", (FRAME_W, FRAME_H), (level, level, level))


class RecordedFlipsTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="recorded-flips-")
        self.tool = os.path.join(self.work, "record")
        with open(self.tool, "w") as out:
            out.write(FAKE_TOOL)
        os.chmod(self.tool, os.stat(self.tool).st_mode | stat.S_IXUSR)

    def recording(self, levels):
        os.environ["FAKE_LEVELS"] = ",".join(str(level) for level in levels)
        recording = Recording(self.tool, self.work, len(levels), os.path.join(self.work, "out"))
        self.addCleanup(recording.close)
        return recording

    def test_each_frame_is_found_as_its_flip_from_the_last_on(self):
        recording = self.recording([10, 20, 30, 40])
        cases = [(10, 0, 1), (30, 0, 3), (30, 3, 3), (30, 4, None), (40, 2, 4), (99, 0, None)]
        for level, after, flip in cases:
            with self.subTest(level=level, after=after):
                self.assertEqual(recording.flip_of(grey(level), after), flip)

    def test_a_frame_recorded_twice_is_refused(self):
        recording = self.recording([10, 20, 30, 20, 50])
        with self.assertRaisesRegex(RuntimeError, "flips 2 and 4 are one frame"):
            recording.flip_of(grey(50))

    def test_a_recording_too_long_to_tell_its_frames_apart_is_refused(self):
        with self.assertRaisesRegex(ValueError, f"at most {LONGEST_RECORDING}"):
            Recording(self.tool, self.work, LONGEST_RECORDING + 1, self.work)


if __name__ == "__main__":
    unittest.main()

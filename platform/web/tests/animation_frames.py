#!/usr/bin/python3
"""The times of a page's animation frames in headless Chromium without its frame-rate limit,
written as the intervals between them in microseconds, one a line.

  animation_frames.py --page build/web/bin/ffxdemo.html --frames 3000 --out FILE
                      [--chromium chromium]

Opens the page alone on a 1024 x 768 viewport, lets the demo present a second of frames,
then takes the time of each of the next animation frames from a callback of its own. The
pace's tests replay such a recording (platform/kit/tests/pace_data/).
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402
from page_test import UNLIMITED_FLAGS, VIEW_H, VIEW_W  # noqa: E402

# How long the browser may take for each thousand frames.
SECONDS_PER_THOUSAND = 60


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--frames", type=int, default=3000)
    parser.add_argument("--out", required=True)
    parser.add_argument("--chromium", default="chromium")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ffx-animation-frames-")
    try:
        copy = os.path.join(work, "ffxdemo.html")
        shutil.copyfile(options.page, copy)
        with Browser(options.chromium, UNLIMITED_FLAGS) as browser:
            page = browser.open_page(VIEW_W, VIEW_H)
            page.load(copy)
            page.wait_for("window.ffxdemo.presented >= 60", what="a second of frames")
            times = page.evaluate(f"""new Promise((resolve) => {{
                const times = [];
                (function frame(time) {{
                  times.push(time);
                  if (times.length > {options.frames} + 1) resolve(times);
                  else requestAnimationFrame(frame);
                }})(performance.now());
            }})""", SECONDS_PER_THOUSAND * (1 + options.frames // 1000))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # The first time is the callback's start, not an animation frame's.
    frames = times[1:]
    with open(options.out, "w") as out:
        for before, after in zip(frames, frames[1:]):
            out.write(f"{round((after - before) * 1000)}\n")
    print(f"{len(frames) - 1} intervals, {len(frames) / ((frames[-1] - frames[0]) / 1000):.1f} "
          "animation frames a second", file=sys.stderr)


if __name__ == "__main__":
    main()

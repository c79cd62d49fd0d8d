#!/usr/bin/python3
"""How long the page's main thread works for each frame, from the browser's own trace.

  frame_time.py --page build/web/bin/ffxdemo.html [--seconds 5] [--chromium chromium]

Opens the page alone in headless Chromium on a 1024 x 768 viewport, lets it run for a
second, then records a trace of its renderer for the given time and prints, per frame
the program presented: the animation-frame callback in which the program composes,
copies and shows its frame (median and 95th percentile), and everything the renderer's
main thread did (its tasks added up, divided by the frames).
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

CATEGORIES = ["devtools.timeline", "toplevel", "disabled-by-default-devtools.timeline"]
MAIN_THREAD = "CrRendererMain"


def trace(page, seconds):
    """The trace events of `seconds` of the page running, and the frames it presented."""
    browser = page.browser
    browser.call("Tracing.start", {"traceConfig": {"includedCategories": CATEGORIES},
                                   "transferMode": "ReportEvents"})
    first = page.evaluate("window.ffxdemo.presented")
    time.sleep(seconds)
    frames = page.evaluate("window.ffxdemo.presented") - first
    browser.call("Tracing.end")
    browser.wait_event("Tracing.tracingComplete", seconds=60)
    events = []
    for chunk in browser.take_events("Tracing.dataCollected"):
        events.extend(chunk["value"])
    return events, frames


def main_thread(events):
    """(pid, tid) of the renderer main thread that ran animation frames."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    counts = {}
    for e in events:
        key = (e.get("pid"), e.get("tid"))
        if e.get("name") == "FireAnimationFrame" and names.get(key) == MAIN_THREAD:
            counts[key] = counts.get(key, 0) + 1
    if not counts:
        sys.exit("frame_time: the trace holds no animation frames of the page")
    return max(counts, key=counts.get)


def milliseconds(microseconds):
    return microseconds / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--chromium", default="chromium")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ffx-frame-time-")
    try:
        copy = os.path.join(work, "ffxdemo.html")
        shutil.copyfile(options.page, copy)
        with Browser(options.chromium) as browser:
            page = browser.open_page()
            page.load(copy)
            page.wait_for("window.ffxdemo.presented >= 60", what="a second of frames")
            events, frames = trace(page, options.seconds)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    thread = main_thread(events)
    mine = [e for e in events if (e.get("pid"), e.get("tid")) == thread and e.get("ph") == "X"]
    callbacks = sorted(milliseconds(e["dur"]) for e in mine if e["name"] == "FireAnimationFrame")
    tasks = sum(milliseconds(e["dur"]) for e in mine
                if e["name"] == "RunTask")
    if frames <= 0 or not callbacks:
        sys.exit("frame_time: the page presented no frames while traced")
    p95 = callbacks[min(len(callbacks) - 1, int(len(callbacks) * 0.95))]
    print(f"frames presented: {frames} in {options.seconds:.1f} s "
          f"({frames / options.seconds:.1f} per second)")
    print(f"program's frame (animation-frame callback): median "
          f"{statistics.median(callbacks):.3f} ms, 95th percentile {p95:.3f} ms "
          f"({len(callbacks)} callbacks)")
    print(f"renderer main thread, all its tasks: {tasks / frames:.3f} ms per frame")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Processor time per frame shown: the demo's page against a bare page of ours.

  bench/page_cpu_time.py --page build/web/bin/ffxdemo.html [--seconds 10] [--rounds 3]

Measures (does not test). The bare page (bench/bare_page.html) shows a new 320 x 240 frame
each animation frame with no program: put into a canvas of its own size, drawn scaled by the
browser onto the page's canvas. In alternating rounds each page runs alone in
a fresh headless Chromium on a 1024 x 768 viewport: after a second of frames, the processor
time (user + system) of every process of that browser is read from /proc over SECONDS, and
divided by the frames the page showed meanwhile. Prints each round, then each page's time
per frame over all rounds and the ratio demo / bare. Exit code 0 when everything was
measured, 1 when it could not be, 2 for a wrong command line.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "platform", "web", "tests"))
from browser import Browser, BrowserError  # noqa: E402

WARM_UP_FRAMES = 60
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def tree_ticks(root):
    """Processor time of process `root` and every process below it, in clock ticks: their own
    user and system time, and that of their children that have ended."""
    parents, ticks = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended while the list was read
        pid = int(name)
        parents[pid] = int(fields[1])
        ticks[pid] = sum(int(f) for f in fields[11:15])  # utime, stime, cutime, cstime
    total = 0
    for pid, own in ticks.items():
        ancestor = pid
        while ancestor not in (root, 0, 1) and ancestor in parents:
            ancestor = parents[ancestor]
        if ancestor == root:
            total += own
    return total


def measure(chromium, page_file, seconds):
    """(milliseconds of processor time, frames shown, the program the page runs) of `seconds`
    of the page running."""
    with Browser(chromium) as browser:
        page = browser.open_page()
        page.load(page_file)
        page.wait_for(f"window.ffxdemo.presented >= {WARM_UP_FRAMES}", what="a second of frames")
        program = page.evaluate("window.ffxdemo.program")
        root = browser.pid
        first_ticks = tree_ticks(root)
        first_frames = page.evaluate("window.ffxdemo.presented")
        time.sleep(seconds)
        frames = page.evaluate("window.ffxdemo.presented") - first_frames
        ticks = tree_ticks(root) - first_ticks
    if frames <= 0:
        raise BrowserError(f"{os.path.basename(page_file)} showed no frames while measured")
    return ticks * 1000.0 / TICKS_PER_SECOND, frames, program


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True, help="the demo's page (the web preset's)")
    parser.add_argument("--bare", default=os.path.join(HERE, "bare_page.html"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--chromium", default="chromium")
    options = parser.parse_args()
    if options.seconds <= 0 or options.rounds < 1:
        parser.error("--seconds and --rounds must be positive")
    for path in (options.page, options.bare):
        if not os.path.isfile(path):
            sys.exit(f"page_cpu_time: no page at {path} (the demo's: build the web preset)")

    work = tempfile.mkdtemp(prefix="ffx-page-cpu-")
    try:
        # Each page alone, away from the build and the pictures.
        pages = {}
        for name, path in (("demo", options.page), ("bare", options.bare)):
            pages[name] = os.path.join(work, f"{name}.html")
            shutil.copyfile(path, pages[name])
        totals = {"demo": [0.0, 0], "bare": [0.0, 0]}
        ratios = []
        for round_number in range(1, options.rounds + 1):
            # Which page goes first alternates too, so a drift of the machine within a round
            # weighs on both alike.
            order = ("demo", "bare") if round_number % 2 else ("bare", "demo")
            per_frame = {}
            for name in order:
                milliseconds, frames, program = measure(options.chromium, pages[name],
                                                        options.seconds)
                if name == "demo" and round_number == 1 and program is not None:
                    print(f"the demo's page runs its {program} program", flush=True)
                totals[name][0] += milliseconds
                totals[name][1] += frames
                per_frame[name] = milliseconds / frames
            ratios.append(per_frame["demo"] / per_frame["bare"])
            print(f"round {round_number}: demo {per_frame['demo']:.2f} ms a frame, "
                  f"bare {per_frame['bare']:.2f} ms a frame: {ratios[-1]:.2f} x", flush=True)
    except BrowserError as error:
        sys.exit(f"page_cpu_time: {error}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    demo = totals["demo"][0] / totals["demo"][1]
    bare = totals["bare"][0] / totals["bare"][1]
    print(f"over {options.rounds} rounds of {options.seconds:g} s: demo {demo:.2f} ms a frame "
          f"({totals['demo'][1]} frames), bare {bare:.2f} ms a frame ({totals['bare'][1]} "
          f"frames): {demo / bare:.2f} x (rounds {min(ratios):.2f} to {max(ratios):.2f}, "
          f"median {statistics.median(ratios):.2f})")


if __name__ == "__main__":
    main()

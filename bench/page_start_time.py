#!/usr/bin/python3
"""Time to the first frame: the demo's page against a bare page of ours, on an emulated phone.

  bench/page_start_time.py --page build/web/bin/ffxdemo.html [--rounds 5] [--rates 1,6]

Measures (does not test). Headless Chromium emulates a phone (390 x 844 CSS pixels at 3
device pixels each, touch, no hover). Each page (the demo's, and bench/bare_page.html, which
composes a 320 x 240 frame in JavaScript and draws it scaled) is loaded in a fresh browser
with a new profile (cold), then once more in the same tab (warm), at each CPU slowdown of
--rates (Emulation.setCPUThrottlingRate). The first frame is the first picture drawn onto a
canvas of the page; for each load the script reads from a trace of the renderer:
  busy  the main thread's processor time in tasks from the navigation's start to the first
        frame
  wall  the time from the navigation's start to the first frame
The pages take turns, and which goes first alternates from round to round. Prints each
round, then each figure's median over the rounds for both pages and their ratio. Exit code
0 when everything was measured, 1 when it could not be, 2 for a wrong command line.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "platform", "web", "tests"))
from browser import Browser, BrowserError  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
         "screenOrientation": {"type": "portraitPrimary", "angle": 0}}
FIRST_FRAME = "ffx-first-frame"
# Marks the first picture drawn onto a canvas in the page, however the page draws it, before
# any script of the page's own runs.
WATCH_FIRST_FRAME = f"""(() => {{
  const context = CanvasRenderingContext2D.prototype;
  for (const name of ["drawImage", "putImageData"]) {{
    const draw = context[name];
    context[name] = function (...args) {{
      if (this.canvas.isConnected && performance.getEntriesByName("{FIRST_FRAME}").length === 0) {{
        performance.mark("{FIRST_FRAME}");
      }}
      return draw.apply(this, args);
    }};
  }}
}})();"""
TRACE_CATEGORIES = ["toplevel", "blink.user_timing", "__metadata"]
LOAD_SECONDS = 120


def main_thread_figures(events):
    """(busy, wall) in milliseconds for the load whose first frame the trace `events` hold."""
    marks = [e for e in events if e.get("name") == FIRST_FRAME and e.get("ph") in "RIin"]
    if not marks:
        raise BrowserError("the trace holds no first frame")
    mark = marks[0]
    thread = (mark["pid"], mark["tid"])
    navigation = mark.get("args", {}).get("data", {}).get("navigationId")
    starts = [e["ts"] for e in events if e.get("name") == "navigationStart" and
              (e["pid"], e["tid"]) == thread and e["ts"] <= mark["ts"] and
              e.get("args", {}).get("data", {}).get("navigationId") == navigation]
    if not starts:
        raise BrowserError("the trace holds no start of the navigation")
    begin, end = max(starts), mark["ts"]
    # The thread's processor time in its top-level tasks (a task cut by either end counts in
    # proportion; one inside another counts once). Processor time rather than the tasks'
    # length, so that other work on the machine, which holds the thread back, weighs little.
    spans = sorted((e["ts"], e["ts"] + e.get("dur", 0), e.get("tdur", e.get("dur", 0)))
                   for e in events
                   if e.get("ph") == "X" and e.get("cat") == "toplevel" and
                   (e["pid"], e["tid"]) == thread and e["ts"] < end and
                   e["ts"] + e.get("dur", 0) > begin)
    busy, reached = 0.0, begin
    for start, stop, processor in spans:
        counted_from, counted_to = max(start, reached), min(stop, end)
        if counted_to > counted_from:
            busy += processor * (counted_to - counted_from) / max(stop - start, 1)
            reached = counted_to
    return busy / 1000.0, (end - begin) / 1000.0


def traced_load(browser, page, path):
    """(busy, wall) of one load of `path` in `page`."""
    browser.take_events("Tracing.dataCollected")
    browser.call("Tracing.start", {"transferMode": "ReportEvents", "traceConfig": {
        "includedCategories": TRACE_CATEGORIES, "recordMode": "recordAsMuchAsPossible"}})
    # As Page.load, with time enough for a slowed-down phone.
    browser.take_events("Page.loadEventFired", page.session)
    page.call("Page.navigate", {"url": "file://" + os.path.abspath(path)})
    browser.wait_event("Page.loadEventFired", page.session, seconds=LOAD_SECONDS)
    page.wait_for(f'performance.getEntriesByName("{FIRST_FRAME}").length > 0',
                  seconds=LOAD_SECONDS, what="its first frame")
    browser.call("Tracing.end")
    browser.wait_event("Tracing.tracingComplete", seconds=LOAD_SECONDS)
    events = [e for chunk in browser.take_events("Tracing.dataCollected")
              for e in chunk.get("value", [])]
    return main_thread_figures(events)


def measure(chromium, path, rate, first=""):
    """{(figure, load): milliseconds} of a cold and a warm load of `path` at CPU slowdown
    `rate`, with the script `first` run before the page's own."""
    with Browser(chromium) as browser:
        page = browser.open_page()
        page.call("Emulation.setDeviceMetricsOverride", PHONE)
        page.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page.call("Emulation.setEmulatedMedia", {"features": [
            {"name": "hover", "value": "none"}, {"name": "pointer", "value": "coarse"}]})
        page.call("Emulation.setCPUThrottlingRate", {"rate": rate})
        page.run_before_load(WATCH_FIRST_FRAME + first)
        figures = {}
        for load in ("cold", "warm"):
            figures[("busy", load)], figures[("wall", load)] = traced_load(browser, page, path)
        return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True, help="the demo's page (the web preset's)")
    parser.add_argument("--bare", default=os.path.join(HERE, "bare_page.html"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--rates", default="1,6", help="CPU slowdowns, separated by commas")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--demo-first", default="", metavar="SCRIPT",
                        help="a script the demo's page runs before its own, such as "
                             "'delete window.DecompressionStream;' to time the page's own "
                             "unpacking")
    options = parser.parse_args()
    try:
        rates = [float(r) for r in options.rates.split(",")]
    except ValueError:
        parser.error("--rates takes numbers separated by commas, such as 1,6")
    if options.rounds < 1 or not rates or min(rates) < 1:
        parser.error("--rounds must be positive and every rate at least 1")
    for path in (options.page, options.bare):
        if not os.path.isfile(path):
            sys.exit(f"page_start_time: no page at {path} (the demo's: build the web preset)")

    names = [(f"{figure} {load} {rate:g}x", figure, load, rate)
             for rate in rates for load in ("cold", "warm") for figure in ("busy", "wall")]
    work = tempfile.mkdtemp(prefix="ffx-page-start-")
    try:
        pages = {}
        for name, path in (("demo", options.page), ("bare", options.bare)):
            pages[name] = os.path.join(work, f"{name}.html")
            shutil.copyfile(path, pages[name])
        print(f"the demo's page: {os.path.getsize(options.page) / 1000:.1f} kB", flush=True)
        results = {"demo": {n[0]: [] for n in names}, "bare": {n[0]: [] for n in names}}
        for round_number in range(1, options.rounds + 1):
            order = ("demo", "bare") if round_number % 2 else ("bare", "demo")
            for name in order:
                for rate in rates:
                    first = options.demo_first if name == "demo" else ""
                    figures = measure(options.chromium, pages[name], rate, first)
                    for label, figure, load, of_rate in names:
                        if of_rate == rate:
                            results[name][label].append(figures[(figure, load)])
            line = ", ".join(f"{label} {results['demo'][label][-1]:.0f}/"
                             f"{results['bare'][label][-1]:.0f}" for label, *_ in names)
            print(f"round {round_number} (ms, demo/bare): {line}", flush=True)
    except BrowserError as error:
        sys.exit(f"page_start_time: {error}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"medians over {options.rounds} rounds:")
    for label, *_ in names:
        demo = statistics.median(results["demo"][label])
        bare = statistics.median(results["bare"][label])
        ratios = [d / b for d, b in zip(results["demo"][label], results["bare"][label])]
        print(f"  {label:<15} demo {demo:7.0f} ms, bare {bare:7.0f} ms: {demo / bare:.2f} x "
              f"(rounds {min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    main()

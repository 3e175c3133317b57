#!/usr/bin/python3
"""The web page's frame in headless Chromium: the median time the page's own work takes in a frame
(every live figure's steps and drawing), and the median time between the browser's frames, each
over 30 frames, as the page reports them after settling; first with every live figure and every
overlay on at the programs' values, then with 100 000 particles.
    page_frame_time.py [PAGE]"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import until  # noqa: E402
from harness.browser import Page, chromium  # noqa: E402

OVERLAYS = ("boxpair-field", "boxpair-rays", "boxpair-trail", "boxpair-radians", "boxpair-map")


def frame_time(page):
    """The fountain's readout of the time between frames, once it shows one (a restart clears it)."""
    return until(lambda: page.element("sparkfield-frame-time").text.replace(".", "", 1).isdigit() and
                 float(page.element("sparkfield-frame-time").text), "the time between frames", 30)


def measure(page):
    rounds = []
    for _ in range(5):  # a report every 30 frames; the first two settle in, the last three are kept
        before = page.script("return document.body.dataset.workMs")
        until(lambda: page.script("return document.body.dataset.workMs") != before, "a new report", 30)
        rounds.append((float(page.script("return document.body.dataset.workMs")), frame_time(page)))
    return sorted(r[0] for r in rounds[2:])[1], sorted(r[1] for r in rounds[2:])[1]


if len(sys.argv) > 1:
    os.environ["WEB_PAGE"] = sys.argv[1]
with tempfile.TemporaryDirectory() as profile:
    driver = chromium(profile)
    try:
        page = Page(driver)
        for overlay in OVERLAYS:
            page.show(overlay)
        work, between = measure(page)
        print(f"page, every live figure and overlay on: work {work:.1f} ms a frame, {between:.1f} ms between frames "
              "(goal: under 16.7)")
        print("  by figure (chase, fountain, lives, radians, distance):",
              page.script("return document.body.dataset.workMsByFigure"), "ms")
        page.script("const choice = document.getElementById('sparkfield-count');"
                    "choice.value = '100000'; choice.dispatchEvent(new Event('change'));")
        work, between = measure(page)
        print(f"page, and 100000 particles: work {work:.1f} ms a frame, {between:.1f} ms between frames "
              "(goal: under 16.7)")
    finally:
        driver.quit()

"""The page's chase figures beside the main chase: the radians figure's paths are the native chase
library's, to the float, with the docs' re-centrings; the distance figure's events are the docs'
numbers, and it follows the main chase's rule when that changes; the main chase's map of many
starts gives the native library's first overlap."""
import os
import subprocess

import numpy as np
import pytest

from harness import until
from harness.browser import page_file

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")

PLAYER = (120, 60)
START = (340, 200)
WINDOW = np.array([800, 600], dtype=np.float32)
CENTRE = np.array([400, 300], dtype=np.float32)


def figure_data(*arguments):
    return subprocess.run([os.environ["FIGURE_DATA"], *map(str, arguments)], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def native_path(agent, degrees="180", step="2", frames=600):
    """The main chase's corners, its printed steps summed from the start in binary32 as boxpair adds
    them, put back at the window's centre where the corner leaves the window."""
    corner = np.array(agent, dtype=np.float32)
    path = [corner]
    for line in figure_data("chase", *PLAYER, *agent, frames, degrees, step):
        corner = corner + np.array(line.split(), dtype=np.float32)
        if np.any(corner < 0) or np.any(corner > WINDOW):
            corner = CENTRE
        path.append(corner)
    return np.array(path)


def first_overlap(path):
    overlapping = np.all(np.abs(path - np.array(PLAYER, dtype=np.float32)) < 50, axis=1)
    return int(np.argmax(overlapping)) if overlapping.any() else -1


def as_printed(corner):
    return " ".join(f"{coordinate:g}" for coordinate in corner)


def set_radians_start(page, x, y):
    page.script("""
        for (const [id, value] of [["radians-agent-x", arguments[0]], ["radians-agent-y", arguments[1]]]) {
            const input = document.getElementById(id);
            input.value = value;
            input.dispatchEvent(new Event("change"));
        }""", x, y)


def test_the_radians_figure_draws_the_native_chase_in_radians_and_its_recentrings(page):
    figure = page.script("return radiansFigure")
    assert figure["fled"][0] == list(START)
    assert [as_printed(corner) for corner in figure["fled"][1:]] == figure_data("chase-in-radians", *PLAYER, *START, 600)
    assert figure["recentred"] == [273, 504], "the docs say it is put back at the centre in frames 273 and 504"
    assert "put back at the centre in frames 273 and 504" in page.element("radians-told").text
    # boxpair's own path beside it, grey in the figure, is the main chase's (whose printed steps,
    # to six digits, sum to within rounding of the page's).
    assert np.array(figure["truth"]) == pytest.approx(native_path(START).astype(float), abs=0.005)

    # Another start typed in: the figure is worked out again from there.
    set_radians_start(page, 600, 150)
    figure = page.script("return radiansFigure")
    assert [as_printed(corner) for corner in figure["fled"][1:]] == figure_data("chase-in-radians", *PLAYER, 600, 150, 600)
    # The markers run frame by frame, and stand still while paused.
    until(lambda: int(page.element("radians").get_attribute("data-frame")) > 5, "the radians markers to run")
    pause = page.element("radians-pause")
    page.script("arguments[0].scrollIntoView({block: 'center'})", pause)  # where a click cannot miss it
    pause.click()
    until(lambda: pause.text == "Resume", "the radians figure to say it is paused")
    held = page.element("radians").get_attribute("data-frame")
    page.wait_frames(30)
    assert page.element("radians").get_attribute("data-frame") == held


def test_the_distance_figure_tells_the_docs_events_and_follows_the_main_chases_rule(page):
    facts = page.script("return distanceFigure.facts")
    assert (facts["firstOverlap"], round(facts["overlapPixels"])) == (108, 61)
    assert (facts["leavesRay"], facts["jitterFrom"], facts["within40"]) == (127, 228, 119)
    told = page.element("distance-events").text
    assert "first overlap in frame 108, 61 pixels apart" in told and "leaves its ray in frame 127" in told
    before = page.script("return distanceFigure.distances")

    page.script("location.hash = 'degrees=90'")  # the main chase's link
    until(lambda: page.script("return distanceFigure.degrees") == 90, "the distance figure to follow D = 90")
    after = np.array(page.script("return distanceFigure.distances"))
    assert not np.allclose(after, before)
    offsets = (native_path(START, degrees="90") - np.array(PLAYER, dtype=np.float32)).astype(float)
    # The native steps are printed to six digits, so their sums stray from the page's by rounding.
    assert after == pytest.approx(np.hypot(*offsets.T), abs=0.005)
    assert page.script("return distanceFigure.facts.firstOverlap") == first_overlap(native_path(START, degrees="90"))


def test_the_main_chases_map_gives_each_start_the_native_first_overlap(page):
    page.show("boxpair-map")
    until(lambda: "starts meet the player" in page.element("boxpair-map-status").text, "the map to be worked out")
    assert first_overlap(native_path(START)) == 108
    # The map's starts are the middles of 10-pixel cells; boxpair's own start, (340, 200), is the
    # corner of the cell whose start is (345, 205).
    spacing, cell = 10, (345, 205)
    count = page.script(f"return Module._boxpairOverlapMap(180, 2, {PLAYER[0]}, {PLAYER[1]}, {spacing}, 600)")
    met = page.script(f"return Array.from(new Float32Array(Module.HEAPF32.buffer, Module._boxpairNumbers(), {count}))")
    index = (cell[1] - spacing // 2) // spacing * (800 // spacing) + (cell[0] - spacing // 2) // spacing
    assert met[index] == first_overlap(native_path(cell))

"""The docs' things to try, each a button on the page: what the docs say each does is what the page
then shows. Each test clicks the button as a reader would, then runs the figure a frame at a time
and reads what the page reports of each frame."""
import os

import pytest

from harness import until
from harness.browser import page_file

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")

# The chase from its start, paused, then stepped one frame at a time with the page's own "One
# frame" button: after each frame, the distance between the corners, the toward ray nearest the
# agent (its n, and how far the agent's bearing is off it) and the agent's corner.
CHASE_FRAMES = """
    const frames = arguments[0];
    const state = (which) => Module._boxpairState(which);
    if (document.getElementById("boxpair-pause").textContent === "Pause")
        document.getElementById("boxpair-pause").click();
    document.getElementById("boxpair-restart").click();
    const seen = [];
    for (let frame = 1; frame <= frames; frame++) {
        document.getElementById("boxpair-step-frame").click();
        seen.push({distance: state(10), ray: state(11), off: state(13), agent: [state(2), state(3)]});
    }
    return seen;"""

# The fountain paused at its restart, in fixed frames of 1/60 s, stepped with "One frame": after
# each frame, every point's distance from the spawn point and its height.
FOUNTAIN_FRAMES = """
    const frames = arguments[0];
    if (!document.getElementById("sparkfield-fixed").checked)
        document.getElementById("sparkfield-fixed").click();
    if (document.getElementById("sparkfield-pause").textContent === "Pause")
        document.getElementById("sparkfield-pause").click();
    document.getElementById("sparkfield-restart").click();
    const seen = [];
    for (let frame = 1; frame <= frames; frame++) {
        document.getElementById("sparkfield-step-frame").click();
        const count = Module._sparkfieldPoints();
        const xy = new Float32Array(Module.HEAPF32.buffer, Module._sparkfieldPositions(), 2 * count);
        const ys = [], distances = [];
        for (let i = 0; i < count; i++) {
            ys.push(xy[2 * i + 1]);
            distances.push(Math.hypot(xy[2 * i] - 300, xy[2 * i + 1] - 200));
        }
        seen.push({ys, distances, firstLives: Number(document.getElementById("sparkfield-first-lives").textContent)});
    }
    return seen;"""


def try_button(page, words):
    """Clicks the "Try it" of the thing to try that begins with `words`; returns the link it set."""
    item = page.script("""
        for (const item of document.querySelectorAll("li"))
            if (item.textContent.trim().startsWith(arguments[0]))
                return item.querySelector("button");
        return null;""", words)
    assert item is not None, f'no "Try it" for "{words}"'
    before = page.script("return location.hash")
    item.click()
    if item.get_attribute("data-try"):
        until(lambda: page.script("return location.hash") != before, "the link to be set")
    return page.script("return location.hash")


def ray_held_until_inside(frames):
    """The ray the agent runs in on: it is on it (a thousandth of a radian) from some frame of the
    first 40 until it comes within the lock distance, 56 pixels."""
    inside = next(i for i, frame in enumerate(frames) if frame["distance"] < 56)
    held_from = next(i for i in range(40) if all(abs(f["off"]) < 0.001 and f["ray"] == frames[i]["ray"]
                                                 for f in frames[i:inside]))
    return frames[held_from]["ray"], inside


def test_a_start_at_600_150_runs_in_along_another_ray(page):
    """"Move the agent's start ... to (600, 150): it wanders onto another green ray and runs in
    along that one." boxpair's own start runs in on ray 11."""
    try_button(page, "Move the agent's start")
    assert page.element("boxpair-link").get_attribute("href").endswith("agent=600,150")
    frames = page.script(CHASE_FRAMES, 260)
    ray, inside = ray_held_until_inside(frames)
    assert ray != 11
    assert frames[-1]["distance"] < 50, "it has come onto the player"


def test_pi_for_180_makes_the_agent_flee_and_be_put_back_at_the_centre(page):
    """"Replace theta * 180.f by theta * pi ... the agent flees as in the second figure", which is
    put back at the centre in frame 273."""
    try_button(page, "Replace theta * 180.f")
    frames = page.script(CHASE_FRAMES, 274)
    distances = [frame["distance"] for frame in frames[:272]]
    assert all(later > earlier for earlier, later in zip(distances, distances[1:])), "it runs away, every frame"
    assert frames[272]["agent"] == [400, 300]


def test_a_4_pixel_step_leaves_its_ray_and_stays_about_twice_as_far_out(page):
    """"Make the step 4 pixels long: the agent runs in along the same ray, leaves it about twice as
    far from the player, and the patch it then stays in is about twice as far out": with 2 pixels
    it leaves its ray 23 pixels out and stays 22 to 35 pixels out."""
    try_button(page, "Make the step 4 pixels long")
    frames = page.script(CHASE_FRAMES, 600)
    ray, inside = ray_held_until_inside(frames)
    assert ray == 11
    left = inside + next(i for i, frame in enumerate(frames[inside:]) if abs(frame["off"]) >= 0.01)
    assert 35 < frames[left]["distance"] < 55
    patch = [frame["distance"] for frame in frames[left:]]
    assert 35 < min(patch) and max(patch) < 80


def test_hold_an_arrow_key_gives_the_chase_the_keyboard(page):
    try_button(page, "Hold an arrow key")
    assert page.script("return document.activeElement.id") == "boxpair"


def test_a_pull_of_98_throws_points_up_that_fall_back(page):
    """"Make the pull 98 ...: a real fountain, the points rising and falling back." Points thrown
    up rise above the spawn point and fall back below it within their first second."""
    try_button(page, "Make the pull 98")
    assert page.element("sparkfield-gravity").get_attribute("value") == "98"
    frames = page.script(FOUNTAIN_FRAMES, 61)
    highest = [min(frame["ys"][i] for frame in frames) for i in range(1000)]
    risen = [i for i in range(1000) if highest[i] < 200 - 5]
    fallen_back = [i for i in risen if frames[-1]["ys"][i] > 200]
    assert frames[-1]["firstLives"] == 1000, "all still in their first life"
    # With the program's pull of 9.28 none falls back so soon: it would have to be thrown up at
    # under 5 pixels a second.
    assert len(risen) > 250 and len(fallen_back) > 50


def test_one_speed_keeps_the_ring_a_thin_circle_until_the_first_rebirths(page):
    """"Give every particle the same speed: the ring stays a thin circle until the first rebirths,
    a second in." The program's speeds make a ring about 50 pixels deep by then."""
    try_button(page, "Give every particle the same speed")
    frames = page.script(FOUNTAIN_FRAMES, 62)
    one_second = frames[59]["distances"]
    assert max(one_second) - min(one_second) < 12, "a thin circle"
    assert frames[61]["firstLives"] < 1000 and min(frames[61]["distances"]) < 5, "the first are born again"


def test_seeding_with_the_time_gives_another_first_burst_each_time(page):
    """"Seed rand() with the time ...: a different first burst every run." """
    bursts = []
    for _ in range(2):
        link = try_button(page, "Seed rand() with the time")
        bursts.append((link, page.script(FOUNTAIN_FRAMES, 1)[0]["distances"]))
    (first_link, first), (second_link, second) = bursts
    assert first_link != second_link and first != second

"""The page's particle-lives figure: at the program's values it draws the native library's
particles 0 to 4, frame by frame, with their lifetimes in the key; its knobs give the native
library's particles with other constants, to the bit; a value out of range is left out with a
note; and its markers run through the lives and stand still while paused."""
import os
import struct
import subprocess

import pytest

from harness import until
from harness.browser import page_file

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")


def figure_data(*arguments):
    return subprocess.run([os.environ["FIGURE_DATA"], *map(str, arguments)], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def native_first_lives(count, frames):
    """`figure_data lives` lines, for each particle those of its first life: up to the frame in
    which its remaining lifetime grows, as it is born again."""
    lives = [[] for _ in range(count)]
    reborn = set()
    for line in figure_data("lives", count, frames):
        particle, remaining = int(line.split()[0]), float(line.split()[5])
        life = lives[particle]
        if life and remaining > float(life[-1].split()[5]):
            reborn.add(particle)
        if particle not in reborn:
            life.append(line)
    return lives


def float32(number):
    return struct.unpack("<f", struct.pack("<f", float(number)))[0]


def set_knobs(page, **values):
    """Types the values into the figure's knobs, each followed by its change event, as a reader's Tab."""
    page.script("""
        for (const [name, value] of Object.entries(arguments[0])) {
            const input = document.getElementById("lives-" + name);
            input.value = value;
            input.dispatchEvent(new Event("change"));
        }""", values)
    return page.script("return livesFigure.shown()")


def test_at_the_programs_values_it_draws_the_native_librarys_particles_0_to_4(page):
    shown = page.script("return livesFigure.shown()")
    native = native_first_lives(5, 300)
    for particle, life in enumerate(shown["lives"]):
        drawn = [f"{particle} {frame} {x:g} {y:g} {alpha} {remaining:g}" for frame, x, y, alpha, remaining, _ in life["rows"]]
        assert drawn == native[particle], f"particle {particle}"
    assert [len(life) for life in native] == [107, 201, 219, 122, 166]
    assert shown["key"] == ["particle 0: lives 1.777 s", "particle 1: lives 3.335 s", "particle 2: lives 3.649 s",
                            "particle 3: lives 2.027 s", "particle 4: lives 2.763 s"]


def native_points(frame, seed, constants):
    """The native library's particles 0 to 4 after `frame` frames of 1/60 s, in a fountain of 1000
    born at the centre: [(x, y, alpha)...], to the bit."""
    lines = figure_data("fountain-points", frame, 1000, seed, *constants, 300, 200)[:5]
    return [tuple(float32(number) for number in line.split()) for line in lines]


@pytest.mark.parametrize("knobs, seed, constants", [
    ({"fade": "1"}, 1, (9.28, 50, 99, 1000, 3999, 1)),
    ({"pull": "-40.5", "slowest": "20", "fastest": "140", "shortest": "0.5", "longest": "2.5", "fade": "1.5",
      "seed": "5"}, 5, (-40.5, 20, 140, 500, 2499, 1.5)),
])
def test_a_knob_moved_gives_the_native_librarys_particles_with_those_constants(page, knobs, seed, constants):
    lives = set_knobs(page, **knobs)["lives"]
    assert page.element("lives-note").text == ""
    last_frames = [life["rows"][-1][0] for life in lives]
    for frame in sorted({1, 2, 30, 60, *last_frames}):
        expected = native_points(frame, seed, constants)
        for particle, life in enumerate(lives):
            row = next((row for row in life["rows"] if row[0] == frame), None)
            if row:
                assert tuple(row[1:4]) == expected[particle], f"particle {particle} in frame {frame}"
    # Each life ends where the native particle is born again: the frame after, it is one step
    # from the centre.
    fastest = constants[2]
    for particle, frame in enumerate(last_frames):
        x, y, _ = native_points(frame + 1, seed, constants)[particle]
        assert abs(x - 300) <= fastest / 60 + 1 and abs(y - 200) <= fastest / 60 + 1, f"particle {particle}"
    # The alpha lines stay at 255 while more than the fade time remains, as the title says.
    fade = constants[-1]
    assert all(row[3] == 255 for life in lives for row in life["rows"] if row[4] > fade)
    if seed == 1:  # the fade draws nothing from rand(): the same lives, as the key says
        assert [life["lifetimeMs"] for life in lives] == [1777, 3335, 3649, 2027, 2763]

    page.element("lives-programs-values").click()
    assert page.element("lives-fade").get_attribute("value") == "3"
    assert page.script("return livesFigure.shown().key")[0] == "particle 0: lives 1.777 s"


def test_a_value_out_of_range_is_left_out_with_a_note(page):
    before = page.script("return livesFigure.shown()")
    for knob, value, kept in [("fade", "0", "3"), ("seed", "-1", "1"), ("slowest", "120", "50")]:
        shown = set_knobs(page, **{knob: value})
        assert knob in page.element("lives-note").text
        assert shown["knobs"] == before["knobs"] and shown["lives"] == before["lives"]
        assert page.element(f"lives-{knob}").get_attribute("value") == kept


def test_the_markers_run_through_the_lives_and_stand_still_while_paused(page):
    clock = lambda: float(page.element("lives-clock").text)  # noqa: E731
    fountain_frames = lambda: int(page.element("sparkfield-frame").text)  # noqa: E731
    until(lambda: clock() >= 1.0, "a second of the lives")
    page.element("lives-pause").click()
    held = clock()
    frames = fountain_frames()
    until(lambda: fountain_frames() >= frames + 20, "20 more browser frames")
    assert clock() == held
    page.element("lives-pause").click()
    until(lambda: clock() > held, "the markers to move again")
    # A loop about as long as the longest life, 3.649 s, then again from birth. The markers' time
    # is not the wall's: a frame moves them at most 0.1 s, so a loaded machine's slow frames
    # stretch the loop, and the wait is the harness's generous one.
    until(lambda: clock() < held, "the loop to start again")


def test_working_the_figure_out_leaves_the_live_fountains_sequence_as_it_was(page):
    """The figure seeds and draws rand() for its own fountain; the live fountain, stepped in fixed
    frames across a knob moved here, still draws the native library's points to the bit."""
    points = page.script("""
        document.getElementById("sparkfield-fixed").click();
        if (document.getElementById("sparkfield-pause").textContent === "Pause")
            document.getElementById("sparkfield-pause").click();
        document.getElementById("sparkfield-restart").click();
        const step = () => document.getElementById("sparkfield-step-frame").click();
        for (let frame = 0; frame < 70; frame++)
            step();
        const fade = document.getElementById("lives-fade");
        fade.value = "1";
        fade.dispatchEvent(new Event("change"));
        for (let frame = 70; frame < 150; frame++)
            step();
        const count = Module._sparkfieldPoints();
        return Array.from(new Float32Array(Module.HEAPF32.buffer, Module._sparkfieldPositions(), 2 * count));""")
    assert page.script("return livesFigure.shown().key")[0].startswith("particle 0")
    native = [float32(number) for line in figure_data("fountain-points", 150, 1000, 1, 9.28, 50, 99, 1000, 3999, 3,
                                                       300, 200) for number in line.split()[:2]]
    assert points == native

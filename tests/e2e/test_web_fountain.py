"""The page's fountain with its constants as knobs: in fixed frames of 1/60 s it is the native
particles library's fountain to the bit, at the program's values and at others; it shows the docs'
numbers where the docs say; its state goes in and out as a link; restart clears its readouts at
once; the keyboard moves its spawn point; and a stall moves it by no more than 100 ms."""
import math
import os
import struct
import subprocess

import pytest
from selenium.webdriver.common.keys import Keys

from harness import until
from harness.browser import page_file

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")

# What the readouts show, read in one go, so that no frame runs between them.
READOUTS = """return ["sparkfield-frame", "sparkfield-clock", "sparkfield-first-lives", "sparkfield-particles",
                      "sparkfield-frame-time", "sparkfield-spawn"].map((id) => document.getElementById(id).textContent)
                     .concat([document.getElementById("sparkfield").dataset.age]);"""


def float32(number):
    return struct.unpack("<f", struct.pack("<f", float(number)))[0]


def native_points(frames, count, seed, pull, slowest, fastest, shortest_ms, longest_ms, fade, sx, sy):
    """The native particles library's points after `frames` frames of 1/60 s: [(x, y, alpha)...]."""
    arguments = [frames, count, seed, pull, slowest, fastest, shortest_ms, longest_ms, fade, sx, sy]
    lines = subprocess.run([os.environ["FIGURE_DATA"], "fountain-points", *map(str, arguments)], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    return [(float32(x), float32(y), int(alpha)) for x, y, alpha in (line.split() for line in lines)]


def fixed_frames(page, link, frames):
    """The fountain paused, set by `link` and moved by `frames` clicks of "One frame (1/60 s)", all
    in one script: the notes the link gave, its points [(x, y, alpha)...] and the readouts."""
    notes, positions, alphas = page.script("""
        const [link, frames] = arguments;
        if (document.getElementById("sparkfield-pause").textContent === "Pause")
            document.getElementById("sparkfield-pause").click();
        const notes = [];
        sparkfieldFountain.apply(new URLSearchParams(link), (note) => notes.push(note));
        for (let i = 0; i < frames; i++)
            document.getElementById("sparkfield-step-frame").click();
        const count = Module._sparkfieldPoints();
        return [notes, Array.from(new Float32Array(Module.HEAPF32.buffer, Module._sparkfieldPositions(), 2 * count)),
                Array.from(new Uint8Array(Module.HEAPU8.buffer, Module._sparkfieldAlphas(), count))];""", link, frames)
    points = [(positions[2 * i], positions[2 * i + 1], alpha) for i, alpha in enumerate(alphas)]
    return notes, points, page.script(READOUTS)


@pytest.mark.parametrize("link, frames, native", [
    ("", 150, (1000, 1, 9.28, 50, 99, 1000, 3999, 3, 300, 200)),
    ("gravity=98&speeds=20,140&lifetimes=0.5,2.5&fade=1.5&seed=5&count=3000&spawn=150,100", 200,
     (3000, 5, 98, 20, 140, 500, 2499, 1.5, 150, 100)),
    ("gravity=-40.5&speeds=0,1000&lifetimes=0.001,60&fade=0.25&seed=4294967295&count=500&spawn=600,0", 90,
     (500, 4294967295, -40.5, 0, 1000, 1, 59999, 0.25, 600, 0)),
])
def test_fixed_frames_give_the_native_librarys_fountain_to_the_bit(page, link, frames, native):
    notes, points, readouts = fixed_frames(page, link, frames)
    assert notes == []
    assert readouts[0] == str(frames)
    expected = native_points(frames, *native)
    assert len(points) == len(expected)
    differing = [i for i, (seen, wanted) in enumerate(zip(points, expected)) if seen != wanted]
    assert not differing, f"{len(differing)} points differ, the first {points[differing[0]]} for {expected[differing[0]]}"


def test_with_seed_1_and_the_programs_values_fixed_frames_show_the_docs_numbers(page):
    """The docs: first rebirths in frame 62; at 2 s (frame 120) 703 of 1000 in their first life, a
    ring 82 to 216 pixels out; all born again by frame 241. The ring plot's numbers are the same."""
    seen = page.script("""
        document.getElementById("sparkfield-fixed").click();
        document.getElementById("sparkfield-restart").click();
        const shown = {};
        for (let frame = 1; frame <= 241; frame++) {
            document.getElementById("sparkfield-step-frame").click();
            if ([61, 62, 120, 240, 241].includes(frame))
                shown[frame] = [document.getElementById("sparkfield-first-lives").textContent,
                                document.getElementById("sparkfield-clock").textContent];
        }
        return shown;""")
    assert seen == {"61": ["1000", "1.017"], "62": ["992", "1.033"], "120": ["703", "2.000"],
                    "240": ["7", "4.000"], "241": ["0", "4.017"]}
    ring = page.element("sparkfield-ring")
    nearest, farthest, first_lives = map(float, ring.get_attribute("data-at2s").split())
    assert (round(nearest), round(farthest), first_lives) == (82, 216, 703)
    assert ring.get_attribute("data-all-born-again") == "241"


def test_a_link_sets_the_knobs_and_a_bad_value_is_left_out_with_a_note(page):
    api = "const notes = []; sparkfieldFountain.apply(new URLSearchParams(arguments[0]), (n) => notes.push(n));" \
          "return [notes, sparkfieldFountain.link(), document.getElementById('sparkfield-link').getAttribute('href')," \
          "        document.getElementById('sparkfield-caption').textContent];"
    assert page.script("return sparkfieldFountain.keys") == ["gravity", "speeds", "lifetimes", "fade", "seed", "count", "spawn"]
    notes, link, href, caption = page.script(api, "gravity=98&seed=5")
    assert notes == []
    assert link == "gravity=98&speeds=50,99&lifetimes=1,4&fade=3&seed=5&count=1000&spawn=300,200" and href == "#" + link
    assert [page.element(f"sparkfield-{knob}").get_attribute("value") for knob in ("gravity", "seed")] == ["98", "5"]
    assert "pull of 98 pixels" in caption and "A thousand points burst from the centre" in caption

    notes, link, href, caption = page.script(api, "gravity=98000&speeds=90,50&lifetimes=4,1&seed=-1&count=many"
                                                  "&spawn=700,100&fade=&hue=3&count=100000")
    # Each bad value of its own, in the link's order; "hue" is nobody's, which the page notes.
    assert [note.split("=")[0].removeprefix("The link's ") for note in notes] == \
        ["gravity", "speeds", "lifetimes", "seed", "count", "spawn", "fade"], notes
    assert notes[0].startswith("The link's gravity=98000 was left out: ") and all(note.endswith(".") for note in notes)
    assert link == "gravity=98&speeds=50,99&lifetimes=1,4&fade=3&seed=5&count=100000&spawn=300,200" and href == "#" + link
    assert "A thousand" not in caption and caption.startswith("100,000 points burst from the centre")
    page.script(api, "spawn=20,30")
    assert "from (20, 30)" in page.element("sparkfield-caption").text


def test_restart_clears_every_readout_at_once(page):
    until(lambda: int(page.element("sparkfield-frame").text) >= 60 and page.element("sparkfield-frame-time").text != "–",
          "60 frames and a frame time")
    readouts = page.script("document.getElementById('sparkfield-restart').click();" + READOUTS)
    assert readouts == ["0", "0.000", "1000", "1000", "–", "300, 200", "0"]
    until(lambda: int(page.element("sparkfield-frame").text) >= 1, "the new fountain's first frame")


def test_the_arrow_keys_move_the_spawn_point_while_the_picture_has_the_focus(page):
    field = page.element("sparkfield")
    assert field.get_attribute("tabindex") == "0" and field.get_attribute("aria-label")
    page.element("sparkfield-pause").click()  # the focus on a button: the keys are not the fountain's
    page.actions().send_keys(Keys.ARROW_LEFT * 3).perform()
    assert page.element("sparkfield-spawn").text == "300, 200"
    page.element("sparkfield-pause").click()
    field.send_keys(Keys.ARROW_LEFT * 20 + Keys.ARROW_UP + Keys.SHIFT + Keys.ARROW_DOWN + Keys.NULL)
    assert page.element("sparkfield-spawn").text == "100, 191"
    assert page.element("sparkfield-link").get_attribute("href").endswith("&spawn=100,191")
    assert "from (100, 191)" in page.element("sparkfield-caption").text
    until(lambda: sum(1 for x, y, _ in page.lit_pixels()[0] if math.dist((x, y), (100, 191)) < 20) >= 10,
          "points born where the keys put the spawn point")
    page.element("sparkfield-centre").click()
    assert page.element("sparkfield-spawn").text == "300, 200"
    assert "from the centre" in page.element("sparkfield-caption").text


def test_a_stall_of_3_seconds_moves_the_fountain_by_at_most_100_ms(page):
    """As after a hidden tab: the fountain takes no one step longer than 100 ms of its own time,
    so that the points do not all run out and are born again together, a hollow ring."""
    page.element("sparkfield-restart").click()
    before, after, first_lives = page.script("""
        const clock = () => Module._sparkfieldReadout(1);
        sparkfieldFountain.frame(16, performance.now());
        const before = clock();
        sparkfieldFountain.frame(3000, performance.now());
        return [before, clock(), Module._sparkfieldReadout(2)];""")
    assert 0 < after - before <= 0.1 + 1e-9, f"a 3 s stall moved the fountain by {after - before:.3f} s"
    assert first_lives == 1000

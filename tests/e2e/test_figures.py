"""The figures of docs/how-it-works.md for starts other than boxpair's own, as a reader who moves
the agent's start in main.cpp makes them: figures/make_figures.py --starts takes boxpair's lines
from the rule's library and draws its frames, so that boxpair need not be built anew. Each start
gives its figures, then fails the page's check in one line, as the page tells of another start;
one whose first frame cannot be read is refused in one line. Never a traceback. (The `figures`
test holds the page's own start, byte for byte.)"""
import os
import re
import subprocess

import pytest
from PIL import Image

from harness.programs import RELEASE_BUILD, ROOT

MAKE_FIGURES = os.path.join(ROOT, "figures", "make_figures.py")
PICTURES = ("boxpair.gif", "chase-distance.png", "chase-in-radians.png", "chase-path.png", "particle-lives.png",
            "sparkfield-moments.png", "sparkfield.gif", "sparkfield.png")
NONE = "none in the first 600 frames"


@pytest.fixture(scope="module")
def figure_data():
    path = os.environ.get("FIGURE_DATA") or os.path.join(RELEASE_BUILD, "figures", "figure_data")
    if not os.access(path, os.X_OK):
        pytest.skip(f"{path} is not built: build the target figure_data, or name it in FIGURE_DATA")
    return path


def make_figures(figure_data, folder, starts):
    """make_figures.py's status, and its standard error, which must hold no traceback."""
    done = subprocess.run(["/usr/bin/python3", MAKE_FIGURES, "--starts", starts, str(folder), figure_data],
                          capture_output=True, text=True, timeout=240)
    assert "Traceback" not in done.stderr, done.stderr
    return done.returncode, done.stderr.splitlines()


def frames_in(value):
    """The frames in "3", "3 and 5", "3, 5 and 7"."""
    return [int(frame) for frame in re.split(", | and ", value)]


def numbers(folder):
    with open(folder / "numbers.txt") as made:
        return dict(line.split(": ", 1) for line in made.read().splitlines())


@pytest.mark.parametrize("starts, facts", [
    # The page's first thing to try: the radians chase is put back at the centre three times.
    ("120,60,600,150", lambda said: len(frames_in(said["radians re-centred in frames"])) == 3
     and said["jitter from frame"] == NONE),
    # The player half out of the window: the agent runs in past its corner, out of the window, and
    # back from the centre; the squares part again.
    ("-20,60,340,200", lambda said: "squares part again in frame" in said
     and "agent put back at the centre in frames" in said and said["within 40 pixels from frame"] == NONE),
    # The agent starting on the player: it runs straight away along θ = 0, out of the window, and
    # again from the centre, onto no ray.
    ("400,300,400,300", lambda said: said["first overlap frame"] == "0" and said["locked frame"] == NONE),
], ids=["agent at (600, 150)", "player half out", "agent on the player"])
def test_another_start_gives_its_figures_and_says_in_one_line_that_the_page_tells_of_another(
        figure_data, tmp_path, starts, facts):
    status, said = make_figures(figure_data, tmp_path, starts)
    assert status == 1 and len(said) == 1, said
    assert "does not state what the programs now do" in said[0]
    for name in PICTURES:
        with Image.open(tmp_path / name) as picture:
            picture.verify()
    assert facts(numbers(tmp_path)), numbers(tmp_path)


@pytest.mark.parametrize("starts, reason", [
    ("120,60,900,100", "put back at the centre"),  # the first frame shows the agent put back at the centre
    ("900,700,100,100", "blue square is not in boxpair's first frame"),  # the player out of the window
    ("120,60,340.5,200", "whole pixels"),  # drawn from a whole pixel, it cannot be read back
], ids=["agent outside", "player outside", "half a pixel"])
def test_a_start_whose_first_frame_cannot_be_read_is_refused_in_one_line(figure_data, tmp_path, starts, reason):
    status, said = make_figures(figure_data, tmp_path, starts)
    assert status == 1 and len(said) == 1, said
    assert said[0].startswith("figures: ") and reason in said[0]

"""What both programs do alike wherever they run: the window, its picture at any size, the ways
to end it, and a start with nothing to open a window on."""
import gzip
import os
import re
import subprocess
import time

import pytest
from PIL import Image

from harness import until
from harness.pictures import assert_shows_its_picture, farthest_lit, fountain_around, lit_pixels
from harness.programs import BOXPAIR, FAILURE_LINES, ROOT, SPARKFIELD


def test_opens_its_window_with_its_title_and_size(run, program):
    assert run.window.get_wm_name() == program.title
    assert run.size() == program.size


def test_shows_its_picture(run):
    assert_shows_its_picture(run)


@pytest.mark.places("bare", "openbox", "weston", "wine", "package")
def test_keeps_its_picture_right_after_a_resize(run):
    assert_shows_its_picture(run)
    run.resize(1000, 700)
    assert_shows_its_picture(run)
    assert run.size() == (1000, 700)


def test_ends_with_status_zero_on_a_close_request(run, program):
    """The request comes once the first frame is on screen, so that an ending before any frame
    is not taken for a clean one; a key other than its ending key has ended nothing before."""
    assert_shows_its_picture(run)
    run.tap("q" if program.ending_key else "Escape")
    assert_shows_its_picture(run)
    run.request_close()
    run.assert_ended_cleanly()
    run.assert_untouched()


# Weston gives the keyboard to a window when it sees fit, and a key sent before then is lost:
# there the test would judge the compositor, not the program.
@pytest.mark.places("bare", "openbox", "wine", "package")
def test_ends_on_its_ending_key_after_that_frames_line(start):
    """It ends as the key goes down: the key is still held when it has ended."""
    run = start(BOXPAIR)
    assert run.wait_lines(120)
    run.press(BOXPAIR.ending_key)
    try:
        run.assert_ended_cleanly()
    finally:
        run.release(BOXPAIR.ending_key)
    run.assert_untouched()


@pytest.mark.places("bare", "package")
def test_ignores_its_arguments(start, program):
    run = start(program, ["--help", "-x", "\x01garbage"])
    assert_shows_its_picture(run)
    run.request_close()
    run.assert_ended_cleanly()
    run.assert_untouched()


@pytest.mark.places("bare", "package")
def test_fails_with_one_line_and_status_one_where_no_window_can_open(place, program):
    unset = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
    for display, reason in ((None, FAILURE_LINES["no display"]), ("", FAILURE_LINES["no display"]),
                            (":9999", FAILURE_LINES["unreachable display"].format(":9999"))):
        ended = subprocess.run(place.command(program), capture_output=True, text=True, timeout=30,
                               env=unset if display is None else {**os.environ, "DISPLAY": display})
        assert (ended.returncode, ended.stdout, ended.stderr) == (1, "", f"{program.name}: {reason}\n")


@pytest.mark.places("bare", "package")
def test_sparkfield_keeps_the_pace_of_real_time(start):
    """All points are born in the first frame, the fastest at 99 pixels a second, so t seconds on
    the farthest lies 99·t pixels out, give or take what the pull adds (9.28·t², generously). The
    frame judged comes after a first frame seen at `first` and after `before` (two changes of
    picture since), and before `after`; the clock starts after the program does: t lies between
    before - first and after - started, bounds a slower machine only widens. A fixed step per
    frame instead of the clock's time runs the fountain too fast or too slow for the display."""
    run = start(SPARKFIELD)
    first = until(lambda: farthest_lit(run.picture(), 300, 200) is not None and time.monotonic(), "a first frame")
    time.sleep(0.8)  # the span the fountain is judged over
    before = time.monotonic()
    picture = until(run.picture, "a picture")
    for _ in range(2):
        picture = until(lambda shown=picture: (now := run.picture()) != shown and now, "a new frame")
    after = time.monotonic()
    shortest, longest = before - first, after - run.started
    farthest = farthest_lit(picture, 300, 200)
    if longest < 1.5:  # until then every point is inside the window, and few share a pixel
        assert lit_pixels(picture) >= 800, "fewer points than the thousand born"
    assert 99 * shortest - 9.28 * shortest**2 - 2 <= farthest <= 99 * longest + 9.28 * longest**2 + 2, \
        f"the farthest point is {farthest:.0f} pixels out between {shortest:.2f} and {longest:.2f} s after the start"


@pytest.mark.places("bare")
def test_capture_script_saves_a_picture_and_an_animation_of_a_window(place, tmp_path):
    """`scripts/capture.sh`, which starts a virtual display of its own (the place's goes unused)."""
    for output in (tmp_path / "fountain.png", tmp_path / "fountain.gif"):
        subprocess.run([os.path.join(ROOT, "scripts", "capture.sh"), "sparkfield", "0.5", output], check=True,
                       capture_output=True, timeout=120)
        with Image.open(output) as picture:
            assert picture.size == SPARKFIELD.size and fountain_around(picture.convert("RGB"), 300, 200)
            assert getattr(picture, "n_frames", 1) == (30 if output.suffix == ".gif" else 1)


def as_pattern(failure_line):
    """A line of FAILURE_LINES as a pattern: what "{}" and "(...)" stand for, any words."""
    return re.escape(failure_line).replace(re.escape("{}"), ".+").replace(re.escape("..."), ".+")


def installed_page(place, program):
    """Where the package put the program's manual page."""
    return os.path.join(place.folder, "..", "share", "man", "man1", f"{program.name}.1.gz")


def shown_page(place, program):
    """The installed manual page as `man` shows it, each paragraph on one line."""
    return subprocess.run(["man", "--nh", "--nj", "-l", installed_page(place, program)],
                          env={**os.environ, "MANWIDTH": "1000"}, capture_output=True, text=True, check=True).stdout


def shown_section(shown, heading):
    """The lines under a heading of a shown manual page, up to the next heading."""
    return re.split(r"\n[A-Z][A-Z ]+\n", shown.split(f"\n{heading}\n", 1)[1], maxsplit=1)[0].splitlines()


@pytest.mark.places("package")
def test_its_manual_page_gives_the_statuses_and_lines_it_ends_with(place, program):
    """The installed page's EXIT STATUS lists 0 and 1, no more, and quotes each line the program
    can end with (whole, or the part the system does not fill in), and no line it cannot. As `man`
    shows it, every line stands under a status, indented past its number."""
    page_file = installed_page(place, program)
    with gzip.open(page_file, "rt", encoding="utf-8") as page:
        section = page.read().split(".SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
    assert re.findall(r"^\.TP\n\.B (\S+)$", section, re.M) == ["0", "1"]
    own = {name: line for name, line in FAILURE_LINES.items() if name != "unwritable" or program.prints_steps}
    listed = set()
    for quoted in re.findall(r'^\.IR? "([^"]+)"', section, re.M):
        if quoted.startswith(f"{program.name}: "):
            found = [name for name, line in own.items() if re.fullmatch(as_pattern(line), quoted[len(program.name) + 2:])]
        else:
            found = [name for name, line in own.items() if quoted in line]
        assert found, f"the page quotes {quoted!r}, which {program.name} never writes"
        listed.update(found)
    assert listed == set(own), f"the page leaves out {sorted(set(own) - listed)}"

    statuses, number_column = [], None
    for line in filter(str.strip, shown_section(shown_page(place, program), "EXIT STATUS")):
        indent = len(line) - len(line.lstrip())
        if entry := re.match(r" +([01]) +\S", line):
            statuses.append(entry[1])
            number_column = indent
        else:
            assert statuses and indent > number_column, f"{line.strip()!r} does not stand under a status"
    assert statuses == ["0", "1"]


NUMBER = re.compile(r"\d+(?:\.\d+)?|\b(?:two|three|four|five|six|seven|eight|nine|ten|hundred|thousand)\b", re.I)


def readme_description(program):
    """The README's paragraph on the program: the text under its heading, without pictures,
    links' targets or examples in code."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        section = readme.read().split(f"\n## {program.name}: ", 1)[1].split("\n## ", 1)[0]
    paragraph = next(block for block in section.split("\n\n") if block.startswith(("A ", "An ")))
    return re.sub(r"`[^`]*`|\]\([^)]*\)", "", paragraph)


@pytest.mark.places("package")
def test_its_manual_page_describes_it_with_the_readmes_numbers(place, program):
    """The installed page's DESCRIPTION and the README's paragraph give the same sizes, counts,
    speeds and times in the same order, so that neither can lose or change one alone: the README's
    are the ones the other tests hold the program to."""
    description = "\n".join(shown_section(shown_page(place, program), "DESCRIPTION"))
    assert NUMBER.findall(description) == NUMBER.findall(readme_description(program))

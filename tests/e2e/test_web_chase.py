"""The web page's chase with the rule's constants as knobs, as a reader turns them: its lines,
byte for byte the native chase library's at the same values; its state as a link; its readouts
cleared by a restart; its squares kept on the picture however they are dragged."""
import os
import subprocess

import pytest
from selenium.webdriver.common.keys import Keys

from harness import until
from harness.browser import Page, page_file

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")

READOUTS = ("boxpair-theta", "boxpair-phi", "boxpair-step", "boxpair-distance", "boxpair-ray")


def opened_at(browser, link):
    """The page opened afresh from a link to a state of the chase."""
    browser.get("about:blank")
    browser.get("file://" + os.path.abspath(page_file()) + link)
    page = Page.__new__(Page)
    page.driver = browser
    until(lambda: page.script("return document.body.dataset.ready") == "yes", "the page to start")
    return page


def native_lines(count, player=(120, 60), agent=(340, 200), degrees="180", step="2"):
    """The chase's first lines, as the native chase library prints them by the rule given."""
    return subprocess.run([os.environ["FIGURE_DATA"], "chase", *map(str, player), *map(str, agent), str(count),
                           degrees, step], check=True, capture_output=True, text=True).stdout.splitlines()


def run_paused(page, frames):
    """The chase run on from where it stands for about `frames` frames, then paused: its lines."""
    if page.element("boxpair-pause").text == "Resume":
        page.element("boxpair-pause").click()
    page.wait_frames(frames)
    page.element("boxpair-pause").click()
    return page.lines()


def turn(page, knob, value):
    field = page.element(knob)
    field.clear()
    field.send_keys(value, Keys.TAB)  # a number box is taken when it loses the focus


@pytest.mark.parametrize("degrees,step", [("90", "3.5"), ("3.14159", "2")])
def test_at_knobs_other_than_boxpairs_the_lines_are_the_native_librarys_at_the_same_values(page, degrees, step):
    page.element("boxpair-pause").click()
    turn(page, "boxpair-degrees", degrees)
    turn(page, "boxpair-length", step)
    assert page.frames() == 0 and page.lines() == [], "a knob did not restart the chase"
    # At D = 3.14159 the angle is used as radians: the agent flees, leaves and is put back.
    lines = run_paused(page, 400)
    assert len(lines) >= 400 and lines == native_lines(len(lines), degrees=degrees, step=step)
    assert page.element("boxpair-link").get_attribute("href").endswith(
        f"#degrees={degrees}&step={step}&player=120,60&agent=340,200")


def test_a_link_sets_the_chase_and_a_bad_value_leaves_a_note_and_a_working_page(browser):
    page = opened_at(browser, "#agent=600,150")
    assert page.script("return document.getElementById('link-notes').textContent") == "", "a note on a good link"
    page.element("boxpair-pause").click()
    page.element("boxpair-restart").click()
    page.element("boxpair-step-frame").click()
    assert page.lines() == native_lines(1, agent=(600, 150))
    assert page.element("boxpair-link").get_attribute("href").endswith("#degrees=180&step=2&player=120,60&agent=600,150")

    # A link changed in place: the knobs it names, kept apart from the one out of range.
    page.script("location.hash = '#degrees=abc&step=3.5&player=200,300'")
    until(lambda: "degrees" in page.element("boxpair-link").get_attribute("href") and
          "step=3.5" in page.element("boxpair-link").get_attribute("href"), "the link to be applied")
    note = 'The link\'s degrees, "abc", is not a number from 3.14159 to 720, so the chase keeps 180.'
    until(lambda: note in page.script("return document.body.innerText"), "the note on the bad value, shown")
    lines = run_paused(page, 120)
    assert lines == native_lines(len(lines), player=(200, 300), agent=(600, 150), step="3.5")

    # Each figure notes what it leaves out of its own settings, and the page what is nobody's.
    page = opened_at(browser, "#step=0&player=900,10&agent=1,2,3&degrees=720.5&hue=3")
    assert page.element("link-notes").text == " ".join([
        'The link\'s degrees, "720.5", is not a number from 3.14159 to 720, so the chase keeps 180.',
        'The link\'s step, "0", is not a number above 0 and up to 50, so the chase keeps 2.',
        'The link\'s player, "900,10", is not a corner "x,y" in the window, x from 0 to 800 and y from 0 to 600,'
        ' so the player starts at 120,60.',
        'The link\'s agent, "1,2,3", is not a corner "x,y" in the window, x from 0 to 800 and y from 0 to 600,'
        ' so the agent starts at 340,200.',
        'The link\'s "hue" is no setting of this page; it was ignored.'])
    lines = run_paused(page, 30)
    assert lines == native_lines(len(lines)), "the bad link did not leave boxpair's own chase"


def test_restart_clears_every_readout_and_the_printed_lines_take_the_keyboard(page):
    page.wait_frames(20)
    assert all(page.element(name).text != "–" for name in READOUTS)
    # Stepped to frame 20, not read while running: a loaded browser's frame runs several of
    # boxpair's, and the agent soon leaves that ray.
    page.element("boxpair-pause").click()
    page.element("boxpair-restart").click()
    for _ in range(20):
        page.element("boxpair-step-frame").click()
    assert page.element("boxpair-frame").text == "20"
    assert "n = 11" in page.element("boxpair-ray").text, "the agent's start is not near the ray 11π/(180/π − 1)"
    page.element("boxpair-restart").click()
    assert [page.element(name).text for name in READOUTS] == ["–"] * len(READOUTS)
    assert page.element("boxpair-frame").text == "0" and page.lines() == []
    assert page.element("boxpair-output").get_attribute("tabindex") == "0"
    unlabelled = page.script("return [...document.querySelectorAll('#chase-figure input')]"
                             ".filter((input) => input.labels.length === 0).map((input) => input.id)")
    assert unlabelled == [], "knobs without a label"


def test_dragged_squares_stay_on_the_picture_and_a_finger_takes_them_from_beside_them(page):
    page.element("boxpair-pause").click()
    page.script("arguments[0].scrollIntoView({block: 'center'})", page.element("boxpair"))
    element, x, y = page.at("boxpair", 140, 80)  # inside the blue square, at its start
    page.actions().move_to_element_with_offset(element, x, y).click_and_hold().move_by_offset(700, 560).release().perform()
    state = lambda *which: page.script(f"return [{', '.join(f'Module._boxpairState({i})' for i in which)}]")  # noqa: E731
    # A busy browser may hand the page the pointer's moves with its next frame, after perform().
    until(lambda: state(0, 1) == [750, 550], "the blue square dragged to the picture's corner, and no further")
    # Taken back from 20 pixels beside it, where a finger lands.
    element, x, y = page.at("boxpair", 730, 570)
    page.actions().move_to_element_with_offset(element, x, y).click_and_hold().move_by_offset(-650, -500).release().perform()
    until(lambda: state(0, 1) == [100, 50], "the blue square taken back from beside it")
    # The red square, taken from beside it too, sets where the chase starts, the player still.
    page.element("boxpair-restart").click()  # the agent at its start, (340, 200)
    element, x, y = page.at("boxpair", 330, 220)
    page.actions().move_to_element_with_offset(element, x, y).click_and_hold().move_by_offset(260, -50).release().perform()
    until(lambda: state(18, 19, 2, 3) == [600, 150, 600, 150], "the chase to start where the red square was dropped")
    assert page.lines() == []
    page.element("boxpair-step-frame").click()
    assert page.lines() == native_lines(1, player=(100, 50), agent=(600, 150))

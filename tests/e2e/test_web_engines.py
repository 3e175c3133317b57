"""The web page's essentials in two engines: Chromium's, and WebKit's, Safari's and that of
nearly every iPhone browser (WebKitGTK's MiniBrowser, on a virtual display of the test's own);
and an accessibility audit of the page with axe-core, against WCAG 2.1 A and AA, in both."""
import math
import os

import pytest
from selenium.webdriver.common.keys import Keys

from harness import until
from harness.browser import Page, chromium, page_file, webkit
from harness.chase import player_positions
from test_web import hold, native_lines
from virtual_display import Server

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")

# Installed by scripts/setup.sh, at the version tests/e2e/axe/package-lock.json pins.
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "axe", "node_modules", "axe-core", "axe.min.js")
WCAG_21_A_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]


@pytest.fixture(scope="module", params=["chromium", "webkit"])
def browser(request, tmp_path_factory):
    """Each engine once for the module: its tests run together, one engine after the other."""
    if request.param == "chromium":
        driver = chromium(tmp_path_factory.mktemp("chromium-profile"))
        yield driver
        driver.quit()
        return
    display = Server()
    try:
        driver = webkit(display.name, str(tmp_path_factory.mktemp("webkit") / "driver.log"))
        yield driver
        driver.quit()
    finally:
        display.stop()


@pytest.fixture
def page(browser):
    return Page(browser)


def test_starts_and_prints_boxpairs_first_lines_byte_for_byte_as_the_native_program(page):
    until(lambda: page.frames() >= 120, "120 frames")
    page.element("boxpair-pause").click()
    assert page.lines()[:120] == native_lines(120)


def test_held_arrow_keys_move_the_blue_square_once_a_click_gave_the_canvas_the_focus(page):
    # All of the canvas in view: WebKit's pointer does not reach past the window's edge.
    page.script("arguments[0].scrollIntoView({block: 'center'})", page.element("boxpair"))
    page.click_at("boxpair", 700, 550)  # nothing there to drag
    assert page.script("return document.activeElement.id") == "boxpair", "the click left the focus elsewhere"
    page.wait_frames(2)
    hold(page, [Keys.ARROW_RIGHT, Keys.ARROW_DOWN], 20)
    page.wait_frames(2)
    page.element("boxpair-pause").click()
    (x, y), = player_positions(page.lines())  # every line the rule's step for where the keys put the player
    assert x - 120 >= 5 * 18 and y - 60 >= 5 * 18, f"the blue square stands at ({x}, {y})"
    assert page.script("return [Module._boxpairState(0), Module._boxpairState(1)]") == [x, y]


def test_the_fountain_draws_its_ring_of_lit_points_around_the_centre(page):
    page.element("sparkfield-restart").click()
    lit, age = until(lambda: (seen := page.lit_pixels())[1] >= 0.8 and seen, "the fountain to be 0.8 s old")
    assert len(lit) >= 500, f"{len(lit)} points lit"
    farthest = max(math.dist((x + 0.5, y + 0.5), (300, 200)) for x, y, _ in lit)
    assert farthest <= 99 * age + 9.28 * age * age + 2, f"a point {farthest:.0f} pixels out at {age:.2f} s"


def test_axe_core_finds_nothing_against_wcag_2_1_a_and_aa(page):
    assert os.path.exists(AXE), "axe-core is not installed: scripts/setup.sh installs it"
    # As a reader finds the page a second in: boxpair's lines overflow their box by then.
    until(lambda: page.frames() >= 60, "60 frames")
    with open(AXE, encoding="utf-8") as source:
        page.script(source.read())
    page.driver.set_script_timeout(60)
    violations = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: "tag", values: arguments[0]}, resultTypes: ["violations"]})
            .then(results => done(results.violations.map(v => [v.id, v.impact, v.nodes.map(n => n.target)])),
                  error => done(String(error)));""", WCAG_21_A_AA)
    assert isinstance(violations, list), f"axe-core failed: {violations}"
    assert violations == [], "\n".join(f"{name} ({impact}): {targets}" for name, impact, targets in violations)

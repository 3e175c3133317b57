"""The web page, as a reader uses it in a browser: boxpair's lines, byte for byte the native
library's, its keys, its drag and its pace, which a hidden tab does not upset; sparkfield's ring,
its spawn point and its size; and words in the figures that can be read."""
import math
import os
import subprocess

import pytest
from selenium.webdriver.common.keys import Keys

from harness import until
from harness.browser import Page, page_file
from harness.chase import player_positions

pytestmark = pytest.mark.skipif(not os.path.exists(page_file()), reason="no page built: run scripts/web.sh")


def native_lines(count):
    """boxpair's first lines from its start, as the native chase library prints them."""
    figure_data = os.environ["FIGURE_DATA"]
    return subprocess.run([figure_data, "chase", "120", "60", "340", "200", str(count)], check=True,
                          capture_output=True, text=True).stdout.splitlines()


def hold(page, keys, frames):
    actions = page.actions()
    for key in keys:
        actions.key_down(key)
    actions.perform()
    page.wait_frames(frames)
    actions = page.actions()
    for key in keys:
        actions.key_up(key)
    actions.perform()


def test_prints_boxpairs_first_600_lines_byte_for_byte_as_the_native_program(page):
    until(lambda: page.frames() >= 600, "600 frames")
    page.element("boxpair-pause").click()
    assert page.lines()[:600] == native_lines(600)


def test_held_arrow_keys_move_the_blue_square_5_pixels_a_frame_and_every_line_follows_the_rule(page):
    page.click_at("boxpair", 700, 550)  # the canvas takes the focus; nothing is there to drag
    page.wait_frames(2)
    hold(page, [Keys.ARROW_RIGHT, Keys.ARROW_DOWN], 30)
    page.wait_frames(2)
    page.element("boxpair-pause").click()
    lines = page.lines()
    assert len(lines) == page.frames(), "lines lost"
    (x, y), = player_positions(lines)  # every line is the rule's step for where the keys put the player
    # The two presses, and the two releases, each reach the page between browser frames, and a
    # browser frame may run up to three of boxpair's frames to catch up after a slow one: the two
    # keys may act for up to three frames more or less than each other at each end.
    assert abs((x - 120) - (y - 60)) <= 5 * 6 and x - 120 >= 5 * 28 and x % 5 == 0, \
        f"the blue square stands at ({x}, {y})"
    assert page.script("return [Module._boxpairState(0), Module._boxpairState(1)]") == [x, y]


def test_keys_do_nothing_while_the_canvas_has_not_the_focus(page):
    page.element("boxpair-output").click()
    hold(page, [Keys.ARROW_LEFT, Keys.ARROW_UP], 30)
    page.element("boxpair-pause").click()
    lines = page.lines()
    assert lines == native_lines(len(lines))


def test_a_dragged_blue_square_moves_and_the_agent_turns_after_it(page):
    page.wait_frames(5)
    element, x, y = page.at("boxpair", 140, 80)  # inside the blue square, at its start
    page.actions().move_to_element_with_offset(element, x, y).click_and_hold().move_by_offset(300, 0) \
        .move_by_offset(200, 400).release().perform()
    # A busy browser may hand the page the pointer's moves with its next frame, after perform().
    player = [620, 460]
    until(lambda: page.script("return [Module._boxpairState(0), Module._boxpairState(1)]") == player,
          "the blue square dragged to (620, 460)")
    agent = lambda: page.script("return [Module._boxpairState(2), Module._boxpairState(3)]")  # noqa: E731
    away = math.dist(agent(), player)
    page.wait_frames(150)  # 300 pixels of steps, all but the first few on a ray in to the player
    assert away - math.dist(agent(), player) >= 150, f"the agent, now at {agent()}, did not come after the player"


def test_runs_no_more_than_60_frames_a_second(page):
    first, start = page.script("return [Number(document.getElementById('boxpair-output').dataset.lines), performance.now()]")
    page.wait_frames(120)
    last, end = page.script("return [Number(document.getElementById('boxpair-output').dataset.lines), performance.now()]")
    assert last - first <= 60 * (end - start) / 1000 + 3, "more than 60 frames a second"


# The page's clock and its frames, taken over: `performance.now` reads `window.clockNow`, and
# each frame the page asks for waits in `window.framesAsked` until `window.frameAt(time)` runs it.
TAKE_THE_CLOCK = """
window.clockNow = performance.now();
performance.now = () => window.clockNow;
window.framesAsked = [];
window.requestAnimationFrame = (callback) => window.framesAsked.push(callback);
window.frameAt = (time) => {
  window.clockNow = time;
  const due = window.framesAsked.splice(0);
  due.forEach((callback) => callback(time));
};
"""


def test_a_hidden_tab_moves_no_figure_by_the_time_it_was_away(page):
    """A hidden tab gets no frames. When it comes back, the figures go on from where they stood:
    the first frame after it moves the fountain by the 5 ms since the tab came back, not by the
    10 s it was away, and runs no more of boxpair's frames than a frame's time can owe."""
    page.script(TAKE_THE_CLOCK)
    # The frame the page asked for before runs on the browser's clock, then asks through ours.
    until(lambda: page.script("return window.framesAsked.length") == 1, "the page's loop to ask for a frame")
    lines, clock = page.script("""
        const seen = () => [Number(document.getElementById("boxpair-output").dataset.lines),
                            Module._sparkfieldReadout(1)];
        const tab = (hidden) => {
          Object.defineProperty(document, "hidden", {value: hidden, configurable: true});
          Object.defineProperty(document, "visibilityState", {value: hidden ? "hidden" : "visible", configurable: true});
          document.dispatchEvent(new Event("visibilitychange"));
        };
        let time = window.clockNow + 1000;
        for (let frame = 0; frame < 10; frame++)
          window.frameAt(time += 1000 / 60);
        const before = seen();
        window.clockNow = time + 5;
        tab(true);
        window.clockNow = time + 10005;
        tab(false);
        window.frameAt(time + 10010);
        const after = seen();
        return [after[0] - before[0], after[1] - before[1]];""")
    assert lines <= 1, f"boxpair ran {lines} frames in the first browser frame after the tab came back"
    assert abs(clock - 0.005) < 1e-9, f"the fountain moved by {clock:.4f} s in the first frame after the tab came back"


def test_sparkfield_opens_a_ring_of_a_thousand_points_at_50_to_99_pixels_a_second(page):
    """Read together with the time the fountain has been moved by, which is the page's own: every
    lit point lies between 50 and 99 pixels a second out from the centre, give or take the pull.
    Every pixel is a grey: white points, faded, over black."""
    page.wait_frames(10)
    not_grey = page.script("""
        const canvas = document.getElementById("sparkfield");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let count = 0;
        for (let i = 0; i < data.length; i += 4)
            count += data[i] !== data[i + 1] || data[i + 1] !== data[i + 2];
        return count;""")
    assert not_grey == 0, f"{not_grey} pixels of the fountain are not grey"
    # From 0.8 s on, the ring is wide enough that few of the thousand points share a pixel; from
    # 1 s on, the first points are born again at the centre. A busy machine may draw no frame in
    # between: then the fountain starts again.
    for _ in range(5):
        page.element("sparkfield-restart").click()
        lit, age = until(lambda: (seen := page.lit_pixels())[1] >= 0.8 and seen, "the fountain to be 0.8 s old")
        if age < 1:
            break
    assert age < 1, "the machine is too slow to see the ring: no frame drawn between 0.8 and 1 s, five times"
    assert len(lit) >= 800, f"{len(lit)} points lit"
    distances = [math.dist((x + 0.5, y + 0.5), (300, 200)) for x, y, _ in lit]
    pull = 9.28 * age * age
    assert 50 * age - pull - 2 <= min(distances) and max(distances) <= 99 * age + pull + 2, \
        f"points {min(distances):.0f} to {max(distances):.0f} pixels out at {age:.2f} s"
    assert max(distances) >= 99 * age - pull - 2, "the fastest points are slower than 99 pixels a second"


def test_a_click_moves_where_sparkfields_points_are_born(page):
    page.click_at("sparkfield", 100, 100)
    until(lambda: sum(1 for x, y, _ in page.lit_pixels()[0] if math.dist((x, y), (100, 100)) < 20) >= 10,
          "points born where the click was")


def test_sparkfield_draws_100000_points(page):
    page.script("const choice = document.getElementById('sparkfield-count');"
                "choice.value = '100000'; choice.dispatchEvent(new Event('change'));")
    until(lambda: len(page.lit_pixels()[0]) >= 20000, "the hundred thousand points to be drawn")
    assert page.element("sparkfield-particles").text == "100000"


def test_pause_one_frame_restart_readouts_and_overlays(page):
    page.element("boxpair-pause").click()
    paused = page.frames()
    page.wait_reports(2)  # sparkfield's readout moves on; boxpair's frames do not
    assert page.frames() == paused, "frames ran while paused"
    page.element("boxpair-restart").click()
    assert page.frames() == 0 and page.lines() == []
    for count in (1, 2, 3):
        page.element("boxpair-step-frame").click()
        assert page.lines() == native_lines(count)
    page.element("boxpair-restart").click()
    page.element("boxpair-step-frame").click()
    readouts = [page.element(name).text for name in ("boxpair-theta", "boxpair-phi", "boxpair-step")]
    assert readouts == ["0.5667", "32.47", "0.985995 1.74006"]  # θ and φ of the first step, and the step

    colours = "const d = document.getElementById('boxpair').getContext('2d').getImageData(0, 0, 800, 600).data;" \
              "const seen = new Set(); for (let i = 0; i < d.length; i += 4) seen.add(d[i] + ',' + d[i + 1] + ',' + d[i + 2]);" \
              "return [...seen];"
    # The docs' picture at the start: the field of steps, the rays and the trail, and no second
    # agent; with them cleared, only the squares on black, in red and blue (their edges blended
    # where they fall between pixels).
    shown = {box: page.element(box).is_selected() for box in ("boxpair-field", "boxpair-rays", "boxpair-trail",
                                                              "boxpair-radians", "boxpair-map")}
    assert shown == {"boxpair-field": True, "boxpair-rays": True, "boxpair-trail": True, "boxpair-radians": False,
                     "boxpair-map": False}
    assert any(int(c.split(",")[1]) > 150 and int(c.split(",")[0]) < 100 for c in page.script(colours)), \
        "no green steps or rays at the start"
    for overlay in ("boxpair-field", "boxpair-rays", "boxpair-trail"):
        page.show(overlay, False)
    page.element("boxpair-step-frame").click()
    assert all(c.split(",")[1] == "0" for c in page.script(colours)), "overlays shown once cleared"
    for overlay in ("boxpair-field", "boxpair-radians"):
        page.show(overlay)
    page.element("boxpair-pause").click()  # runs again
    page.wait_frames(60)
    seen = set(page.script(colours))
    assert any(int(c.split(",")[1]) > 150 and int(c.split(",")[0]) < 100 for c in seen), "no green steps or rays"
    radians = page.script("return [Module._boxpairState(4), Module._boxpairState(5)]")
    assert math.dist(radians, (120, 60)) > math.dist((340, 200), (120, 60)) + 100, "the radians agent does not flee"


def test_sparkfield_pauses_and_runs_slowly(page):
    age = lambda: page.lit_pixels()[1]  # noqa: E731
    page.element("sparkfield-pause").click()
    before = age()
    page.wait_reports(2)
    assert age() == before, "the fountain moved while paused"
    page.element("sparkfield-pause").click()
    page.element("sparkfield-slow").click()
    start, clock = page.script("return [Number(document.getElementById('sparkfield').dataset.age), performance.now()]")
    page.wait_reports(2)
    end, now = page.script("return [Number(document.getElementById('sparkfield').dataset.age), performance.now()]")
    # A quarter of the time between frames, give or take the frames at either end.
    assert abs((end - start) - 0.25 * (now - clock) / 1000) < 0.05, f"moved {end - start:.3f} s in {(now - clock) / 1000:.3f} s"


def test_tab_reaches_every_control_and_both_pictures(page):
    """With a keyboard alone: Tab, from the top of the page, comes to every button, box, link and
    picture of the live figures, the chase's and the fountain's pictures among them."""
    controls = page.script("""
        return Array.from(document.querySelectorAll("figure.live :is(button, input, select, a[href], canvas, pre)"))
                    .filter((element) => element.tabIndex >= 0 && !element.disabled)
                    .map((element) => element.id || element.outerHTML.slice(0, 60));""")
    reached = set()
    page.script("document.activeElement.blur(); window.scrollTo(0, 0);")
    body = page.driver.find_element("css selector", "body")
    body.send_keys(Keys.TAB)
    for _ in range(4 * len(controls) + 40):
        reached.add(page.script("const at = document.activeElement; return at.id || at.outerHTML.slice(0, 60);"))
        page.actions().send_keys(Keys.TAB).perform()
    assert {"boxpair", "sparkfield"} <= set(controls)
    assert set(controls) <= reached, f"not reached by Tab: {sorted(set(controls) - reached)}"


# Put in the page before its own scripts: each word a figure draws, the first time it draws it
# on a canvas, is measured there. Its box is read before and after it is drawn, and the word's
# contrast is the largest of its pixels' (the web's measure: relative luminances, lighter + 0.05
# over darker + 0.05, a clear pixel taken as the white page behind it).
WORD_CONTRASTS = """{
window.drawnWords = [];
const measured = new Set();
const write = CanvasRenderingContext2D.prototype.fillText;
const luminance = (data, i) => {
  const [r, g, b] = [0, 1, 2].map((channel) => {
    const c = (data[i + channel] * data[i + 3] + 255 * (255 - data[i + 3])) / 255 / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
  const canvas = this.canvas, name = JSON.stringify([canvas.id, text]);
  if (measured.has(name))
    return write.call(this, text, x, y, ...rest);
  measured.add(name);
  const size = this.measureText(text), place = this.getTransform();
  const corners = [[-size.actualBoundingBoxLeft, -size.actualBoundingBoxAscent],
                   [size.actualBoundingBoxRight, size.actualBoundingBoxDescent],
                   [-size.actualBoundingBoxLeft, size.actualBoundingBoxDescent],
                   [size.actualBoundingBoxRight, -size.actualBoundingBoxAscent]]
    .map(([dx, dy]) => place.transformPoint({x: x + dx, y: y + dy}));
  const left = Math.max(0, Math.floor(Math.min(...corners.map((p) => p.x))));
  const top = Math.max(0, Math.floor(Math.min(...corners.map((p) => p.y))));
  const right = Math.min(canvas.width, Math.ceil(Math.max(...corners.map((p) => p.x))));
  const bottom = Math.min(canvas.height, Math.ceil(Math.max(...corners.map((p) => p.y))));
  if (right <= left || bottom <= top) {
    window.drawnWords.push([canvas.id, text, 1]);  // nowhere on the canvas
    return write.call(this, text, x, y, ...rest);
  }
  const before = this.getImageData(left, top, right - left, bottom - top).data;
  write.call(this, text, x, y, ...rest);
  const after = this.getImageData(left, top, right - left, bottom - top).data;
  let contrast = 1;
  for (let i = 0; i < before.length; i += 4) {
    const [was, is] = [luminance(before, i), luminance(after, i)];
    contrast = Math.max(contrast, (Math.max(was, is) + 0.05) / (Math.min(was, is) + 0.05));
  }
  window.drawnWords.push([canvas.id, text, contrast]);
};
}"""


def test_every_word_drawn_in_a_figure_stands_out_from_what_lies_behind_it(page):
    """Axis numbers, titles, keys and notes in the live figures: each is drawn at a contrast of at
    least 4.5 to 1 with what was there before it, as WCAG AA asks of small text (a word in the
    background's colour is 1 to 1). The page's accessibility audit reads the page, not what its
    canvases show."""
    driver = page.driver
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WORD_CONTRASTS})
    try:
        page = Page(driver)
        page.wait_frames(60)
        words = page.script("return window.drawnWords")
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", added)
    faint = [(canvas, text, round(contrast, 2)) for canvas, text, contrast in words if contrast < 4.5]
    assert not faint, f"words that do not stand out (canvas, word, contrast): {faint}"
    # The chase's and the ring's own canvases, and the backdrops the other figures draw into.
    by_canvas = {canvas: sum(1 for drawn, *_ in words if drawn == canvas) for canvas in ("boxpair", "sparkfield-ring", "")}
    assert by_canvas["boxpair"] >= 1 and by_canvas["sparkfield-ring"] >= 10 and by_canvas[""] >= 40, by_canvas

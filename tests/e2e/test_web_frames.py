"""The page's chase frame by frame under held keys: in each browser frame, the keys the page was
given, the lines it printed and where its canvas then shows the blue and red squares, held
against each other as boxpair's own frames are: the keys move the player before each step, each
line is the rule's step, and the squares are drawn where the last step left them."""
from selenium.webdriver.common.keys import Keys

from harness import until
from harness.chase import AGENT_START
from harness.frames import EVERY_KEY_SET, antialiased, follow, overlapping

PLAYER = (400.0, 300.0)
WEB_KEYS = {"Left": Keys.ARROW_LEFT, "Right": Keys.ARROW_RIGHT, "Up": Keys.ARROW_UP, "Down": Keys.ARROW_DOWN}

# Put in the page beside its own scripts: a listener that sees each key before the page does,
# and, around each browser frame, the lines printed before and after it, the keys held as it
# began and the squares its canvas then shows, found as a frame reader finds them (a pixel is
# red or blue when more than half of it is covered). Then the chase starts again.
RECORDER = """
const board = document.getElementById("boxpair"), output = document.getElementById("boxpair-output");
const pen = board.getContext("2d", {willReadFrequently: true});
const names = {ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down"};
const down = new Set();
window.addEventListener("keydown", (event) => names[event.key] && down.add(names[event.key]), true);
window.addEventListener("keyup", (event) => down.delete(names[event.key]), true);
function squares() {
  const {data, width, height} = pen.getImageData(0, 0, board.width, board.height);
  const found = [[width, height, -1, -1, 0], [width, height, -1, -1, 0]];  // blue, red
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const r = data[4 * (y * width + x)], b = data[4 * (y * width + x) + 2];
      const which = r >= 128 ? 1 : b >= 128 ? 0 : -1;
      if (which < 0) continue;
      const box = found[which];
      box[0] = Math.min(box[0], x); box[1] = Math.min(box[1], y);
      box[2] = Math.max(box[2], x); box[3] = Math.max(box[3], y); box[4] += 1;
    }
  return found.map(([l, t, r, b, n]) => n ? [l, t, r - l + 1, b - t + 1, n] : [0, 0, 0, 0, 0]);
}
const recorded = window.recordedFrames = [];
const request = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (callback) => request((now) => {
  const before = Number(output.dataset.lines), keys = [...down];
  callback(now);
  recorded.push([before, Number(output.dataset.lines), keys, squares()]);
});
document.getElementById("boxpair-restart").click();
"""


def recorded(page):
    return page.script("return window.recordedFrames")


def test_each_browser_frame_draws_the_squares_where_its_keys_and_printed_steps_put_them(page):
    """A page that stepped the agent before moving the player would print the step for the blue
    square as it was; one that drew before stepping, or drew the player over the agent, would
    show the red square elsewhere than its last line leads, or not whole. Every set of the arrow
    keys is held in turn; then none, until the agent is drawn on the player."""
    # The player starts in the middle: a browser frame runs one to three of boxpair's, so the
    # keys act for more frames than asked, and the player must not be driven off the picture,
    # where the agent would never reach it.
    page.script("location.hash = arguments[0]", f"player={PLAYER[0]:g},{PLAYER[1]:g}")
    until(lambda: page.script("return Module._boxpairState(0)") == PLAYER[0], "the link to move the player")
    for overlay in ("boxpair-field", "boxpair-rays", "boxpair-trail", "boxpair-radians", "boxpair-map"):
        page.show(overlay, False)
    page.click_at("boxpair", 700, 550)  # the canvas takes the focus; nothing is there to drag
    page.script(RECORDER)
    # The frame the page had already asked for runs unrecorded; it is taken as keyless, so no key
    # goes down before a recorded frame has run.
    until(lambda: recorded(page), "a browser frame recorded")
    held = frozenset()
    for keys in EVERY_KEY_SET + [frozenset()]:
        actions = page.actions()
        for key in sorted(held - keys):
            actions.key_up(WEB_KEYS[key])
        for key in sorted(keys - held):
            actions.key_down(WEB_KEYS[key])
        actions.perform()
        held = keys
        page.wait_frames(8)
    # Reading the whole canvas back each frame slows a loaded machine's frames, each of which
    # runs at most three of boxpair's: the agent may take some time to reach the player.
    until(lambda: sum(overlapping(frame[3]) for frame in recorded(page)[-10:]) == 10,
          "the red square to be drawn on the blue one in ten browser frames in a row", 180)
    page.element("boxpair-pause").click()
    frames, lines = recorded(page), page.lines()
    assert frames[-1][1] == len(lines) < 1200, f"{len(lines)} lines shown for {frames[-1][1]} printed"
    # Lines printed in the browser frame that ran as the recorder went in, before any key.
    seen = [({frozenset()}, lines[:frames[0][0]], None)]
    for (before, after, keys, squares), (next_before, *_) in zip(frames, frames[1:] + [(frames[-1][1],)]):
        assert next_before == after, f"lines {after + 1} to {next_before} printed outside a browser frame"
        seen.append(({frozenset(keys)}, lines[before:after], tuple(map(tuple, squares))))
    follow(seen, antialiased(), start=(PLAYER, AGENT_START))

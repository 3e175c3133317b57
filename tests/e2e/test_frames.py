"""boxpair frame by frame under held keys: where each frame draws the blue and red squares, read
from the frame itself before it is shown (FrameProbe.cpp, preloaded), held against the line
printed in that frame, one line a frame, printed before the frame is drawn."""
import math
import os
from itertools import combinations

import pytest

from harness import until
from harness.chase import AGENT_START, PLAYER_START, WINDOW, line, moved, step
from harness.programs import BOXPAIR, RELEASE_BUILD

pytestmark = pytest.mark.places("bare")

SIDE = 50
ARROWS = {"Left": (-5, 0), "Right": (5, 0), "Up": (0, -5), "Down": (0, 5)}
# Held in turn, each for at least so many frames: the player moved along each axis and along
# both, keys that cancel each other, and none; it stays well inside the window.
PATTERN = [({"Right"}, 30), ({"Down", "Left"}, 20), (set(ARROWS), 10), ({"Down"}, 20), (set(), 10),
           ({"Up", "Right"}, 15), ({"Left"}, 10), (set(), 0)]
NOTHING = (0, 0, 0, 0, 0)  # as the probe writes a colour not drawn


def frame_probe():
    path = os.environ.get("FRAME_PROBE") or os.path.join(RELEASE_BUILD, "tests", "libframe_probe.so")
    if not os.path.exists(path):
        pytest.fail(f"{path} is not built: build the frame_probe target, or name the library in FRAME_PROBE")
    return path


def drawn(probe_file):
    """Each frame shown so far, as the probe found it: (blue, red), each (left, top, width,
    height, pixels)."""
    text = probe_file.read_text() if probe_file.exists() else ""
    frames = []
    for number, row in enumerate(text[:text.rfind("\n") + 1].splitlines(), 1):
        values = [int(value) for value in row.split()]
        assert values[0] == number, f"the probe's frame {number} is numbered {values[0]}"
        frames.append((tuple(values[1:6]), tuple(values[6:11])))
    return frames


def in_window(left, top):
    """The square from this whole-pixel corner, as much of it as the window shows:
    (left, top, right, bottom), right and bottom one past."""
    return max(left, 0), max(top, 0), min(left + SIDE, WINDOW[0]), min(top + SIDE, WINDOW[1])


def uncovered(square, cover):
    """What a cover leaves of a square, as rectangles that do not overlap: the rows above and
    below it, and to its left and right in the rows between."""
    left, top, right, bottom = square
    c_left, c_top, c_right, c_bottom = cover
    middle = (max(top, c_top), min(bottom, c_bottom))
    return [(left, top, right, min(bottom, c_top)), (left, max(top, c_bottom), right, bottom),
            (left, middle[0], min(right, c_left), middle[1]), (max(left, c_right), middle[0], right, middle[1])]


def extent(rectangles):
    """The rectangles' pixels as the probe writes them: their bounds and how many there are."""
    rectangles = [r for r in rectangles if r[0] < r[2] and r[1] < r[3]]
    if not rectangles:
        return NOTHING
    left, top = min(r[0] for r in rectangles), min(r[1] for r in rectangles)
    right, bottom = max(r[2] for r in rectangles), max(r[3] for r in rectangles)
    return left, top, right - left, bottom - top, sum((r[2] - r[0]) * (r[3] - r[1]) for r in rectangles)


def as_rectangle(found):
    left, top, width, height, _ = found
    return left, top, left + width, top + height


def nearest_pixels(coordinate):
    """Where a square's edge at this coordinate is drawn: on the nearest pixel boundary (a pixel
    is filled when its centre is inside), or either of two when it lies within the rasteriser's
    rounding of half-way."""
    if abs(coordinate - math.floor(coordinate) - 0.5) < 1 / 256:
        return {math.floor(coordinate), math.ceil(coordinate)}
    return {math.ceil(coordinate - 0.5)}


def agent_drawn(agent):
    """What the red square at this float corner can look like, drawn whole."""
    return {extent([in_window(x, y)]) for x in nearest_pixels(agent[0]) for y in nearest_pixels(agent[1])}


def player_drawn(player, red):
    """What the blue square at this whole-pixel corner looks like under the red one drawn."""
    return extent(uncovered(in_window(int(player[0]), int(player[1])), as_rectangle(red)))


def moves(held):
    """The player's moves in a frame that saw one of these sets of keys held."""
    return {(sum(ARROWS[key][0] for key in keys), sum(ARROWS[key][1] for key in keys)) for keys in held}


def between(low, high):
    """Every set of keys that holds all of `low` and nothing beyond `high`."""
    extra = sorted(high - low)
    return {low | frozenset(chosen) for count in range(len(extra) + 1) for chosen in combinations(extra, count)}


class KeysHeld:
    """Which keys each frame can have seen, from the number of lines printed before and after
    each change: a frame whose line came before the change saw the keys before it; one that
    came more than one line after, the keys after it. One between can have looked while the
    server took the keys released, then those pressed, one at a time."""

    def __init__(self):
        self.changes = []

    def change(self, run, old, new):
        before = len(run.lines())
        run.release(*sorted(old - new))
        run.press(*sorted(new - old))
        self.changes.append((before, len(run.lines()), frozenset(old), frozenset(new)))

    def __call__(self, frame):
        held = {frozenset()}
        for before, after, old, new in self.changes:
            if frame > after + 1:
                held = {new}
            elif frame > before:
                held = between(old & new, old) | between(old & new, new)
        return held


def next_state(player, agent, move, drawn_frame, printed):
    """The corners after a frame that moved the player so, or why the frame rules that out."""
    blue, red = drawn_frame
    keyed = (player[0] + move[0], player[1] + move[1])
    if player_drawn(keyed, red) != blue:
        return None, f"a player at {keyed} would show blue {player_drawn(keyed, red)}"
    step_made = step(keyed, agent)
    if line(step_made) != printed:
        late = " (it is the step for the player before this frame's move)" \
            if line(step(player, agent)) == printed else ""
        return None, (f"the blue square drawn at {keyed} and the agent at {agent} make the step "
                      f"{line(step_made)!r}{late}")
    stepped = moved(agent, step_made)
    if red not in agent_drawn(stepped):
        return None, f"the step takes the agent to {stepped}, drawn as {sorted(agent_drawn(stepped))}"
    return (keyed, stepped), None


def follow(frames, lines, keys_held):
    """Every way the chase can have gone for these frames and lines: from the squares' starting
    corners, each frame moves the player by keys it can have seen, which must put the blue square
    where the frame draws it; the frame's line must be the rule's step for that player and the
    agent before it; and the step (kept in the window) must put the red square where the frame
    draws it. Fails at the first frame that no way explains, saying why each fails."""
    states = {(PLAYER_START, AGENT_START)}
    for number, (drawn_frame, printed) in enumerate(zip(frames, lines), 1):
        tried = [next_state(player, agent, move, drawn_frame, printed)
                 for player, agent in sorted(states) for move in sorted(moves(keys_held(number)))]
        states = {state for state, _ in tried if state}
        assert states, f"frame {number}, line {printed!r}, blue {drawn_frame[0]} and red {drawn_frame[1]} drawn: " + \
            "; ".join(reason for _, reason in tried)
    return states


def overlapping(frame):
    blue, red = (as_rectangle(found) for found in frame)
    return frame[0] != NOTHING and frame[1] != NOTHING and \
        max(blue[0], red[0]) < min(blue[2], red[2]) and max(blue[1], red[1]) < min(blue[3], red[3])


def test_each_frame_draws_the_squares_where_its_printed_step_and_the_keys_held_put_them(start, tmp_path):
    """A frame that stepped the agent before moving the player would print the step for the blue
    square of the frame before; one that drew the agent before its step, or the player over it,
    would draw the red square elsewhere than its line leads, or not whole. The pattern ends with
    no key held until the agent has reached the player, so that one is drawn over the other."""
    probe_file = tmp_path / "squares"
    # In place of the frame counter: the probe counts the frames itself.
    boxpair = start(BOXPAIR, environment={"LD_PRELOAD": frame_probe(), "FRAME_PROBE_FILE": str(probe_file)})
    assert boxpair.wait_lines(1)
    keys_held, held = KeysHeld(), set()
    for keys, frames in PATTERN:
        keys_held.change(boxpair, held, keys)
        held = keys
        assert boxpair.wait_frames(frames), f"boxpair stopped; it {boxpair.fate()}"
    pattern_ended = len(boxpair.lines())
    until(lambda: sum(map(overlapping, drawn(probe_file)[pattern_ended:])) >= 10 or boxpair.process.poll() is not None,
          "the red square to be drawn on the blue one in ten frames")
    assert boxpair.process.poll() is None, f"boxpair {boxpair.fate()}"
    frames = drawn(probe_file)
    lines = boxpair.lines()  # read after the frames: each frame's line is printed before it is shown
    assert len(lines) >= len(frames), f"{len(frames)} frames shown for {len(lines)} lines"
    follow(frames, lines, keys_held)

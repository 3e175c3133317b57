"""boxpair frame by frame under held keys: where each frame draws the blue and red squares, read
from the frame itself before it is shown (FrameProbe.cpp, preloaded), held against the line
printed in that frame, one line a frame, printed before the frame is drawn."""
import os

import pytest

from harness import until
from harness.frames import EVERY_KEY_SET, between, follow, overlapping
from harness.programs import BOXPAIR, RELEASE_BUILD

pytestmark = pytest.mark.places("bare")

# Every set of the arrow keys held in turn, each for at least 8 frames, then none.
PATTERN = [(keys, 8) for keys in EVERY_KEY_SET] + [(frozenset(), 0)]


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


def test_each_frame_draws_the_squares_where_its_printed_step_and_the_keys_held_put_them(start, tmp_path):
    """A frame that stepped the agent before moving the player would print the step for the blue
    square of the frame before; one that drew the agent before its step, or the player over it,
    would draw the red square elsewhere than its line leads, or not whole. The pattern ends with
    no key held until the agent has reached the player, so that one is drawn over the other."""
    probe_file = tmp_path / "squares"
    # In place of the frame counter: the probe counts the frames itself.
    boxpair = start(BOXPAIR, environment={"LD_PRELOAD": frame_probe(), "FRAME_PROBE_FILE": str(probe_file)})
    assert boxpair.wait_lines(1)
    keys_held, held = KeysHeld(), frozenset()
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
    follow([(keys_held(number), [printed], frame) for number, (printed, frame) in enumerate(zip(lines, frames), 1)])

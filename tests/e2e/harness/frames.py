"""boxpair frame by frame: what a frame shows of the two squares for given corners, as a reader
of its pixels finds them, and every way the chase can have gone through frames that each moved
the player by the keys held, printed the agent's steps and then drew the squares once."""
import math
from itertools import combinations

from .chase import AGENT_START, PLAYER_START, WINDOW, line, moved, step

SIDE = 50
ARROWS = {"Left": (-5, 0), "Right": (5, 0), "Up": (0, -5), "Down": (0, 5)}
# A square's pixels as a frame reader writes them: (left, top, width, height, pixels); this for
# a colour not drawn.
NOTHING = (0, 0, 0, 0, 0)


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
    """The rectangles' pixels as a frame reader writes them: their bounds and how many there are."""
    rectangles = [r for r in rectangles if r[0] < r[2] and r[1] < r[3]]
    if not rectangles:
        return NOTHING
    left, top = min(r[0] for r in rectangles), min(r[1] for r in rectangles)
    right, bottom = max(r[2] for r in rectangles), max(r[3] for r in rectangles)
    return left, top, right - left, bottom - top, sum((r[2] - r[0]) * (r[3] - r[1]) for r in rectangles)


def as_rectangle(found):
    left, top, width, height, _ = found
    return left, top, left + width, top + height


def nearest_pixels(coordinate, rounding):
    """Where a square's edge at this coordinate is drawn: on the nearest pixel boundary (a pixel
    is filled when its centre is inside), or either of two when it lies within the rasteriser's
    rounding of half-way."""
    if abs(coordinate - math.floor(coordinate) - 0.5) < rounding:
        return {math.floor(coordinate), math.ceil(coordinate)}
    return {math.ceil(coordinate - 0.5)}


def agent_drawn(agent, rounding):
    """What the red square at this float corner can look like, drawn whole."""
    return {extent([in_window(x, y)]) for x in nearest_pixels(agent[0], rounding)
            for y in nearest_pixels(agent[1], rounding)}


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


def overlapping(frame):
    blue, red = (as_rectangle(found) for found in frame)
    return frame[0] != NOTHING and frame[1] != NOTHING and \
        max(blue[0], red[0]) < min(blue[2], red[2]) and max(blue[1], red[1]) < min(blue[3], red[3])


def point_sampled(rounding=1 / 256):
    """How a frame without antialiasing shows the squares (boxpair's, through SFML): a pixel is
    a square's when its centre is inside it. A function of the corners, giving the (blue, red)
    the frame can show."""
    def drawings(player, agent):
        return {(player_drawn(player, red), red) for red in agent_drawn(agent, rounding)}
    return drawings


def coverages(start):
    """The pixels a square's side from this coordinate touches, and how much of each it covers."""
    first = math.floor(start)
    touched = ((pixel, min(pixel + 1, start + SIDE) - max(pixel, start)) for pixel in range(first, first + SIDE + 1))
    return {pixel: covered for pixel, covered in touched if covered > 0}


def antialiased(rounding=1 / 16):
    """How an antialiased canvas (the page's) shows the squares: a pixel is red where the red
    square covers more than half of it, the red mixed in by how much it covers. At a corner that
    is the product of the two edges' shares, so a corner can be left out where both edges
    cover more than half. Shares within `rounding` of a half may go either way, the same way
    along a whole edge."""
    def drawings(player, agent):
        columns, rows = coverages(agent[0]), coverages(agent[1])
        kinds = {}  # the red square's pixels, by their share of it
        for x, share_x in columns.items():
            for y, share_y in rows.items():
                if 0 <= x < WINDOW[0] and 0 <= y < WINDOW[1]:
                    kinds.setdefault(share_x * share_y, set()).add((x, y))
        certain = set().union(*(pixels for share, pixels in kinds.items() if share >= 0.5 + rounding))
        doubtful = [pixels for share, pixels in kinds.items() if abs(share - 0.5) < rounding]
        left, top, right, bottom = in_window(int(player[0]), int(player[1]))
        blue_square = {(x, y) for x in range(left, right) for y in range(top, bottom)}
        shown = set()
        for chosen in range(2 ** len(doubtful)):
            red = certain.union(*(pixels for bit, pixels in enumerate(doubtful) if chosen >> bit & 1))
            shown.add((pixels_extent(blue_square - red), pixels_extent(red)))
        return shown
    return drawings


def pixels_extent(pixels):
    if not pixels:
        return NOTHING
    xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(pixels)


def next_state(player, agent, move, printed, drawn, drawings):
    """The corners after a frame that moved the player so before each of its steps, or why the
    frame rules that out. `printed` are the frame's lines, `drawn` its (blue, red), or None
    for a frame not seen."""
    for number, text in enumerate(printed, 1):
        keyed = (player[0] + move[0], player[1] + move[1])
        step_made = step(keyed, agent)
        if line(step_made) != text:
            late = " (it is the step for the player before this frame's move)" \
                if line(step(player, agent)) == text else ""
            return None, (f"step {number} of the frame: the player at {keyed} and the agent at {agent} make "
                          f"{line(step_made)!r}{late}")
        player, agent = keyed, moved(agent, step_made)
    if drawn is None or drawn in drawings(player, agent):
        return (player, agent), None
    return None, f"the player at {player} and the agent at {agent} show {sorted(drawings(player, agent))}"


def follow(frames, drawings=point_sampled(), start=(PLAYER_START, AGENT_START)):
    """Every way the chase can have gone through these frames, each (keys, lines, drawn): the
    sets of keys it can have seen held, the lines it printed, the squares it drew ((blue, red),
    or None where not seen). From the squares' starting corners, each of a frame's steps moves
    the player by the keys, and its line must be the rule's step for that player and the agent
    before it; the squares must be drawn, as `drawings` says, where the last step left the
    corners, the agent's kept in the window. Fails at the first frame that no way explains,
    saying why each fails. `start` is the corners the chase starts from."""
    states = {start}
    for number, (held, printed, drawn) in enumerate(frames, 1):
        tried = [next_state(player, agent, move, printed, drawn, drawings)
                 for player, agent in sorted(states) for move in sorted(moves(held))]
        states = {state for state, _ in tried if state}
        assert states, f"frame {number}, lines {printed}, blue {drawn and drawn[0]} and red {drawn and drawn[1]} " \
            "drawn: " + "; ".join(reason for _, reason in tried)
    return states


# Every set of the arrow keys, in an order that keeps the player inside the window from its
# starting corner when each is held for the same number of frames: those with Right, then those
# with neither or both of Left and Right, then those with Left; within each, down before up.
EVERY_KEY_SET = [frozenset(keys) for keys in (
    {"Right", "Down"}, {"Right"}, {"Right", "Up", "Down"}, {"Right", "Up"},
    {"Down"}, {"Left", "Right", "Down"}, set(), {"Up", "Down"}, {"Left", "Right"}, set(ARROWS), {"Up"},
    {"Left", "Right", "Up"},
    {"Left", "Down"}, {"Left"}, {"Left", "Up", "Down"}, {"Left", "Up"})]

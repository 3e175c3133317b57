#!/usr/bin/python3
"""Makes the figures of docs/how-it-works.md from the programs and the libraries they run:

    make_figures.py [--check] FOLDER BOXPAIR FIGURE_DATA FRAME_GRABBER
    make_figures.py --starts PX,PY,AX,AY FOLDER FIGURE_DATA

BOXPAIR is the program, FIGURE_DATA and FRAME_GRABBER are built from this folder. It runs
boxpair on a virtual display of its own, keeping its printed lines and, through the frame
grabber, the frames it shows; reads the squares' starting corners from its first frame; asks
FIGURE_DATA for the rest; and writes into FOLDER:

- the pictures, PNG and GIF;
- numbers.txt: every number the page states about what the programs do, as worked out here,
  each of which the page must contain (else it fails);
- made-with.txt: the versions of the libraries that drew the pictures, which decide their bytes.

Everything is deterministic: the same code and libraries make the same bytes. With --check it
makes them aside and fails, naming them, where they differ from those in FOLDER; where the
libraries that drew FOLDER's differ from this machine's, it says so and exits with status 77,
which CTest reports as a skip.

With --starts it does not run boxpair: it takes the lines boxpair would print with its player's
corner starting at (PX, PY) and its agent's at (AX, AY) from the rule's library (FIGURE_DATA),
draws the frames boxpair would show from them, and goes on from there as from boxpair's own, its
first frame read as boxpair's is. The tests try other starts so, without building boxpair anew.

Any start gives its figures. A fact that a start does not have (the squares never meet, the
agent runs in along no ray, ...) is left out of the figures, and numbers.txt says "none in the
first 600 frames" for it. Where the figures cannot be made (the squares cannot be found in the
first frame, say), it says why in one line on standard error, starting "figures: ", and exits
with status 1."""
import filecmp
import math
import os
import subprocess
import sys
import tempfile
import traceback
import zlib

import matplotlib
import numpy as np
import PIL
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
import virtual_display  # noqa: E402

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import ft2font, patheffects  # noqa: E402

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "how-it-works.md")
CHASE_WINDOW = (800, 600)
FOUNTAIN_WINDOW = (600, 400)
SQUARE = 50
FRAMES_PRINTED = 600  # boxpair's lines: ten seconds of the chase
NONE = f"none in the first {FRAMES_PRINTED} frames"  # a fact that a start does not have
FRAMES_SHOWN = 150  # boxpair's frames for the animation: the run-in and the first of the tumble
SHOW_EVERY = 3  # an animation frame for every third of boxpair's, at its 60 a second
RED, BLUE = (255, 0, 0), (0, 0, 255)
CENTRE = (CHASE_WINDOW[0] // 2, CHASE_WINDOW[1] // 2)  # where boxpair puts back an agent that has left
# Turned into degrees and read as radians, an angle θ becomes θ·180/π: the step's direction
# turns this many times as fast as the agent goes round the player.
TURN = 180 / math.pi

plt.rcParams.update({"font.size": 9, "savefig.dpi": 100, "figure.dpi": 100})


class Refusal(Exception):
    """Why the figures cannot be made, said in one line."""


def lines_of(*command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        said = done.stderr.strip().splitlines()
        raise Refusal(f"{os.path.basename(command[0])} {command[1]} ended with status {done.returncode}"
                      + (f": {said[-1]}" if said else ""))
    return done.stdout.splitlines()


def listed(items):
    """1, 2 and 3."""
    items = [str(item) for item in items]
    return " and ".join(items) if len(items) < 3 else ", ".join(items[:-1]) + " and " + items[-1]


def point(corner):
    return f"({corner[0]:g}, {corner[1]:g})"


def numbers_of(lines):
    return np.array([[float(word) for word in line.split()] for line in lines])


# boxpair, as it runs


def run_boxpair(boxpair, grabber, scratch):
    """boxpair's first FRAMES_PRINTED lines, and the frames it showed (every SHOW_EVERY-th of the
    first FRAMES_SHOWN), on a virtual display with no key touched."""
    frames_file, out_file = os.path.join(scratch, "frames.rgba"), os.path.join(scratch, "out")
    frame_bytes = CHASE_WINDOW[0] * CHASE_WINDOW[1] * 4
    kept = len(range(0, FRAMES_SHOWN, SHOW_EVERY))
    server = virtual_display.Server()
    holding = virtual_display.connect(server.name)  # so that the server does not reset
    try:
        with open(out_file, "w") as out:
            program = subprocess.Popen([boxpair], stdout=out, stderr=subprocess.DEVNULL, env={
                **os.environ, "DISPLAY": server.name, "LD_PRELOAD": grabber, "FRAME_GRAB_FILE": frames_file,
                "FRAME_GRAB_COUNT": str(FRAMES_SHOWN), "FRAME_GRAB_EVERY": str(SHOW_EVERY)})
        try:
            def done():
                with open(out_file) as printed:
                    enough = printed.read().count("\n") >= FRAMES_PRINTED
                return program.poll() is not None or (enough and os.path.exists(frames_file)
                                                      and os.path.getsize(frames_file) == kept * frame_bytes)
            virtual_display.until(done, f"boxpair's first {FRAMES_PRINTED} frames", 120)
            if program.poll() is not None:
                raise Refusal(f"boxpair ended, with status {program.returncode}, before its first {FRAMES_PRINTED} "
                              "frames")
        finally:
            program.kill()
            program.wait()
    finally:
        holding.close()
        server.stop()
    with open(out_file) as printed:
        lines = printed.read().splitlines()[:FRAMES_PRINTED]
    with open(frames_file, "rb") as grabbed:
        data = grabbed.read()
    frames = [Image.frombytes("RGBA", CHASE_WINDOW, data[i * frame_bytes:(i + 1) * frame_bytes])
              .transpose(Image.Transpose.FLIP_TOP_BOTTOM).convert("RGB") for i in range(kept)]
    return lines, frames


def drawn_frames(player, path):
    """The frames boxpair shows of this chase, as run_boxpair keeps them: black, the blue square
    at the player's corner and the red one over it at the agent's, after the frame's step, each
    from its corner to the nearest whole pixel."""
    frames = []
    for frame in range(0, FRAMES_SHOWN, SHOW_EVERY):
        picture = np.zeros((CHASE_WINDOW[1], CHASE_WINDOW[0], 3), dtype=np.uint8)
        for corner, colour in ((player, BLUE), (path[frame + 1], RED)):
            x, y = np.ceil(np.asarray(corner) - 0.5).astype(int)
            picture[max(y, 0):max(y + SQUARE, 0), max(x, 0):max(x + SQUARE, 0)] = colour
        frames.append(Image.fromarray(picture))
    return frames


def square_corners(seen, hidden):
    """Where a square's top-left pixel can be for the square to hold every pixel of `seen` and,
    within the window, nothing but those and `hidden` ones (another square drawn over it)."""
    rows, columns = np.nonzero(seen)
    if not len(rows):
        return []
    height, width = seen.shape
    table = np.zeros((height + 1, width + 1), dtype=np.int64)  # how many of them lie above and left
    table[1:, 1:] = (seen | hidden).cumsum(axis=0).cumsum(axis=1)
    corners = []
    for y in range(rows.max() - SQUARE + 1, rows.min() + 1):
        for x in range(columns.max() - SQUARE + 1, columns.min() + 1):
            top, bottom, left, right = max(y, 0), min(y + SQUARE, height), max(x, 0), min(x + SQUARE, width)
            count = table[bottom, right] - table[top, right] - table[bottom, left] + table[top, left]
            if count == (bottom - top) * (right - left):
                corners.append((x, y))
    return corners


def starting_corners(first_frame, lines, figure_data):
    """The squares' corners before the first step, those from which the rule gives boxpair's
    lines. The first frame shows the player where it starts and the agent one step on, each drawn
    from its corner to the nearest whole pixel, the agent over the player; the programs start them
    on whole pixels."""
    picture = np.asarray(first_frame)
    red, blue = (np.all(picture == colour, axis=2) for colour in (RED, BLUE))
    if not red.any():
        raise Refusal("the agent's red square is not in boxpair's first frame, so where it starts cannot be read: "
                      "is its corner on the window's right or bottom edge?")
    rows, columns = np.nonzero(red)
    agent = np.array([columns.min(), rows.min()], dtype=float)
    start = np.round(agent - numbers_of(lines[:1]).astype(np.float32)[0])
    players = square_corners(blue, red)
    if not players:
        raise Refusal("the player's blue square is not in boxpair's first frame (it is under the red one, or out of "
                      "the window), so where it starts cannot be read")
    if len(players) > 1:  # partly hidden: those whose first step is boxpair's
        players = [corner for corner in players
                   if lines_of(figure_data, "chase", *map(str, (*corner, *start)), "1") == lines[:1]]
    matching = [np.array(corner, dtype=float) for corner in players
                if lines_of(figure_data, "chase", *map(str, (*np.array(corner, dtype=float), *start)),
                            str(len(lines))) == lines]
    if len(matching) == 1:
        return matching[0], start
    if len(matching) > 1:
        raise Refusal(f"the player's blue square is partly hidden in boxpair's first frame, and its lines fit a "
                      f"player at any of {listed(map(point, matching))}")
    if tuple(agent) == CENTRE:
        raise Refusal(f"boxpair's agent is at the window's centre {point(CENTRE)} in its first frame, and its lines "
                      f"are not those of its rule from {point(start)}: it started outside the window, or its first "
                      "step took it out, and it was put back at the centre, so where it started cannot be read")
    seen = (f"the corners {point(players[0])} and {point(start)}" if len(players) == 1
            else f"the agent at {point(start)}")
    raise Refusal(f"boxpair's lines are not those of its rule from {seen}, as read from its first frame: do its "
                  "squares start on whole pixels?")


def chase_path(start, lines):
    """Where boxpair's agent stands after each of its printed steps, added as boxpair adds them, in
    binary32, and put back at the window's centre where its corner leaves the window: path[n] is
    its corner after n steps. Also the frames in which it was put back."""
    steps = numbers_of(lines).astype(np.float32)
    path = np.empty((len(steps) + 1, 2), dtype=np.float32)
    path[0] = start
    recentred = []
    for frame, step in enumerate(steps, 1):
        corner = path[frame - 1] + step
        if np.any(corner < 0) or np.any(corner > np.array(CHASE_WINDOW, dtype=np.float32)):
            corner = np.array(CENTRE, dtype=np.float32)
            recentred.append(frame)
        path[frame] = corner
    return path.astype(float), recentred


def runs_of(path, recentred):
    """The path cut where the agent was put back at the centre: each piece without the jump."""
    return np.split(path, [frame for frame in recentred if frame < len(path)])


# What the rule does


def rays(kind):
    """The directions θ from the player on which the step points straight at it ("toward":
    θ = (2k+1)·π/(180/π − 1)) or straight away ("away": θ = 2k·π/(180/π − 1)), within ±π."""
    first = 1 if kind == "toward" else 0
    return [m * math.pi / (TURN - 1) for m in range(-60, 61) if m % 2 == first and abs(m * math.pi / (TURN - 1)) <= math.pi]


def bearing(agent, player):
    offset = agent - player
    return np.arctan2(offset[:, 1], offset[:, 0])


def overlapping(agent, player):
    return np.all(np.abs(agent - player) < SQUARE, axis=1)


def chase_events(path, recentred, player):
    """The frames at which the chase does what the page tells of, None where it does not. Frame n
    is the frame after n steps: path[n]. Further out than TURN - 1 pixels from the player, the
    agent is held on a ray; a thousandth of a radian off it counts as off, and a hundredth as
    having left it (but not by being put back at the centre)."""
    theta, distance = bearing(path, player), np.hypot(*(path - player).T)
    events = dict(theta=theta, distance=distance, recentred=recentred, overlap=None, meets=None, parts=None,
                  held=None, ray=None, locked=None, left=None, left_by_recentring=False, within_40=None, jitter=None)
    overlaps = overlapping(path, player)
    if overlaps.any():
        events["overlap"] = int(np.argmax(overlaps))
        apart = np.nonzero(~overlaps[events["overlap"]:])[0]
        events["parts"] = events["overlap"] + int(apart[0]) if len(apart) else None
    # The agent meets the player where the squares come to overlap, and comes inside the lock
    # distance, from further out: not where it starts so.
    meeting = np.nonzero(overlaps[1:] & ~overlaps[:-1])[0]
    events["meets"] = int(meeting[0]) + 1 if len(meeting) else None
    near = distance < TURN - 1
    inside = np.nonzero(near[1:] & ~near[:-1])[0]
    events["held"] = int(inside[0]) + 1 if len(inside) else None
    # The ray it runs in along: the one it is on when it comes inside, or at the end.
    run_end = events["held"] if events["held"] is not None else len(path)
    if run_end > 1:
        ray = min(rays("toward"), key=lambda r: abs(r - theta[run_end - 1]))
        off = np.nonzero(np.abs(theta[:run_end] - ray) >= 0.001)[0]
        locked = int(off.max()) + 1 if len(off) else 0
        if locked <= run_end - 2 and np.all(distance[locked:run_end] >= TURN - 1):  # for two frames at least
            events["ray"], events["locked"] = ray, locked
    if events["locked"] is not None and events["held"] is not None:
        leaving = np.nonzero(np.abs(theta[events["held"]:] - events["ray"]) >= 0.01)[0]
        left = events["held"] + int(leaving[0]) if len(leaving) else None
        events["left"] = left if left not in recentred else None
        events["left_by_recentring"] = left in recentred
    far = np.nonzero(distance >= 40)[0]
    within_40 = int(far.max()) + 1 if len(far) else 0
    events["within_40"] = within_40 if within_40 < len(path) else None
    # Back and forth between two points: from some frame on each is where it was two frames before,
    # for ten frames at least.
    moving = np.nonzero(np.any(path[2:] != path[:-2], axis=1))[0]
    jitter_from = int(moving.max()) + 1 if len(moving) else 0
    events["jitter"] = jitter_from if len(path) - 2 - jitter_from >= 10 else None
    return events


def chase_facts(path, player, events):
    """The numbers the page states about the chase, in the page's order; "none in the first 600
    frames" for what does not happen, and nothing for what follows from it."""
    theta, distance = events["theta"], events["distance"]
    facts = {}
    ray, locked, held, left = events["ray"], events["locked"], events["held"], events["left"]
    if locked is not None:
        run_in = np.hypot(*np.diff(path[locked:held], axis=0).T)
        facts.update({"locked frame": locked, "locked angle": f"{ray:.3f}",
                      "locked ray": f"{round(ray * (TURN - 1) / math.pi)}π/(180/π − 1)",
                      "run-in pixels a frame": f"{np.median(run_in):.0f}"})
    else:
        facts["locked frame"] = NONE
    overlap = events["overlap"]
    if overlap is not None:
        facts.update({"first overlap frame": overlap, "first overlap pixels": f"{distance[overlap]:.0f}"})
        if events["parts"] is not None:
            facts["squares part again in frame"] = events["parts"]
    else:
        facts["first overlap frame"] = NONE
    facts["overshoot within pixels"] = f"{2 * (TURN - 1):.0f}"
    facts["inside lock distance from frame"] = held if held is not None else NONE
    if locked is not None and held is not None:
        if left is not None:
            facts.update({"leaves its ray frame": left, "leaves its ray pixels": f"{distance[left]:.0f}",
                          "frames the error grows": left - held,
                          "tumble pixels": f"{distance[left:].min():.0f} to {distance[left:].max():.0f}",
                          "tumble angles": f"{theta[left:].min():.2f} and {theta[left:].max():.2f}"})
        elif not events["left_by_recentring"]:
            facts["leaves its ray frame"] = NONE
    within_40 = events["within_40"]
    facts["within 40 pixels from frame"] = within_40 if within_40 is not None else NONE
    jitter = events["jitter"]
    if jitter is not None:
        ends = path[jitter:jitter + 2]
        end_distance = np.hypot(*(ends - player).T)
        covered = np.prod(np.clip(SQUARE - np.abs(ends - player), 0, None), axis=1) / SQUARE ** 2
        facts.update({"jitter from frame": jitter,
                      "jitter points": " and ".join(f"({x:.1f}, {y:.1f})" for x, y in ends),
                      "jitter pixels": f"{end_distance.min():.0f} to {end_distance.max():.0f}",
                      "jitter share covered": f"{100 * covered.min():.0f} to {100 * covered.max():.0f}%"})
    else:
        facts["jitter from frame"] = NONE
    if events["recentred"]:
        facts["agent put back at the centre in frames"] = listed(events["recentred"])
    return facts


AWAY_RAY = dict(color="white", lw=0.9, ls=(0, (2, 2)), path_effects=[patheffects.withStroke(linewidth=2.2,
                                                                                          foreground="black")])
TOWARD_RAY = dict(color="#003d1f", lw=0.7)


def plot_chase(path, recentred, player, start, field, arrows, events, output):
    """The field: how much of the step, at each point, points at the player (green) or away (red).
    The left panel shows the run-in; the right one, the end of the chase at the player."""
    figure, (axes, end_axes) = plt.subplots(1, 2, figsize=(12, 6.6), gridspec_kw={"width_ratios": [2.3, 1]})
    left, top, right, bottom = field[:, 0].min(), field[:, 1].min(), field[:, 0].max(), field[:, 1].max()
    columns = len(np.unique(field[:, 0]))
    offsets = field[:, :2] - player
    toward = -np.sum(field[:, 2:] * offsets, axis=1) / (2 * np.maximum(np.hypot(*offsets.T), 1e-9))
    shading = axes.imshow(toward.reshape(-1, columns), extent=(left, right, bottom, top), cmap="RdYlGn", vmin=-1.6,
                          vmax=1.6, interpolation="nearest")
    key = figure.colorbar(shading, ax=axes, orientation="horizontal", shrink=0.7, pad=0.1, aspect=40, ticks=[-1, 0, 1])
    key.ax.set_xticklabels(["straight away", "sideways", "straight at the player"])
    key.set_label("where the step points, seen from the player")
    reach = math.hypot(right - left, bottom - top)
    for kind, style in (("away", AWAY_RAY), ("toward", TOWARD_RAY)):
        for theta in rays(kind):
            axes.plot([player[0], player[0] + reach * math.cos(theta)], [player[1], player[1] + reach * math.sin(theta)],
                      **style)
    axes.plot([], [], **TOWARD_RAY, label=f"the {len(rays('toward'))} rays on which the step points straight at the player")
    axes.plot([], [], **AWAY_RAY, label="the rays on which it points straight away")
    axes.quiver(arrows[:, 0], arrows[:, 1], arrows[:, 2], arrows[:, 3], angles="xy", color="black", width=0.002,
                scale=0.25, scale_units="xy", label="the step itself, every 24 pixels")
    meets = events["meets"]
    last = meets if meets is not None else len(path) - 1
    shown = path[:last + 1]
    told = f"to frame {meets}" if meets is not None else f"over its first {last} frames"
    for number, run in enumerate(runs_of(shown, recentred)):
        axes.plot(run[:, 0], run[:, 1], color="#1f3fff", lw=1.6,
                  label=None if number else f"the agent's path {told}, from boxpair's printed steps")
    axes.plot(shown[::10, 0], shown[::10, 1], "o", color="#1f3fff", ms=2.5)
    put_back = [frame for frame in recentred if frame <= last]
    if put_back:
        axes.plot(*CENTRE, "X", color="#1f3fff", ms=8, mec="white",
                  label=f"out of the window: put back at its centre in frame{'s' * (len(put_back) > 1)} "
                        f"{listed(put_back)}")
    axes.add_patch(plt.Rectangle(player, SQUARE, SQUARE, fill=False, ec="blue", lw=1.5))
    axes.add_patch(plt.Rectangle(start, SQUARE, SQUARE, fill=False, ec="red", lw=1.5))
    axes.annotate("player", player + (3, -5), color="blue", weight="bold")
    axes.annotate("agent's start", start + (2, SQUARE + 12), color="#d00000", weight="bold")
    if events["locked"] is not None:
        axes.annotate(f"on the ray θ = {events['ray']:.3f} by frame {events['locked']}", path[events["locked"]],
                      xytext=(10, 45), textcoords="offset points", arrowprops=dict(arrowstyle="->"),
                      backgroundcolor="white")
    axes.set(xlim=(left, right), ylim=(bottom, top), aspect="equal", xlabel="x (pixels)", ylabel="y (pixels, down)",
             title="boxpair: where the agent's step points around the still player,\n"
                   "and the path the agent takes from its start (a dot every 10 frames)")
    axes.legend(loc="lower left", fontsize=7.5, framealpha=0.95)
    low, high = plot_chase_end(end_axes, path, recentred, player, events)
    axes.add_patch(plt.Rectangle(low, *(high - low), fill=False, ec="black", lw=1, ls="--"))
    axes.annotate("enlarged on the right", (high[0], low[1]), xytext=(4, -4), textcoords="offset points",
                  backgroundcolor="white", fontsize=8)
    save(figure, output)


def plot_chase_end(axes, path, recentred, player, events):
    """The chase from where the squares meet on, around the player's corner, enlarged: no more than
    100 pixels around the player's square. Where they do not meet, from where the agent comes
    inside the lock distance; where it does not, its last hundred frames, wherever they are."""
    first = events["meets"] if events["meets"] is not None else events["held"]
    near = first is not None
    first = first if near else max(len(path) - 101, 0)
    end = path[first:]
    corners = np.vstack([end, [player], [player + SQUARE]])
    low, high = corners.min(axis=0) - 4, corners.max(axis=0) + 4
    if near:
        low, high = np.maximum(low, player - 100), np.minimum(high, player + SQUARE + 100)
    # Not much wider than high, nor higher than wide (then a little wider), so that the panel and its
    # key below it keep their room.
    size = high - low
    grow = np.maximum(np.array([1.15 if size[1] > size[0] else 1, 0.75]) * size[::-1] - size, 0) / 2
    low, high = low - grow, high + grow
    axes.add_patch(plt.Rectangle(player, SQUARE, SQUARE, fill=True, fc="#dde3ff", ec="blue", lw=1.2,
                                 label="the player's square"))
    for number, run in enumerate(runs_of(end, [frame - first for frame in recentred if frame > first])):
        axes.plot(run[:, 0], run[:, 1], color="#1f3fff", lw=0.8, marker=".", ms=3,
                  label=None if number else "the agent's corner, frame by frame")
    out = [frame for frame in recentred if frame > first]
    if out:
        axes.plot(path[np.array(out) - 1, 0], path[np.array(out) - 1, 1], "x", color="black", ms=7,
                  label=f"where it leaves the window, to be put back\nat its centre in frame{'s' * (len(out) > 1)} "
                        f"{listed(out)}")
    if events["left"] is not None:
        axes.plot(*path[events["left"]], "s", color="black", ms=6, label=f"frame {events['left']}: it leaves its ray")
    if events["jitter"] is not None:
        jitter = path[events["jitter"]:events["jitter"] + 2]
        axes.plot(jitter[:, 0], jitter[:, 1], "o", color="#d62728", ms=7,
                  label=f"from frame {events['jitter']} on: back and forth\nbetween these two points")
    axes.plot(*player, "P", color="blue", ms=9, label="the player's corner")
    axes.set(xlim=(low[0], high[0]), ylim=(high[1], low[1]), aspect="equal", xlabel="x (pixels)",
             ylabel="y (pixels, down)", title=f"How it ends, enlarged: the agent's corner\n"
                                              f"from frame {first} on")
    axes.legend(loc="upper center", bbox_to_anchor=(0.5, -0.14), fontsize=7.5)
    return low, high


# The runs of the radians rule: each from the centre retraces the last, so each is drawn thinner
# over it, the first three in styles of their own and any more dotted, in colours that cycle.
RUN_STYLES = (dict(color="#d62728", lw=2.4), dict(color="#ff9f1c", lw=1.4), dict(color="#6a00a8", lw=0.8, ls="--"))
MORE_RUN_COLOURS = ("#2ca02c", "#1f77b4", "#8c564b", "#e377c2")


def run_style(number):
    if number < len(RUN_STYLES):
        return RUN_STYLES[number]
    more = number - len(RUN_STYLES)
    return dict(color=MORE_RUN_COLOURS[more % len(MORE_RUN_COLOURS)], lw=max(0.8 * 0.75 ** (more + 1), 0.3), ls=":")


def plot_radians(path, recentred, truth, truth_recentred, player, start, output):
    figure, axes = plt.subplots(figsize=(8, 6.4))
    axes.add_patch(plt.Rectangle((0, 0), *CHASE_WINDOW, fill=False, ec="black", lw=1))
    for number, run in enumerate(runs_of(truth, truth_recentred)):
        axes.plot(run[:, 0], run[:, 1], color="#999999", lw=1,
                  label=None if number else "boxpair's rule: the angle read as degrees")
    for i, run in enumerate(runs_of(path, recentred)):
        first, last = (0, *recentred)[i], (*recentred, len(path))[i] - 1
        where = "from its start" if i == 0 else "from the centre"
        axes.plot(run[:, 0], run[:, 1], **run_style(i), label=f"the angle used as radians, frames {first} to {last}: "
                                                              f"straight away {where}")
    axes.plot(*CENTRE, "x", color="black", ms=8)
    if len(recentred) > 1:
        axes.annotate(f"put back at the centre in frames {listed(recentred)};\n"
                      "each time it runs off along the same line", CENTRE, xytext=(40, 400),
                      textcoords="data", arrowprops=dict(arrowstyle="->"))
    elif recentred:
        axes.annotate(f"put back at the centre in frame {recentred[0]};\nthen it runs off again, straight away",
                      CENTRE, xytext=(40, 400), textcoords="data", arrowprops=dict(arrowstyle="->"))
    axes.add_patch(plt.Rectangle(player, SQUARE, SQUARE, fill=False, ec="blue", lw=1.2))
    axes.add_patch(plt.Rectangle(start, SQUARE, SQUARE, fill=False, ec="red", lw=1.2))
    axes.annotate("player", player + (3, -5), color="blue", weight="bold")
    axes.annotate("agent's start", start + (2, SQUARE + 12), color="#d00000", weight="bold")
    axes.set(xlim=(-20, CHASE_WINDOW[0] + 20), ylim=(CHASE_WINDOW[1] + 20, -20), aspect="equal", xlabel="x (pixels)",
             ylabel="y (pixels, down)", title=f"The same start over {len(path) - 1} frames, in boxpair's 800 × 600 window")
    axes.legend(loc="lower left", fontsize=8, framealpha=0.9)
    save(figure, output)


def plot_distance(path, player, events, facts, output):
    """The notes stand where they do for the page's own start; for another they move with the
    frames they point at, and down under a lower curve."""
    distance = np.hypot(*(path - player).T)
    frames = len(distance) - 1
    figure, axes = plt.subplots(figsize=(8, 4.6))
    axes.plot(np.arange(len(distance)), distance, color="black", lw=1)
    highest = distance.max()

    def height(y, share):
        return min(y, share * highest)

    def after(frame, frames_on):
        return min(frame + frames_on, frames - 220)

    overlap = events["overlap"]
    if overlap is not None:
        on_ray = events["locked"] is not None and events["locked"] <= overlap and abs(
            events["theta"][overlap] - events["ray"]) < 0.001
        axes.axvline(overlap, color="#d62728", lw=0.8, ls="--")
        late = overlap > frames / 2  # then told on the line's left, within the axes
        axes.annotate(f"frame {overlap}: the squares first overlap, {facts['first overlap pixels']} pixels apart"
                      + (" on this ray" if on_ray else ""), (overlap, height(245, 0.95)), xytext=(-6 if late else 6, 0),
                      textcoords="offset points", color="#d62728", ha="right" if late else "left")
    # Each line's words in a darker shade of its colour, for 4.5:1 on white, as small text needs.
    axes.axhline(TURN - 1, color="#2ca02c", lw=0.8, ls="-.")
    axes.annotate(f"{TURN - 1:.0f} pixels (180/π − 1): nearer than this, the rule no longer holds the agent on its ray",
                  (frames, TURN - 1), xytext=(-4, 3), textcoords="offset points", ha="right", color="#217821")
    axes.axhline(SQUARE, color="#7f7f7f", lw=0.8, ls=":")
    axes.annotate(f"{SQUARE} pixels, a square's side", (frames, SQUARE), xytext=(-4, -11),
                  textcoords="offset points", ha="right", color="#6b6b6b")
    axes.axhline(40, color="#1f77b4", lw=0.8, ls=":")
    within_40 = events["within_40"]
    if within_40 is not None:
        axes.annotate(f"below 40 pixels from frame {within_40} on", (within_40, 40),
                      xytext=(after(within_40, 31), height(82, 0.33)), color="#1a659a",
                      arrowprops=dict(arrowstyle="->", color="#1f77b4"))
    locked = events["locked"]
    if locked is not None:
        run_end = events["held"] if events["held"] is not None else frames
        run_in = 50 if locked <= 50 < run_end else (locked + run_end) // 2
        axes.annotate(f"the run-in, {facts['run-in pixels a frame']} pixels a frame", (run_in, distance[run_in]),
                      xytext=(20, 15), textcoords="offset points")
    leaves = events["left"]
    if leaves is not None:
        axes.annotate(f"frame {leaves}: it leaves its ray,\nthen stays {facts['tumble pixels']} pixels out",
                      (leaves, distance[leaves]), xytext=(after(leaves, 103), height(160, 0.65)), textcoords="data",
                      arrowprops=dict(arrowstyle="->"))
    jitter = events["jitter"]
    if jitter is not None:
        axes.annotate(f"from frame {jitter}: back and forth between\ntwo points, {facts['jitter pixels']} pixels out",
                      (jitter, distance[jitter]), xytext=(after(jitter, 102), height(110, 0.45)), textcoords="data",
                      arrowprops=dict(arrowstyle="->"))
    recentred = events["recentred"]
    if recentred:
        axes.annotate(f"frame{'s' * (len(recentred) > 1)} {listed(recentred)}: out of the window,\nput back at its "
                      "centre", (recentred[0], distance[recentred[0]]), xytext=(12, 24), textcoords="offset points",
                      arrowprops=dict(arrowstyle="->"), backgroundcolor="white")
    axes.set(xlim=(0, frames), ylim=(0, None), xlabel="frame", ylabel="pixels",
             title="boxpair: the distance between the squares' corners, frame by frame,\n"
                   "worked out from the steps it prints")
    save(figure, output)


# sparkfield, drawn off screen by the particle library at 60 frames a second

MOMENTS = (6, 15, 30, 60, 120, 300)  # frames
ANIMATION = range(3, 241, 3)  # four seconds, every third frame


def fountain_pictures(figure_data, scratch):
    wanted = sorted(set(MOMENTS) | set(ANIMATION) | {600})
    folder = os.path.join(scratch, "fountain")
    os.mkdir(folder)
    subprocess.run([sys.executable, virtual_display.__file__, "run", figure_data, "fountain", folder, *map(str, wanted)],
                   check=True, stderr=subprocess.DEVNULL)
    pictures = {}
    for frame in wanted:
        with open(os.path.join(folder, f"{frame}.rgba"), "rb") as raw:
            pictures[frame] = Image.frombytes("RGBA", FOUNTAIN_WINDOW, raw.read()).convert("RGB")
    return pictures


def moment_title(frame, first_lives):
    seconds = frame / 60
    count, nearest, farthest = first_lives[frame]
    if count == 1000:
        return f"frame {frame}, {seconds:.2g} s: a ring {nearest:.0f} to {farthest:.0f} pixels out"
    if count:
        return (f"frame {frame}, {seconds:.2g} s: {count} of 1000 still in their first life,\n"
                f"a dim ring {nearest:.0f} to {farthest:.0f} pixels out, around a fresh burst")
    return f"frame {frame}, {seconds:.2g} s: every point born again at least once, a cloud"


def plot_moments(pictures, first_lives, output):
    """Each moment at the size sparkfield draws it, one pixel a point, with no resampling."""
    gap, title = 16, 46
    width, height = FOUNTAIN_WINDOW
    columns, rows = 2, (len(MOMENTS) + 1) // 2
    size = (columns * width + (columns + 1) * gap, rows * (height + title) + (rows + 1) * gap + 30)
    figure = plt.figure(figsize=(size[0] / 100, size[1] / 100), facecolor="white")
    figure.text(0.5, 1 - 18 / size[1], "sparkfield's first frames, drawn by its particle system at 60 frames a second,"
                " at the size it draws them", ha="center", va="center", size=11)
    for i, frame in enumerate(MOMENTS):
        x = gap + (i % columns) * (width + gap)
        y = size[1] - (30 + gap + (i // columns + 1) * (height + title) + (i // columns) * gap)
        figure.figimage(np.asarray(pictures[frame]), xo=x, yo=y, origin="upper")
        figure.text((x + width / 2) / size[0], (y + height + 4) / size[1], moment_title(frame, first_lives),
                    ha="center", va="bottom", size=9.5)
    figure.savefig(output, metadata={"Software": None})
    plt.close(figure)


def particle_lives(figure_data):
    """Particles 0 to 4 through their first life: lines of (frame, x, y, alpha, remaining)."""
    data = numbers_of(lines_of(figure_data, "lives", "5", "300"))
    lives = []
    for particle in range(5):
        rows = data[data[:, 0] == particle][:, 1:]
        reborn = np.nonzero(np.diff(rows[:, 4]) > 0)[0]
        lives.append(rows[:reborn[0] + 2])  # to the frame it is born again
    return lives


LIFE_COLOURS = ("#1f77b4", "#ff7f0e", "#2ca02c", "#e377c2", "#17becf")


def plot_lives(lives, output):
    """Each particle in its own colour in both panels; on the left, as bright as it is drawn."""
    figure, (paths, fade) = plt.subplots(1, 2, figsize=(11, 4.6), gridspec_kw={"width_ratios": [1.5, 1]})
    paths.set_facecolor("black")
    lowest = max(FOUNTAIN_WINDOW[1], max(life[:, 2].max() for life in lives) + 10)
    paths.add_patch(plt.Rectangle((0, 0), *FOUNTAIN_WINDOW, fill=False, ec="#bfbfbf", lw=1, ls="--",
                                  label=f"sparkfield's window, {FOUNTAIN_WINDOW[0]} × {FOUNTAIN_WINDOW[1]}"))
    for number, (life, colour) in enumerate(zip(lives, LIFE_COLOURS)):
        alive = life[:-1]
        shades = np.zeros((len(alive), 4))
        shades[:, :3] = matplotlib.colors.to_rgb(colour)
        shades[:, 3] = alive[:, 3] / 255
        paths.scatter(alive[:, 1], alive[:, 2], c=shades, s=4)
        paths.plot(*alive[-1, 1:3], "x", color="white", ms=5)
        fade.plot(alive[0, 4] - alive[:, 4], alive[:, 3], ".", ms=2, color=colour,
                  label=f"particle {number}: lives {alive[0, 4]:.2f} s")
    paths.plot([], [], "x", color="white", label="lifetime used up: born again at the centre")
    paths.plot(300, 200, "+", color="white", ms=8)
    paths.legend(loc="upper right", fontsize=8, facecolor="#333333", labelcolor="white")
    paths.set(xlim=(0, FOUNTAIN_WINDOW[0]), ylim=(lowest, 0), aspect="equal", xlabel="x (pixels)",
              ylabel="y (pixels, down)", title="Five particles from birth to rebirth, as bright as they are drawn")
    fade.set(xlabel="seconds since birth", ylabel="alpha", xlim=(0, 4), ylim=(-5, 265),
             title="Alpha: opaque until 3 seconds of life remain,\nthen fading in a straight line to nothing")
    fade.legend(loc="upper right", fontsize=8, markerscale=5)
    save(figure, output)


def first_lives(figure_data):
    """For each frame of the first five seconds: how many points are still in their first life,
    and the nearest and farthest of them from the centre."""
    rows = numbers_of(lines_of(figure_data, "first-lives", *map(str, range(1, MOMENTS[-1] + 1))))
    return {int(frame): (int(count), nearest, farthest) for frame, count, nearest, farthest in rows}


def fountain_facts(lives, first_life, figure_data):
    rows = np.vstack([life[:-1] for life in lives])
    counts = {frame: count for frame, (count, _, _) in first_life.items()}
    count, nearest, farthest = first_life[120]
    return {"opaque above seconds": f"{rows[rows[:, 3] < 255][:, 4].max():.0f}",
            "largest bend pixels": f"{float(lines_of(figure_data, 'largest-bend', '1200')[0]):.0f}",
            "first rebirths in frame": min(frame for frame in counts if counts[frame] < 1000),
            "first life at 2 s": f"{count} of 1000", "first-life ring at 2 s, pixels": f"{nearest:.0f} to {farthest:.0f}",
            "all born again by frame": min(frame for frame in counts if counts[frame] == 0)}


# Output


def save(figure, output):
    figure.tight_layout()
    figure.savefig(output, metadata={"Software": None})
    plt.close(figure)


def save_animation(frames, output, duration, hold=1500):
    durations = [duration] * (len(frames) - 1) + [hold]
    frames[0].save(output, save_all=True, append_images=frames[1:], duration=durations, loop=0, optimize=True)


def made_with():
    mesa = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "libgl1-mesa-dri"], capture_output=True, text=True)
    return (f"matplotlib {matplotlib.__version__}\nFreeType {ft2font.__freetype_version__}\nPillow {PIL.__version__}\n"
            f"zlib {zlib.ZLIB_RUNTIME_VERSION}\nnumpy {np.__version__}\nMesa {mesa.stdout.strip() or 'unknown'}\n")


def check_page(numbers):
    with open(PAGE) as page:
        text = page.read()
    missing = [f"{name}: {value}" for name, value in numbers.items() if str(value) not in text]
    if missing:
        sys.exit(f"{PAGE} does not state what the programs now do: " + "; ".join(missing))


def worked_out_run(figure_data, player, start):
    """What run_boxpair would keep of boxpair started with its squares at these corners: its lines,
    from the rule's library, and its frames, drawn from them."""
    lines = lines_of(figure_data, "chase", *map(str, (*player, *start)), str(FRAMES_PRINTED))
    path, _ = chase_path(start, lines)
    return lines, drawn_frames(player, path)


def radians_chase(figure_data, player, start):
    """Where the agent goes with the angle used as radians, path[n] after n steps, and the frames
    in which it was put back at the centre (there from a corner at the window's edge)."""
    path = np.vstack([start, numbers_of(lines_of(figure_data, "chase-in-radians", *map(str, (*player, *start)),
                                                 str(FRAMES_PRINTED)))])
    jumps = np.hypot(*np.diff(path, axis=0).T) > 2.5
    return path, [frame for frame in range(1, len(path)) if tuple(path[frame]) == CENTRE and jumps[frame - 1]]


def make(folder, boxpair, figure_data, grabber, starts=None):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        if starts is None:
            lines, frames = run_boxpair(boxpair, grabber, scratch)
        else:
            lines, frames = worked_out_run(figure_data, *starts)
        player, start = starting_corners(frames[0], lines, figure_data)
        path, recentred = chase_path(start, lines)
        events = chase_events(path, recentred, player)
        facts = chase_facts(path, player, events)
        pictures = fountain_pictures(figure_data, scratch)

    left, top = np.floor((np.minimum(path.min(axis=0), player) - 70 - player) / 16) * 16 + player
    right, bottom = np.ceil((np.maximum(path.max(axis=0), player) + 90 - player) / 16) * 16 + player
    field = numbers_of(lines_of(figure_data, "step-field", *map(str, (*player, left, top, right, bottom, 1))))
    arrows = numbers_of(lines_of(figure_data, "step-field", *map(str, (*player, left, top, right, bottom, 24))))
    radians, radians_recentred = radians_chase(figure_data, player, start)
    facts["radians re-centred in frames"] = listed(radians_recentred) or NONE
    lives = particle_lives(figure_data)
    moments = first_lives(figure_data)
    # At θ = ±π the angle jumps by 2π, and φ by 2π·180/π = 360: so many whole turns, and a rest.
    seam_turns, seam_rest = divmod(2 * math.pi * TURN, 2 * math.pi)
    numbers = {"turn": f"{TURN:.1f}", "toward rays": len(rays("toward")), "away rays": len(rays("away")),
               "seam": f"{seam_turns:.0f} whole turns of the step and {math.degrees(seam_rest):.0f} degrees",
               "lock distance pixels": f"{TURN - 1:.0f}",
               **facts, **fountain_facts(lives, moments, figure_data)}

    plot_chase(path, recentred, player, start, field, arrows, events, os.path.join(folder, "chase-path.png"))
    plot_radians(radians, radians_recentred, path, recentred, player, start,
                 os.path.join(folder, "chase-in-radians.png"))
    plot_distance(path, player, events, facts, os.path.join(folder, "chase-distance.png"))
    save_animation(frames, os.path.join(folder, "boxpair.gif"), 1000 * SHOW_EVERY // 60)
    plot_moments(pictures, moments, os.path.join(folder, "sparkfield-moments.png"))
    save_animation([pictures[frame] for frame in ANIMATION], os.path.join(folder, "sparkfield.gif"), 50)
    pictures[600].save(os.path.join(folder, "sparkfield.png"), optimize=True)
    plot_lives(lives, os.path.join(folder, "particle-lives.png"))
    with open(os.path.join(folder, "numbers.txt"), "w") as out:
        out.writelines(f"{name}: {value}\n" for name, value in numbers.items())
    with open(os.path.join(folder, "made-with.txt"), "w") as out:
        out.write(made_with())
    check_page(numbers)


def check(folder, *programs):
    with open(os.path.join(folder, "made-with.txt")) as recorded:
        drawn_with = recorded.read()
    if drawn_with != made_with():
        print(f"skipped: the figures in {folder} were drawn with\n{drawn_with}and this machine has\n{made_with()}"
              "so their bytes cannot be compared")
        return 77
    with tempfile.TemporaryDirectory() as fresh:
        make(fresh, *programs)
        made = sorted(os.listdir(fresh))
        _, differing, missing = filecmp.cmpfiles(folder, fresh, made, shallow=False)
        stale = sorted(set(os.listdir(folder)) - set(made))
    for name in differing + missing:
        print(f"{os.path.join(folder, name)} is not what the code makes now")
    for name in stale:
        print(f"{os.path.join(folder, name)} is made by nothing")
    if differing or missing or stale:
        print("Run scripts/figures.sh, look at what changed and commit it.")
        return 1
    print(f"the {len(made)} figures in {folder} are what the code makes")
    return 0


def main(arguments):
    if arguments[:1] == ["--starts"]:
        if len(arguments) != 4:
            sys.exit(__doc__)
        try:
            px, py, ax, ay = (float(number) for number in arguments[1].split(","))
        except ValueError:
            raise Refusal(f"--starts takes the corners PX,PY,AX,AY, four numbers, not {arguments[1]!r}") from None
        folder, figure_data = arguments[2:]
        return make(folder, None, figure_data, None, starts=(np.array([px, py]), np.array([ax, ay])))
    checking = arguments[:1] == ["--check"]
    arguments = arguments[checking:]
    if len(arguments) != 4:
        sys.exit(__doc__)
    return check(*arguments) if checking else make(*arguments)


def refusal_line(error):
    """An error met on the way, in one line, with the line of this file it came through."""
    if isinstance(error, Refusal):
        return f"figures: {' '.join(str(error).split())}"
    here = [frame for frame in traceback.extract_tb(error.__traceback__) if frame.filename == os.path.abspath(__file__)]
    where = f" (make_figures.py, line {here[-1].lineno})" if here else ""
    return f"figures: cannot make the figures: {type(error).__name__}: {' '.join(str(error).split())}{where}"


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Exception as error:  # never a traceback: one line that says what went wrong
        sys.exit(refusal_line(error))

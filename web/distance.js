"use strict";
// The chase-distance figure on the page: its markup is distance.html. Draws what the chase library
// works out for the chase above, by its rule and from its start, the player still
// (boxpairDistanceFigure in ChaseBindings.cpp): the distance between the squares' corners frame by
// frame, with its events; a cursor runs along it. Every distance, frame and line drawn is the C++'s.

// The figure as last worked out, for the page's tests and a reader's console.
var distanceFigure = null;

// Starts the figure; returns what the page's one loop calls each browser frame.
function startDistance(wasm) {
  const FRAMES = 600;
  const SQUARE = 50;
  const FRAME_MS = 1000 / 60;          // boxpair's frame
  const HOLD_MS = 1000;                // the cursor rests on the last frame before it starts again
  const MAX_STEP_MS = 100;             // a stalled or hidden page's time is no jump of the cursor
  const REDO_MS = 250;                 // the chase above's knobs move: worked out at most this often
  // The chase above's rule and start, from its own getters: D, L, the player's and the agent's corners.
  const CHASE_STATE = [14, 15, 16, 17, 18, 19];

  const $ = (id) => document.getElementById(id);
  const canvas = $("distance");
  const pen = canvas.getContext("2d");
  const backdrop = document.createElement("canvas"); // all but the cursor, drawn once a change
  backdrop.width = canvas.width;
  backdrop.height = canvas.height;
  const box = { left: 60, top: 52, width: 720, height: 350 };
  const state = { paused: false, clock: 0, seen: "", wanted: null, doneAt: -Infinity, top: 1 };
  const at = (frame, pixels) => [box.left + frame * box.width / FRAMES, box.top + box.height - pixels * box.height / state.top];

  // --- The C++'s numbers ----------------------------------------------------------------------
  const FACTS = ["firstOverlap", "overlapPixels", "within40", "leavesRay", "tumbleNearest", "tumbleFarthest",
    "jitterFrom", "jitterNearest", "jitterFarthest", "lockPixels", "held", "locked", "ray", "recentredCount",
    "firstRecentred", "overlapOnRay"];

  function chaseNow() {
    return CHASE_STATE.map((which) => wasm._boxpairState(which));
  }

  function workOut(values) {
    const [degrees, length, px, py, ax, ay] = values;
    const count = wasm._boxpairDistanceFigure(degrees, length, px, py, ax, ay, FRAMES);
    const distances = Array.from(new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairDistances(), count));
    const facts = Object.fromEntries(FACTS.map((name, i) => [name, wasm._boxpairDistanceFact(i)]));
    for (const name of FACTS)
      if (facts[name] === -1 || Number.isNaN(facts[name]))
        facts[name] = null;
    distanceFigure = { degrees, length, player: [px, py], start: [ax, ay], distances, facts, frame: 0 };
  }

  // --- Drawing ----------------------------------------------------------------------------------
  function niceStep(range, most) {
    for (let power = 1e-3; ; power *= 10)
      for (const digit of [1, 2, 5])
        if (range / (digit * power) <= most)
          return digit * power;
  }

  function text(g, words, [x, y], colour, { align = "left", size = 12 } = {}) {
    g.font = `${size}px sans-serif`;
    g.fillStyle = colour;
    g.textAlign = align;
    String(words).split("\n").forEach((part, i) => g.fillText(part, x, y + 15 * i));
    g.textAlign = "left";
  }

  function level(g, pixels, colour, dash) {
    const [x0, y] = at(0, pixels);
    g.strokeStyle = colour;
    g.lineWidth = 1;
    g.setLineDash(dash);
    g.beginPath(); g.moveTo(x0, y); g.lineTo(box.left + box.width, y); g.stroke();
    g.setLineDash([]);
  }

  // A note at `where` (canvas pixels) with an arrow to the curve at frame `frame`.
  function note(g, words, where, frame, colour) {
    const figure = distanceFigure;
    text(g, words, where, colour);
    const to = at(frame, figure.distances[frame]);
    const from = [where[0] + 60, where[1] + 20];
    const [dx, dy] = [to[0] - from[0], to[1] - from[1]];
    const length = Math.hypot(dx, dy) || 1;
    const [ux, uy] = [dx / length, dy / length];
    g.strokeStyle = colour;
    g.lineWidth = 1;
    g.beginPath();
    g.moveTo(...from); g.lineTo(...to);
    g.moveTo(to[0] - 8 * ux - 4 * uy, to[1] - 8 * uy + 4 * ux); g.lineTo(...to);
    g.lineTo(to[0] - 8 * ux + 4 * uy, to[1] - 8 * uy - 4 * ux);
    g.stroke();
  }

  function axes(g) {
    g.strokeStyle = "#000";
    g.lineWidth = 1;
    g.strokeRect(box.left, box.top, box.width, box.height);
    for (let frame = 0; frame <= FRAMES; frame += 100) {
      const [x, y] = at(frame, 0);
      g.beginPath(); g.moveTo(x, y); g.lineTo(x, y + 4); g.stroke();
      text(g, frame, [x, y + 17], "#000", { align: "center" });
    }
    const step = niceStep(state.top, 6);
    for (let pixels = 0; pixels <= state.top; pixels += step) {
      const [x, y] = at(0, pixels);
      g.beginPath(); g.moveTo(x - 4, y); g.lineTo(x, y); g.stroke();
      text(g, Math.round(pixels * 1000) / 1000, [x - 7, y + 4], "#000", { align: "right" });
    }
    text(g, "frame", [box.left + box.width / 2, box.top + box.height + 34], "#000", { align: "center" });
    g.save();
    g.translate(box.left - 42, box.top + box.height / 2);
    g.rotate(-Math.PI / 2);
    text(g, "pixels", [0, 0], "#000", { align: "center" });
    g.restore();
    text(g, "boxpair: the distance between the squares' corners, frame by frame,\nworked out from the steps it takes, " +
      "by the rule and from the start of the chase above", [box.left + box.width / 2, 18], "#000", { align: "center", size: 14 });
  }

  function drawBackdrop() {
    const g = backdrop.getContext("2d");
    const { distances, facts, degrees, length } = distanceFigure;
    const highest = Math.max(...distances);
    state.top = Math.max(highest * 1.05, facts.lockPixels !== null ? facts.lockPixels * 1.1 : 0, 60);
    // The notes stand where the docs' figure has them for boxpair's start; for another they move
    // with the frames they point at, and down under a lower curve.
    const height = (pixels, share) => Math.min(pixels, share * highest);
    const after = (frame, on) => Math.min(frame + on, FRAMES - 220);
    g.fillStyle = "#fff";
    g.fillRect(0, 0, backdrop.width, backdrop.height);
    axes(g);
    g.save();
    g.beginPath();
    g.rect(box.left, box.top, box.width, box.height);
    g.clip();
    if (facts.lockPixels !== null && facts.lockPixels > 0)
      level(g, facts.lockPixels, "#2ca02c", [6, 3, 1, 3]);
    level(g, SQUARE, "#7f7f7f", [1, 2]);
    level(g, 40, "#1f77b4", [1, 2]);
    g.strokeStyle = "#000";
    g.lineWidth = 1.2;
    g.beginPath();
    distances.forEach((pixels, frame) => (frame ? g.lineTo(...at(frame, pixels)) : g.moveTo(...at(frame, pixels))));
    g.stroke();
    g.restore();

    // Each line's words are in a darker shade of its colour: on white, small text needs 4.5:1
    // (WCAG AA), and the lines' green gives 3.4:1, their grey 4:1, their blue only just 4.8:1.
    const right = box.left + box.width - 4;
    if (facts.lockPixels !== null && facts.lockPixels > 0)
      text(g, `${facts.lockPixels.toFixed(0)} pixels (${degrees}/π − 1): nearer than this, the rule no longer holds the agent on its ray`,
        [right, at(0, facts.lockPixels)[1] - 4], "#217821", { align: "right" });
    text(g, `${SQUARE} pixels, a square's side`, [right, at(0, SQUARE)[1] + 13], "#6b6b6b", { align: "right" });
    if (facts.firstOverlap !== null) {
      const [x, y] = at(facts.firstOverlap, height(245, 0.95));
      g.strokeStyle = "#d62728";
      g.lineWidth = 1;
      g.setLineDash([5, 3]);
      g.beginPath(); g.moveTo(x, box.top); g.lineTo(x, box.top + box.height); g.stroke();
      g.setLineDash([]);
      const late = facts.firstOverlap > FRAMES / 2;
      text(g, `frame ${facts.firstOverlap}: the squares first overlap, ${facts.overlapPixels.toFixed(0)} pixels apart` +
        (facts.overlapOnRay ? " on this ray" : ""), [x + (late ? -6 : 6), y + 4], "#d62728", { align: late ? "right" : "left" });
    }
    if (facts.within40 !== null) {
      const [x, y] = at(after(facts.within40, 31), height(82, 0.33));
      text(g, `below 40 pixels from frame ${facts.within40} on`, [x, y], "#1a659a");
      const to = at(facts.within40, 40);
      g.strokeStyle = "#1f77b4";
      g.beginPath(); g.moveTo(x + 50, y + 4); g.lineTo(...to); g.stroke();
      g.beginPath(); g.arc(...to, 2.5, 0, 2 * Math.PI); g.fillStyle = "#1f77b4"; g.fill();
    }
    if (facts.locked !== null) {
      const runEnd = facts.held !== null ? facts.held : FRAMES;
      const runIn = facts.locked <= 50 && 50 < runEnd ? 50 : Math.floor((facts.locked + runEnd) / 2);
      const [x, y] = at(runIn, distances[runIn]);
      text(g, `the run-in, ${length} pixels a frame`, [x + 20, y - 15], "#000");
    }
    if (facts.leavesRay !== null)
      note(g, `frame ${facts.leavesRay}: it leaves its ray,\nthen stays ${facts.tumbleNearest.toFixed(0)} to ` +
        `${facts.tumbleFarthest.toFixed(0)} pixels out`, at(after(facts.leavesRay, 103), height(160, 0.65)), facts.leavesRay, "#000");
    if (facts.jitterFrom !== null)
      note(g, `from frame ${facts.jitterFrom}: back and forth between\ntwo points, ${facts.jitterNearest.toFixed(0)} to ` +
        `${facts.jitterFarthest.toFixed(0)} pixels out`, at(after(facts.jitterFrom, 102), height(110, 0.45)), facts.jitterFrom, "#000");
    if (facts.firstRecentred !== null) {
      const [x, y] = at(facts.firstRecentred, distances[facts.firstRecentred]);
      note(g, `frame ${facts.firstRecentred}${facts.recentredCount > 1 ? ` and ${facts.recentredCount - 1} more` : ""}: ` +
        "out of the window,\nput back at its centre", [Math.min(x + 12, right - 240), Math.max(y - 40, box.top + 14)],
        facts.firstRecentred, "#8c564b");
    }
    $("distance-events").textContent = told(facts);
  }

  // The figure's events in words, for a reader who does not see the picture.
  function told(facts) {
    const said = [];
    said.push(facts.firstOverlap !== null
      ? `The squares first overlap in frame ${facts.firstOverlap}, ${facts.overlapPixels.toFixed(0)} pixels apart.`
      : `The squares do not overlap in ${FRAMES} frames.`);
    if (facts.leavesRay !== null)
      said.push(`It leaves its ray in frame ${facts.leavesRay}.`);
    if (facts.within40 !== null)
      said.push(`The corners are less than 40 pixels apart from frame ${facts.within40} on.`);
    if (facts.jitterFrom !== null)
      said.push(`From frame ${facts.jitterFrom} it jumps back and forth between two points.`);
    if (facts.recentredCount)
      said.push(`It is put back at the window's centre ${facts.recentredCount} time${facts.recentredCount > 1 ? "s" : ""}, first in frame ${facts.firstRecentred}.`);
    return said.join(" ");
  }

  function draw() {
    const figure = distanceFigure;
    const frame = Math.min(Math.floor(state.clock / FRAME_MS), FRAMES);
    figure.frame = frame;
    pen.drawImage(backdrop, 0, 0);
    const [x, y] = at(frame, figure.distances[frame]);
    pen.strokeStyle = "rgba(214,39,40,0.7)";
    pen.lineWidth = 1.5;
    pen.beginPath(); pen.moveTo(x, box.top); pen.lineTo(x, box.top + box.height); pen.stroke();
    pen.fillStyle = "#d62728";
    pen.beginPath(); pen.arc(x, y, 4.5, 0, 2 * Math.PI); pen.fill();
    $("distance-frame").textContent = frame;
    $("distance-now").textContent = figure.distances[frame].toFixed(1);
    canvas.dataset.frame = frame;
  }

  pauseButton($("distance-pause"), state);

  // --- The loop ---------------------------------------------------------------------------------
  // Once a frame, whether the chase above has another rule or start; worked out again then, but
  // not more often than REDO_MS while its knobs are being turned.
  function frame(elapsed, now) {
    const values = chaseNow();
    const seen = values.join(" ");
    if (seen !== state.seen) {
      state.seen = seen;
      state.wanted = values;
    }
    if (state.wanted && !(now - state.doneAt < REDO_MS)) {
      workOut(state.wanted);
      drawBackdrop();
      state.wanted = null;
      state.doneAt = now;
      state.clock = 0;
    }
    if (!state.paused) {
      state.clock += Math.min(elapsed, MAX_STEP_MS);
      if (state.clock > FRAMES * FRAME_MS + HOLD_MS)
        state.clock = 0;
    }
    draw();
  }

  state.seen = chaseNow().join(" ");
  workOut(chaseNow());
  drawBackdrop();
  state.wanted = null;
  draw();
  return { frame };
}

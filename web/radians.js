"use strict";
// The chase-in-radians figure on the page: its markup is radians.html. Draws what the chase
// library works out (boxpairRadiansFigure in ChaseBindings.cpp): boxpair's path and the path of
// an agent stepping along the angle as radians, from one start, with the frames each was put back
// at the window's centre; a marker runs along both. Passes it the agent's start and the step's
// length. Every corner and frame drawn is the C++'s.

// The figure as last worked out, for the page's tests and a reader's console.
var radiansFigure = null;

// Starts the figure; returns what the page's one loop calls each browser frame.
function startRadians(wasm) {
  const FRAMES = 600;
  const WINDOW = [800, 600];
  const CENTRE = [400, 300];
  const SQUARE = 50;
  const PLAYER = [120, 60];            // boxpair's player, still
  const DEFAULTS = { x: 340, y: 200, length: 2 };
  const RANGES = { x: [0, 800], y: [0, 600], length: [0.01, 50] };
  const FRAME_MS = 1000 / 60;          // boxpair's frame
  const HOLD_MS = 1000;                // the markers rest on the last frame before they start again
  const MAX_STEP_MS = 100;             // a stalled or hidden page's time is no jump of the markers
  // As the docs' figure draws them: boxpair's path, and each run of the radians agent thinner
  // over the last, the first three in styles of their own and any more dotted, in colours that cycle.
  const TRUTH_STYLE = { colour: "#999999", width: 1.2, dash: [] };
  const RUN_STYLES = [{ colour: "#d62728", width: 3.2, dash: [] }, { colour: "#ff9f1c", width: 1.9, dash: [] },
    { colour: "#6a00a8", width: 1.1, dash: [5, 2] }];
  const MORE_RUN_COLOURS = ["#2ca02c", "#1f77b4", "#8c564b", "#e377c2"];

  const $ = (id) => document.getElementById(id);
  const canvas = $("radians");
  const pen = canvas.getContext("2d");
  const backdrop = document.createElement("canvas"); // all but the markers, drawn once a change
  backdrop.width = canvas.width;
  backdrop.height = canvas.height;
  const inputs = { x: $("radians-agent-x"), y: $("radians-agent-y"), length: $("radians-length") };
  const knobs = { ...DEFAULTS };
  const state = { paused: false, clock: 0, drag: false };
  // The plot: the window and 20 pixels round it, to scale, in the canvas.
  const plot = { left: 80, top: 40, scale: 700 / (WINDOW[0] + 40) };
  const at = ([x, y]) => [plot.left + (x + 20) * plot.scale, plot.top + (y + 20) * plot.scale];
  const fromCanvas = ([cx, cy]) => [(cx - plot.left) / plot.scale - 20, (cy - plot.top) / plot.scale - 20];

  function runStyle(number) {
    if (number < RUN_STYLES.length)
      return RUN_STYLES[number];
    const more = number - RUN_STYLES.length;
    return { colour: MORE_RUN_COLOURS[more % MORE_RUN_COLOURS.length], width: Math.max(1.1 * 0.75 ** (more + 1), 0.5),
      dash: [1.5, 2.5] };
  }

  // --- The C++'s numbers ----------------------------------------------------------------------
  function recentredFrames(radians) {
    const frames = [];
    for (let frame; (frame = wasm._boxpairRadiansRecentred(radians, frames.length)) >= 0;)
      frames.push(frame);
    return frames;
  }

  function workOut() {
    const count = wasm._boxpairRadiansFigure(...PLAYER, knobs.x, knobs.y, knobs.length, FRAMES);
    const numbers = new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairRadiansPath(), count * 4);
    const truth = [], fled = [];
    for (let n = 0; n < count; n++) {
      truth.push([numbers[4 * n], numbers[4 * n + 1]]);
      fled.push([numbers[4 * n + 2], numbers[4 * n + 3]]);
    }
    radiansFigure = { player: PLAYER, start: [knobs.x, knobs.y], length: knobs.length, truth, fled,
      truthRecentred: recentredFrames(0), recentred: recentredFrames(1), frame: 0 };
  }

  // A path's runs between re-centrings, each [first frame, corners], the jump to the centre left out.
  function runsOf(path, recentred) {
    const cuts = [0, ...recentred.filter((frame) => frame < path.length), path.length];
    return cuts.slice(0, -1).map((first, i) => [first, path.slice(first, cuts[i + 1])]);
  }

  // --- Drawing ----------------------------------------------------------------------------------
  const listed = (items) => items.length < 3 ? items.join(" and ") : items.slice(0, -1).join(", ") + " and " + items[items.length - 1];

  function line(g, points, style) {
    g.strokeStyle = style.colour;
    g.lineWidth = style.width;
    g.setLineDash(style.dash);
    g.beginPath();
    points.forEach((point, i) => (i ? g.lineTo(...at(point)) : g.moveTo(...at(point))));
    g.stroke();
    g.setLineDash([]);
  }

  function text(g, words, [x, y], colour, { bold = false, align = "left", size = 12 } = {}) {
    g.font = `${bold ? "bold " : ""}${size}px sans-serif`;
    g.fillStyle = colour;
    g.textAlign = align;
    g.fillText(words, x, y);
    g.textAlign = "left";
  }

  function arrow(g, from, to) {
    const [dx, dy] = [to[0] - from[0], to[1] - from[1]];
    const length = Math.hypot(dx, dy) || 1;
    const [ux, uy] = [dx / length, dy / length];
    g.strokeStyle = "#000";
    g.lineWidth = 1;
    g.beginPath();
    g.moveTo(...from);
    g.lineTo(...to);
    g.moveTo(to[0] - 8 * ux - 4 * uy, to[1] - 8 * uy + 4 * ux);
    g.lineTo(...to);
    g.lineTo(to[0] - 8 * ux + 4 * uy, to[1] - 8 * uy - 4 * ux);
    g.stroke();
  }

  function axes(g) {
    const [x0, y0] = at([-20, -20]);
    const [x1, y1] = at([WINDOW[0] + 20, WINDOW[1] + 20]);
    g.strokeStyle = "#000";
    g.lineWidth = 1;
    g.strokeRect(x0, y0, x1 - x0, y1 - y0);
    for (let x = 0; x <= WINDOW[0]; x += 100) {
      const [cx] = at([x, 0]);
      g.beginPath(); g.moveTo(cx, y1); g.lineTo(cx, y1 + 4); g.stroke();
      text(g, String(x), [cx, y1 + 17], "#000", { align: "center" });
    }
    for (let y = 0; y <= WINDOW[1]; y += 100) {
      const [, cy] = at([0, y]);
      g.beginPath(); g.moveTo(x0 - 4, cy); g.lineTo(x0, cy); g.stroke();
      text(g, String(y), [x0 - 7, cy + 4], "#000", { align: "right" });
    }
    text(g, "x (pixels)", [(x0 + x1) / 2, y1 + 34], "#000", { align: "center" });
    g.save();
    g.translate(x0 - 42, (y0 + y1) / 2);
    g.rotate(-Math.PI / 2);
    text(g, "y (pixels, down)", [0, 0], "#000", { align: "center" });
    g.restore();
    text(g, `The same start over ${FRAMES} frames, in boxpair's 800 × 600 window`, [(x0 + x1) / 2, 26], "#000",
      { align: "center", size: 14 });
  }

  function legend(g, entries) {
    g.font = "11px sans-serif";
    const width = 52 + Math.max(...entries.map(([words]) => g.measureText(words).width));
    const height = 8 + 16 * entries.length;
    const [x, y] = [at([-20, 0])[0] + 6, at([0, WINDOW[1] + 20])[1] - height - 6];
    g.fillStyle = "rgba(255,255,255,0.9)";
    g.strokeStyle = "#ccc";
    g.lineWidth = 1;
    g.fillRect(x, y, width, height);
    g.strokeRect(x, y, width, height);
    entries.forEach(([words, style], i) => {
      const middle = y + 12 + 16 * i;
      g.strokeStyle = style.colour;
      g.lineWidth = style.width;
      g.setLineDash(style.dash);
      g.beginPath(); g.moveTo(x + 8, middle); g.lineTo(x + 40, middle); g.stroke();
      g.setLineDash([]);
      text(g, words, [x + 46, middle + 4], "#000", { size: 11 });
    });
  }

  function drawBackdrop() {
    const g = backdrop.getContext("2d");
    const figure = radiansFigure;
    g.fillStyle = "#fff";
    g.fillRect(0, 0, backdrop.width, backdrop.height);
    axes(g);
    g.strokeStyle = "#000";
    g.lineWidth = 1;
    g.strokeRect(...at([0, 0]), WINDOW[0] * plot.scale, WINDOW[1] * plot.scale);
    const entries = [["boxpair's rule: the angle read as degrees", TRUTH_STYLE]];
    for (const [, run] of runsOf(figure.truth, figure.truthRecentred))
      line(g, run, TRUTH_STYLE);
    runsOf(figure.fled, figure.recentred).forEach(([first, run], i) => {
      line(g, run, runStyle(i));
      const where = i === 0 ? "from its start" : "from the centre";
      entries.push([`the angle used as radians, frames ${first} to ${first + run.length - 1}: straight away ${where}`,
        runStyle(i)]);
    });
    const [cx, cy] = at(CENTRE);
    g.strokeStyle = "#000";
    g.lineWidth = 1.3;
    g.beginPath();
    g.moveTo(cx - 6, cy - 6); g.lineTo(cx + 6, cy + 6); g.moveTo(cx - 6, cy + 6); g.lineTo(cx + 6, cy - 6);
    g.stroke();
    const put = figure.recentred;
    if (put.length) {
      const told = put.length > 1
        ? [`put back at the centre in frames ${listed(put)};`, "each time it runs off along the same line"]
        : [`put back at the centre in frame ${put[0]};`, "then it runs off again, straight away"];
      const [tx, ty] = at([40, 400]);
      told.forEach((words, i) => text(g, words, [tx, ty + 15 * i], "#000"));
      arrow(g, at([40 + 215, 400 - 18]), [cx - 3, cy + 2]);
    }
    g.lineWidth = 1.6;
    g.strokeStyle = "blue";
    g.strokeRect(...at(figure.player), SQUARE * plot.scale, SQUARE * plot.scale);
    g.strokeStyle = "red";
    g.strokeRect(...at(figure.start), SQUARE * plot.scale, SQUARE * plot.scale);
    text(g, "player", at([figure.player[0] + 3, figure.player[1] - 5]), "blue", { bold: true });
    // A darker red than the square's, which on white is 4:1, too faint for words (WCAG AA: 4.5:1).
    text(g, "agent's start", at([figure.start[0] + 2, figure.start[1] + SQUARE + 12]), "#d00000", { bold: true });
    legend(g, entries);
    const told = put.length ? `put back at the centre in frame${put.length > 1 ? "s" : ""} ${listed(put)}`
      : `never put back at the centre in ${FRAMES} frames`;
    $("radians-told").textContent = `From (${figure.start.join(", ")}), with steps ${figure.length} pixels long, ` +
      `the agent that uses the angle as radians is ${told}.`;
  }

  function marker(point, colour) {
    const [x, y] = at(point);
    pen.fillStyle = colour;
    pen.strokeStyle = "#000";
    pen.lineWidth = 1;
    pen.beginPath();
    pen.arc(x, y, 5, 0, 2 * Math.PI);
    pen.fill();
    pen.stroke();
  }

  function draw() {
    const figure = radiansFigure;
    const frame = Math.min(Math.floor(state.clock / FRAME_MS), FRAMES);
    figure.frame = frame;
    pen.drawImage(backdrop, 0, 0);
    marker(figure.truth[frame], "#666");
    const run = figure.recentred.filter((put) => put <= frame).length;
    marker(figure.fled[frame], runStyle(run).colour);
    $("radians-frame").textContent = frame;
    canvas.dataset.frame = frame;
  }

  function redo() {
    workOut();
    drawBackdrop();
    state.clock = 0;
    for (const name of Object.keys(inputs))
      inputs[name].value = knobs[name];
    draw();
  }

  // --- Knobs ------------------------------------------------------------------------------------
  function turn(name) {
    const value = Number(inputs[name].value);
    const [low, high] = RANGES[name];
    if (inputs[name].value.trim() === "" || !Number.isFinite(value) || value < low || value > high) {
      $("radians-told").textContent = `That must be a number from ${low} to ${high}; it stays ${knobs[name]}.`;
      inputs[name].value = knobs[name];
      return;
    }
    knobs[name] = value;
    redo();
  }
  for (const name of Object.keys(inputs))
    inputs[name].addEventListener("change", () => turn(name));
  $("radians-programs-values").addEventListener("click", () => {
    Object.assign(knobs, DEFAULTS);
    redo();
  });
  pauseButton($("radians-pause"), state);

  // A drag on the picture puts the agent's start there, its square kept whole in the window.
  function placeStart(event) {
    const [x, y] = fromCanvas(canvasPoint(canvas, event));
    knobs.x = Math.round(Math.min(Math.max(x, 0), WINDOW[0] - SQUARE));
    knobs.y = Math.round(Math.min(Math.max(y, 0), WINDOW[1] - SQUARE));
    redo();
  }
  canvas.addEventListener("pointerdown", (event) => {
    state.drag = true;
    canvas.setPointerCapture(event.pointerId);
    placeStart(event);
    event.preventDefault();
  });
  canvas.addEventListener("pointermove", (event) => {
    if (state.drag)
      placeStart(event);
  });
  const endDrag = () => { state.drag = false; };
  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", endDrag);

  // --- The loop ---------------------------------------------------------------------------------
  function frame(elapsed) {
    if (!state.paused && !state.drag) {
      state.clock += Math.min(elapsed, MAX_STEP_MS);
      if (state.clock > FRAMES * FRAME_MS + HOLD_MS)
        state.clock = 0;
    }
    draw();
  }

  redo();
  return { frame };
}

"use strict";
// The particle-lives figure on the page: its markup is lives.html. Draws what the particle
// library works out for the first five particles of a fountain of their own (sparkfieldLives in
// FountainBindings.cpp): their paths in sparkfield's window and their alpha against the time since
// birth, with a marker running along each as time goes; passes it the knobs. Every position,
// alpha, time and lifetime drawn is the C++'s.

// The figure as last worked out, for the page's tests and a reader's console.
var livesFigure = null;

// Starts the figure; returns what the page's one loop calls each browser frame.
function startLives(wasm) {
  const FOLLOWED = 5;                 // particles 0 to 4
  const ROW = 7;                      // particle, frame, x, y, alpha, remaining s, seconds since birth
  const WINDOW = [600, 400];          // sparkfield's window, dashed on the left
  const CENTRE = [300, 200];          // where the particles are born
  const COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#e377c2", "#17becf"];
  const HOLD_S = 0.5;                 // the loop rests on the lives' ends before it starts again
  const MAX_STEP_MS = 100;            // a stalled or hidden page's time is no jump of the markers
  const DEFAULTS = { pull: 9.28, slowest: 50, fastest: 99, shortest: 1, longest: 4, fade: 3, seed: 1 };
  // Each knob's range, and whether it takes whole numbers only; what the numbers do is the C++'s.
  const RANGES = {
    pull: [-1000, 1000, false, "pixels a second squared"], slowest: [0, 1000, true, "pixels a second"],
    fastest: [0, 1000, true, "pixels a second"], shortest: [0.001, 60, false, "seconds"],
    longest: [0.001, 60, false, "seconds"], fade: [0.001, 60, false, "seconds"],
    seed: [0, 4294967295, true, ""],
  };
  const NAMES = { pull: "pull", slowest: "slowest speed", fastest: "fastest speed", shortest: "shortest life",
    longest: "longest life", fade: "fade", seed: "seed" };

  const $ = (id) => document.getElementById(id);
  const canvas = $("lives");
  const pen = canvas.getContext("2d");
  const backdrop = document.createElement("canvas"); // all but the markers, drawn once a change
  backdrop.width = canvas.width;
  backdrop.height = canvas.height;
  const inputs = Object.fromEntries(Object.keys(DEFAULTS).map((name) => [name, $("lives-" + name)]));
  const knobs = { ...DEFAULTS };
  const state = { paused: false, clock: 0, loop: 1, lives: [], key: [], left: null, right: null };

  // --- The C++'s numbers ----------------------------------------------------------------------
  // Each followed particle's lifetime and its rows, one a frame of its first life:
  // [frame, x, y, alpha, remaining seconds, seconds since birth].
  function workOut() {
    const count = wasm._sparkfieldLives(FOLLOWED, knobs.seed, knobs.pull, knobs.slowest, knobs.fastest,
      Math.round(knobs.shortest * 1000), Math.round(knobs.longest * 1000) - 1, knobs.fade);
    const numbers = Array.from(new Float32Array(wasm.HEAPF32.buffer, wasm._sparkfieldLivesRows(), count * ROW));
    const lives = [];
    for (let i = 0; i < FOLLOWED; i++)
      lives.push({ lifetimeMs: wasm._sparkfieldLivesLifetimeMs(i), rows: [] });
    for (let at = 0; at < numbers.length; at += ROW)
      lives[numbers[at]].rows.push(numbers.slice(at + 1, at + ROW));
    return lives;
  }

  // --- Drawing helpers --------------------------------------------------------------------------
  // A step of 1, 2 or 5 times a power of ten that cuts `range` into at most `most` parts.
  function niceStep(range, most) {
    for (let power = 1e-3; ; power *= 10)
      for (const digit of [1, 2, 5])
        if (range / (digit * power) <= most)
          return digit * power;
  }

  function ticks(low, high, step) {
    const values = [];
    for (let value = Math.ceil(low / step - 1e-9) * step; value <= high + 1e-9; value += step)
      values.push(Math.round(value * 1000) / 1000);
    return values;
  }

  // A panel: data (x from x0 to x1, y from y0 to y1) in a box of the canvas; y grows downwards
  // when `down`, as in a window.
  function panel(box, [x0, x1], [y0, y1], down) {
    const at = (x, y) => [box.left + (x - x0) * box.width / (x1 - x0),
      down ? box.top + (y - y0) * box.height / (y1 - y0) : box.top + box.height - (y - y0) * box.height / (y1 - y0)];
    return { ...box, x0, x1, y0, y1, at };
  }

  function axes(p, xLabel, yLabel, xStep, yStep) {
    const g = backdrop.getContext("2d");
    g.strokeStyle = "#222";
    g.fillStyle = "#222";
    g.lineWidth = 1;
    g.strokeRect(p.left - 0.5, p.top - 0.5, p.width + 1, p.height + 1);
    g.font = "11px sans-serif";
    g.textAlign = "center";
    for (const x of ticks(p.x0, p.x1, xStep)) {
      const [px] = p.at(x, p.y0);
      g.fillRect(Math.round(px), p.top + p.height, 1, 4);
      g.fillText(String(x), px, p.top + p.height + 15);
    }
    g.textAlign = "right";
    let widest = 0;
    for (const y of ticks(Math.min(p.y0, p.y1), Math.max(p.y0, p.y1), yStep)) {
      widest = Math.max(widest, g.measureText(String(y)).width);
      const [, py] = p.at(p.x0, y);
      g.fillRect(p.left - 4, Math.round(py), 4, 1);
      g.fillText(String(y), p.left - 6, py + 4);
    }
    g.font = "12px sans-serif";
    g.textAlign = "center";
    g.fillText(xLabel, p.left + p.width / 2, p.top + p.height + 31);
    g.save();
    g.translate(Math.max(12, p.left - 14 - widest), p.top + p.height / 2); // clear of the widest tick label
    g.rotate(-Math.PI / 2);
    g.fillText(yLabel, 0, 0);
    g.restore();
  }

  function title(p, lines) {
    const g = backdrop.getContext("2d");
    g.fillStyle = "#222";
    g.font = "13px sans-serif";
    g.textAlign = "center";
    // Centred over the panel, but never past the canvas's edges.
    const half = Math.max(...lines.map((line) => g.measureText(line).width)) / 2;
    const middle = Math.min(Math.max(p.left + p.width / 2, half + 4), backdrop.width - half - 4);
    lines.forEach((line, i) => g.fillText(line, middle, p.top - 8 - 16 * (lines.length - 1 - i)));
  }

  function cross(g, x, y, size) {
    g.beginPath();
    g.moveTo(x - size, y - size);
    g.lineTo(x + size, y + size);
    g.moveTo(x - size, y + size);
    g.lineTo(x + size, y - size);
    g.stroke();
  }

  function rgba(colour, alpha) {
    const value = parseInt(colour.slice(1), 16);
    return `rgba(${value >> 16}, ${(value >> 8) & 255}, ${value & 255}, ${alpha})`;
  }

  // A key in the panel's upper right: [draw its sample at (x, y), text] a line.
  function key(p, entries, background, border, textColour) {
    const g = backdrop.getContext("2d");
    g.font = "11px sans-serif";
    const width = 34 + Math.max(...entries.map(([, text]) => g.measureText(text).width));
    const [x, y] = [p.left + p.width - width - 6, p.top + 6];
    g.fillStyle = background;
    g.strokeStyle = border;
    g.fillRect(x, y, width, 8 + 16 * entries.length);
    g.strokeRect(x + 0.5, y + 0.5, width - 1, 7 + 16 * entries.length);
    entries.forEach(([sample, text], i) => {
      sample(g, x + 15, y + 12 + 16 * i);
      g.fillStyle = textColour;
      g.textAlign = "left";
      g.fillText(text, x + 28, y + 16 + 16 * i);
    });
  }

  // --- The figure -------------------------------------------------------------------------------
  // Left: the paths in sparkfield's window, each point as bright as it is drawn, a white cross
  // where a lifetime is used up; right: alpha against the time since birth.
  function drawBackdrop() {
    const g = backdrop.getContext("2d");
    g.fillStyle = "#fff";
    g.fillRect(0, 0, backdrop.width, backdrop.height);
    const rows = state.lives.flatMap((life) => life.rows);
    const xs = rows.map((row) => row[1]);
    const ys = rows.map((row) => row[2]);
    const xRange = [Math.min(0, ...xs.map((x) => x - 10)), Math.max(WINDOW[0], ...xs.map((x) => x + 10))];
    const yRange = [Math.min(0, ...ys.map((y) => y - 10)), Math.max(WINDOW[1], ...ys.map((y) => y + 10))];
    // One pixel of the window as wide as it is high, in a panel no narrower than its key.
    const [room, height, narrowest] = [440, 330, 360];
    const scale = Math.min(room / (xRange[1] - xRange[0]), height / (yRange[1] - yRange[0]));
    const widen = Math.max(0, narrowest / scale - (xRange[1] - xRange[0])) / 2;
    [xRange[0], xRange[1]] = [xRange[0] - widen, xRange[1] + widen];
    const left = panel({ left: 60, top: 44, width: scale * (xRange[1] - xRange[0]), height: scale * (yRange[1] - yRange[0]) },
      xRange, yRange, true);
    const longest = Math.max(4, Math.ceil(Math.max(0, ...rows.map((row) => row[5]))));
    const rightEdge = left.left + left.width + 80;
    const right = panel({ left: rightEdge, top: 44, width: backdrop.width - 14 - rightEdge, height: 330 }, [0, longest],
      [-5, 265], false);
    state.left = left;
    state.right = right;

    g.fillStyle = "#000";
    g.fillRect(left.left, left.top, left.width, left.height);
    axes(left, "x (pixels)", "y (pixels, down)", niceStep(Math.max(xRange[1] - xRange[0], yRange[1] - yRange[0]), 7),
      niceStep(Math.max(xRange[1] - xRange[0], yRange[1] - yRange[0]), 7));
    axes(right, "seconds since birth", "alpha", niceStep(longest, 8), 50);
    title(left, ["Five particles from birth to rebirth, as bright as they are drawn"]);
    const fade = knobs.fade === 1 ? "1 second of life remains" : `${knobs.fade} seconds of life remain`;
    title(right, [`Alpha: opaque until ${fade},`, "then fading in a straight line to nothing"]);

    g.save();
    g.beginPath();
    g.rect(left.left, left.top, left.width, left.height);
    g.clip();
    const [wx0, wy0] = left.at(0, 0);
    const [wx1, wy1] = left.at(WINDOW[0], WINDOW[1]);
    g.strokeStyle = "#bfbfbf";
    g.setLineDash([4, 3]);
    g.strokeRect(wx0, wy0, wx1 - wx0, wy1 - wy0);
    g.setLineDash([]);
    state.lives.forEach((life, i) => {
      for (const [, x, y, alpha] of life.rows) {
        const [px, py] = left.at(x, y);
        g.fillStyle = rgba(COLOURS[i], alpha / 255);
        g.fillRect(px - 1, py - 1, 2, 2);
      }
    });
    g.strokeStyle = "#fff";
    g.lineWidth = 1.5;
    for (const life of state.lives) {
      const last = life.rows[life.rows.length - 1];
      if (last)
        cross(g, ...left.at(last[1], last[2]), 3);
    }
    const [cx, cy] = left.at(...CENTRE);
    g.beginPath();
    g.moveTo(cx - 6, cy);
    g.lineTo(cx + 6, cy);
    g.moveTo(cx, cy - 6);
    g.lineTo(cx, cy + 6);
    g.stroke();
    g.restore();

    g.save();
    g.beginPath();
    g.rect(right.left, right.top, right.width, right.height);
    g.clip();
    state.lives.forEach((life, i) => {
      g.fillStyle = COLOURS[i];
      for (const [, , , alpha, , since] of life.rows) {
        const [px, py] = right.at(since, alpha);
        g.fillRect(px - 1, py - 1, 2, 2);
      }
    });
    g.restore();

    key(left, [
      [(k, x, y) => { k.strokeStyle = "#bfbfbf"; k.setLineDash([4, 3]); k.strokeRect(x - 8, y - 4, 16, 8); k.setLineDash([]); },
        `sparkfield's window, ${WINDOW[0]} × ${WINDOW[1]}`],
      [(k, x, y) => { k.strokeStyle = "#fff"; k.lineWidth = 1.5; cross(k, x, y, 3); k.lineWidth = 1; },
        "lifetime used up: born again at the centre"],
    ], "#333", "#777", "#fff");
    state.key = state.lives.map((life, i) => `particle ${i}: lives ${(life.lifetimeMs / 1000).toFixed(3)} s`);
    key(right, state.key.map((text, i) => [(k, x, y) => {
      k.fillStyle = COLOURS[i];
      k.beginPath();
      k.arc(x, y, 3.5, 0, 2 * Math.PI);
      k.fill();
    }, text]), "rgba(255, 255, 255, 0.85)", "#ccc", "#222");
  }

  // The last of a life's rows at or before `seconds` since birth, if any.
  function lastRowBy(rows, seconds) {
    let found = null;
    for (const row of rows) {
      if (row[5] > seconds)
        break;
      found = row;
    }
    return found;
  }

  // The markers: each particle where it is `clock` seconds after its birth, if it still lives.
  function drawMarkers() {
    pen.drawImage(backdrop, 0, 0);
    state.lives.forEach((life, i) => {
      const row = lastRowBy(life.rows, state.clock);
      if (!row || state.clock > life.rows[life.rows.length - 1][5])
        return;
      for (const [where, ring] of [[state.left.at(row[1], row[2]), "#fff"], [state.right.at(row[5], row[3]), "#222"]]) {
        pen.fillStyle = COLOURS[i];
        pen.strokeStyle = ring;
        pen.lineWidth = 1.5;
        pen.beginPath();
        pen.arc(where[0], where[1], 5, 0, 2 * Math.PI);
        pen.fill();
        pen.stroke();
      }
    });
    $("lives-clock").textContent = state.clock.toFixed(2);
  }

  // --- Knobs ------------------------------------------------------------------------------------
  function showKnobs() {
    for (const [name, input] of Object.entries(inputs))
      input.value = String(knobs[name]);
  }

  function recompute() {
    state.lives = workOut();
    state.loop = Math.max(0, ...state.lives.flatMap((life) => life.rows.map((row) => row[5]))) + HOLD_S;
    state.clock = 0;
    showKnobs();
    drawBackdrop();
    drawMarkers();
  }

  // The form read: each value in its range taken, any other left as it was and said why.
  function knobMoved() {
    const chosen = { ...knobs };
    const notes = [];
    for (const [name, input] of Object.entries(inputs)) {
      const [low, high, whole, unit] = RANGES[name];
      const value = input.value.trim() === "" ? NaN : Number(input.value);
      if (Number.isFinite(value) && value >= low && value <= high && (!whole || Number.isInteger(value)))
        chosen[name] = value;
      else
        notes.push(`The ${NAMES[name]} must be ${whole ? "a whole number" : "a number"} from ${low} to ${high}` +
          `${unit ? " " + unit : ""}; it stays ${knobs[name]}.`);
    }
    if (chosen.fastest < chosen.slowest) {
      notes.push("The fastest speed must be no slower than the slowest; the speeds stay as they were.");
      [chosen.slowest, chosen.fastest] = [knobs.slowest, knobs.fastest];
    }
    if (Math.round(chosen.shortest * 1000) >= Math.round(chosen.longest * 1000)) {
      notes.push("The shortest life must be shorter than the longest; the lives stay as they were.");
      [chosen.shortest, chosen.longest] = [knobs.shortest, knobs.longest];
    }
    Object.assign(knobs, chosen);
    $("lives-note").textContent = notes.join(" ");
    recompute();
  }
  for (const input of Object.values(inputs))
    input.addEventListener("change", knobMoved);
  $("lives-programs-values").addEventListener("click", () => {
    Object.assign(knobs, DEFAULTS);
    $("lives-note").textContent = "";
    recompute();
  });
  pauseButton($("lives-pause"), state);

  function frame(elapsed) {
    if (!state.paused) {
      state.clock = (state.clock + Math.min(Math.max(elapsed, 0), MAX_STEP_MS) / 1000) % state.loop;
      drawMarkers();
    }
  }

  recompute();
  livesFigure = {
    frame,
    shown: () => ({ knobs: { ...knobs }, lives: state.lives, key: state.key, clock: state.clock, paused: state.paused }),
  };
  return livesFigure;
}

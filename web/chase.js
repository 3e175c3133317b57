"use strict";
// boxpair's chase on the page: its markup is chase.html. Draws what the chase library reports and
// passes it the knobs, the keys and the pointer; the step, every printed line and every number
// shown (the rays, the readouts, the map) come from the C++.

// Starts the chase; returns what the page's one loop calls each browser frame, and the chase's
// state as a link: apply(URLSearchParams, note) and link().
function startChase(wasm) {
  const FRAME_MS = 1000 / 60; // boxpair's frame, as its 60-a-second cap makes it
  const KEPT_LINES = 1200;    // the printed lines the page keeps, the latest
  const KEPT_TRAIL = 600;     // the trail's points the page keeps, the latest
  const SQUARE = 50;          // the squares' side, in the canvas's pixels
  const SLACK = 25;           // how far outside a square a pointer still takes it, at full size
  const KEYS = [["ArrowLeft", -5, 0], ["ArrowRight", 5, 0], ["ArrowUp", 0, -5], ["ArrowDown", 0, 5]];
  const DEFAULTS = { degrees: 180, step: 2, player: [120, 60], agent: [340, 200] };
  // What a link may set: each knob's allowed values, as the sentence a note says them in.
  const LIMITS = {
    degrees: { low: 3.14159, high: 720, lowOpen: false, says: "a number from 3.14159 to 720" },
    step: { low: 0, high: 50, lowOpen: true, says: "a number above 0 and up to 50" },
  };
  const WINDOW = [800, 600];

  const board = document.getElementById("boxpair");
  const pen = board.getContext("2d");
  const output = document.getElementById("boxpair-output");
  const byId = (id) => document.getElementById(id);
  const shown = (id) => byId(id).checked;
  const held = new Set();
  const chase = { paused: false, frames: 0, trail: [], radiansTrail: [], owed: 0, drag: null, mapWanted: true, mapAt: -Infinity };
  const knobs = { degrees: DEFAULTS.degrees, step: DEFAULTS.step }; // as set, for the link
  const state = (which) => wasm._boxpairState(which);
  const numbers = (count) => Array.from(new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairNumbers(), count));
  let rays = { toward: [], away: [] };

  // --- the rule's knobs, the start, and the link ------------------------------------------------

  function readRays() {
    const toward = numbers(2 * wasm._boxpairRays(0));
    const away = numbers(2 * wasm._boxpairRays(1));
    const pairs = (list) => list.reduce((all, value, i) => (i % 2 ? all[all.length - 1].push(value) : all.push([value]), all), []);
    rays = { toward: pairs(toward), away: pairs(away) };
    byId("boxpair-toward-count").textContent = state(20);
    byId("boxpair-away-count").textContent = state(21);
  }

  function showKnobs() {
    byId("boxpair-degrees").value = knobs.degrees;
    byId("boxpair-degrees-slider").value = knobs.degrees;
    byId("boxpair-length").value = knobs.step;
    byId("boxpair-length-slider").value = knobs.step;
  }

  // The rule as the knobs say, and the chase from its start again.
  function setRule() {
    wasm._boxpairSetRule(knobs.degrees, knobs.step);
    readRays();
    showKnobs();
    restartChase();
  }

  // A number as a link or a knob gives it: digits with at most one point, perhaps a sign and an
  // exponent; anything else is null.
  function numberFrom(text) {
    const clean = String(text).trim();
    return /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(clean) ? Number(clean) : null;
  }

  function within(name, value) {
    const { low, high, lowOpen } = LIMITS[name];
    return value !== null && Number.isFinite(value) && (lowOpen ? value > low : value >= low) && value <= high;
  }

  function cornerFrom(text) {
    const parts = String(text).split(",");
    if (parts.length !== 2)
      return null;
    const [x, y] = parts.map(numberFrom);
    return x !== null && y !== null && x >= 0 && x <= WINDOW[0] && y >= 0 && y <= WINDOW[1] ? [x, y] : null;
  }

  const shortNumber = (value) => String(Number(value.toFixed(4)));

  function link() {
    const corner = (x, y) => `${shortNumber(x)},${shortNumber(y)}`;
    return `degrees=${knobs.degrees}&step=${knobs.step}&player=${corner(state(16), state(17))}` +
      `&agent=${corner(state(18), state(19))}`;
  }

  // Sets what the link names, each value that is allowed, and restarts the chase; says in a note
  // each value it leaves out. Keys that are not the chase's are other figures'.
  function apply(given, note) {
    const say = (sentence) => { try { if (typeof note === "function") note(sentence); } catch (error) { /* the note is the page's */ } };
    try {
      const params = given instanceof URLSearchParams ? given : new URLSearchParams(String(given ?? "").replace(/^#/, ""));
      let changed = false;
      for (const name of ["degrees", "step"]) {
        if (!params.has(name))
          continue;
        const value = numberFrom(params.get(name));
        if (within(name, value)) {
          knobs[name] = value;
          changed = true;
        } else {
          say(`The link's ${name}, "${params.get(name)}", is not ${LIMITS[name].says}, so the chase keeps ${knobs[name]}.`);
        }
      }
      const corners = { player: [state(16), state(17)], agent: [state(18), state(19)] };
      for (const name of ["player", "agent"]) {
        if (!params.has(name))
          continue;
        const corner = cornerFrom(params.get(name));
        if (corner) {
          corners[name] = corner;
          changed = true;
        } else {
          say(`The link's ${name}, "${params.get(name)}", is not a corner "x,y" in the window, x from 0 to 800 and y from 0 to 600, so the ${name} starts at ${corners[name].join(",")}.`);
        }
      }
      if (changed) {
        wasm._boxpairSetStart(corners.player[0], corners.player[1], corners.agent[0], corners.agent[1]);
        setRule();
      }
    } catch (error) {
      say(`The link could not be read (${error.message}), so the chase goes on as it was.`);
    }
  }

  // A knob the reader turned: taken if allowed, else a note beside the knobs.
  function turnKnob(name, text) {
    const value = numberFrom(text);
    const note = byId("boxpair-note");
    if (!within(name, value)) {
      note.textContent = `${name === "degrees" ? "D" : "L"} must be ${LIMITS[name].says}; it stays ${knobs[name]}.`;
      return;
    }
    note.textContent = "";
    knobs[name] = value;
    setRule();
  }

  byId("boxpair-degrees").addEventListener("change", (event) => turnKnob("degrees", event.target.value));
  byId("boxpair-degrees-slider").addEventListener("input", (event) => turnKnob("degrees", String(Math.max(LIMITS.degrees.low, Number(Number(event.target.value).toFixed(2))))));
  byId("boxpair-degrees-pi").addEventListener("click", () => turnKnob("degrees", String(Math.PI)));
  byId("boxpair-length").addEventListener("change", (event) => turnKnob("step", event.target.value));
  byId("boxpair-length-slider").addEventListener("input", (event) => turnKnob("step", event.target.value));
  byId("boxpair-defaults").addEventListener("click", () => {
    Object.assign(knobs, { degrees: DEFAULTS.degrees, step: DEFAULTS.step });
    byId("boxpair-note").textContent = "";
    wasm._boxpairSetStart(...DEFAULTS.player, ...DEFAULTS.agent);
    setRule();
  });

  // --- keys and the pointer ---------------------------------------------------------------------

  board.addEventListener("keydown", (event) => {
    if (KEYS.some(([key]) => key === event.key)) {
      held.add(event.key);
      event.preventDefault(); // the page does not scroll
    }
  });
  board.addEventListener("keyup", (event) => held.delete(event.key));
  board.addEventListener("blur", () => held.clear()); // keys are read only while the picture has the focus

  // How far a point is from a square with this corner: 0 inside it.
  const gapTo = (x, y, [cx, cy]) => Math.hypot(Math.max(cx - x, 0, x - cx - SQUARE), Math.max(cy - y, 0, y - cy - SQUARE));

  board.addEventListener("pointerdown", (event) => {
    const [x, y] = canvasPoint(board, event);
    const box = board.getBoundingClientRect();
    const slack = SLACK * Math.max(1, board.width / Math.max(box.width, 1)); // a finger's width, however the canvas is scaled
    const agent = [state(2), state(3)];
    const player = [state(0), state(1)];
    // The red square is drawn over the blue one, so it is taken first where both are.
    const [agentGap, playerGap] = [gapTo(x, y, agent), gapTo(x, y, player)];
    let which = null;
    if (agentGap === 0)
      which = "agent";
    else if (playerGap === 0)
      which = "player";
    else if (Math.min(agentGap, playerGap) <= slack)
      which = agentGap <= playerGap ? "agent" : "player";
    if (!which)
      return;
    const corner = which === "agent" ? agent : player;
    chase.drag = { which, offset: [x - corner[0], y - corner[1]] };
    board.setPointerCapture(event.pointerId);
    event.preventDefault();
  });
  board.addEventListener("pointermove", (event) => {
    if (!chase.drag)
      return;
    const [x, y] = canvasPoint(board, event);
    const [cx, cy] = [Math.round(x - chase.drag.offset[0]), Math.round(y - chase.drag.offset[1])];
    if (chase.drag.which === "player") {
      wasm._boxpairPlacePlayer(cx, cy);
    } else {
      wasm._boxpairPlaceAgentStart(cx, cy); // the chase starts again from here
      clearChase();
    }
    chase.mapWanted = true;
  });
  const endDrag = () => { chase.drag = null; };
  board.addEventListener("pointerup", endDrag);
  board.addEventListener("pointercancel", endDrag);

  // --- frames and readouts ----------------------------------------------------------------------

  const READOUTS = ["boxpair-theta", "boxpair-phi", "boxpair-step", "boxpair-distance", "boxpair-ray"];

  function rayText() {
    const n = state(11);
    if (Number.isNaN(n))
      return `none: with D = ${knobs.degrees} no ray within a half-turn points at the player`;
    const off = state(13);
    return `n = ${n}: θ = ${n}π/(${shortNumber(knobs.degrees)}/π − 1) = ${state(12).toFixed(4)}, the step's θ ${off >= 0 ? "+" : "−"} ${Math.abs(off).toFixed(4)} from it`;
  }

  // One frame as boxpair runs it: the keys, then the agent's step and its line, then drawing.
  function chaseFrame() {
    if (document.activeElement === board)
      for (const [key, dx, dy] of KEYS)
        if (held.has(key)) {
          wasm._boxpairMovePlayer(dx, dy);
          chase.mapWanted = true;
        }
    const line = wasm.UTF8ToString(wasm._boxpairFrame(shown("boxpair-radians") ? 1 : 0));
    chase.frames += 1;
    output.append(line + "\n");
    while (output.childNodes.length > KEPT_LINES)
      output.removeChild(output.firstChild);
    output.dataset.lines = chase.frames;
    output.scrollTop = output.scrollHeight;
    chase.trail.push([state(2), state(3)]);
    chase.radiansTrail.push([state(4), state(5)]);
    for (const trail of [chase.trail, chase.radiansTrail])
      if (trail.length > KEPT_TRAIL)
        trail.shift();
    byId("boxpair-frame").textContent = chase.frames;
    byId("boxpair-theta").textContent = state(8).toFixed(4);
    byId("boxpair-phi").textContent = state(9).toFixed(2);
    byId("boxpair-step").textContent = line;
    byId("boxpair-distance").textContent = state(10).toFixed(1);
    byId("boxpair-overlap").textContent = state(22) ? ", the squares overlapping" : "";
    byId("boxpair-ray").textContent = rayText();
  }

  // The chase's frames, lines, trails and readouts gone: as at its start.
  function clearChase() {
    chase.frames = 0;
    chase.trail = [[state(2), state(3)]];
    chase.radiansTrail = [[state(4), state(5)]];
    output.textContent = "";
    output.dataset.lines = 0;
    byId("boxpair-frame").textContent = 0;
    for (const id of READOUTS)
      byId(id).textContent = "–";
    byId("boxpair-overlap").textContent = "";
  }

  function restartChase() {
    wasm._boxpairRestart();
    clearChase();
    chase.mapWanted = true;
  }

  // --- drawing ----------------------------------------------------------------------------------

  // A trail, broken where the agent was put back at the window's centre (a jump longer than a step).
  function drawTrail(trail, colour) {
    pen.strokeStyle = colour;
    pen.lineWidth = 1.5;
    pen.setLineDash([]);
    pen.beginPath();
    trail.forEach(([x, y], i) => {
      const jump = i > 0 && Math.hypot(x - trail[i - 1][0], y - trail[i - 1][1]) > knobs.step * 1.01 + 0.01;
      i === 0 || jump ? pen.moveTo(x, y) : pen.lineTo(x, y);
    });
    pen.stroke();
  }

  // The key's colours, from straight away (-1) through sideways (0) to straight at the player (1).
  function towardColour(toward) {
    const stops = [[215, 48, 39], [250, 230, 90], [40, 200, 80]];
    const [from, to, t] = toward < 0 ? [stops[1], stops[0], -toward] : [stops[1], stops[2], toward];
    return `rgb(${from.map((c, i) => Math.round(c + (to[i] - c) * t)).join(",")})`;
  }

  function drawArrow(into, x, y, ux, uy, length) {
    const [tx, ty] = [x + length * ux, y + length * uy];
    into.beginPath();
    into.moveTo(x, y);
    into.lineTo(tx, ty);
    into.moveTo(tx - 5 * ux - 3 * uy, ty - 5 * uy + 3 * ux);
    into.lineTo(tx, ty);
    into.lineTo(tx - 5 * ux + 3 * uy, ty - 5 * uy - 3 * ux);
    into.stroke();
  }

  // The field depends only on the player's corner and the rule: drawn once into a picture of its
  // own for each, and copied onto the board each frame.
  const fieldPicture = { canvas: document.createElement("canvas"), drawnFor: "" };
  fieldPicture.canvas.width = board.width;
  fieldPicture.canvas.height = board.height;

  function drawField(px, py) {
    const drawnFor = `${px} ${py} ${state(14)} ${state(15)}`;
    if (fieldPicture.drawnFor !== drawnFor) {
      fieldPicture.drawnFor = drawnFor;
      // Each step as an arrow of one length from the point it is taken at, coloured by the
      // cosine between it and the direction to the player: a picture of the numbers the C++ gave.
      const into = fieldPicture.canvas.getContext("2d");
      into.clearRect(0, 0, board.width, board.height);
      const count = wasm._boxpairStepField(32);
      const field = new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairNumbers(), count * 4);
      into.lineWidth = 1.5;
      for (let i = 0; i < count; i++) {
        const [x, y, sx, sy] = field.subarray(4 * i, 4 * i + 4);
        const length = Math.max(Math.hypot(sx, sy), 1e-9);
        const [ux, uy] = [sx / length, sy / length];
        const toward = -(ux * (x - px) + uy * (y - py)) / Math.max(Math.hypot(x - px, y - py), 1e-6);
        into.strokeStyle = towardColour(toward);
        drawArrow(into, x - 7 * ux, y - 7 * uy, ux, uy, 14);
      }
    }
    pen.drawImage(fieldPicture.canvas, 0, 0);
  }

  function ray(px, py, theta) {
    pen.beginPath();
    pen.moveTo(px, py);
    pen.lineTo(px + 1200 * Math.cos(theta), py + 1200 * Math.sin(theta));
    pen.stroke();
  }

  function label(text, x, y, colour) {
    pen.font = "13px sans-serif";
    const width = pen.measureText(text).width;
    const [lx, ly] = [Math.min(Math.max(x, 2), board.width - width - 6), Math.min(Math.max(y, 16), board.height - 6)];
    pen.fillStyle = "rgba(0,0,0,0.7)";
    pen.fillRect(lx - 2, ly - 13, width + 4, 17);
    pen.fillStyle = colour;
    pen.fillText(text, lx, ly);
  }

  function drawRays(px, py) {
    pen.lineWidth = 1;
    pen.strokeStyle = "rgb(0,150,60)";
    pen.setLineDash([]);
    for (const [, theta] of rays.toward)
      ray(px, py, theta);
    pen.strokeStyle = "rgba(255,255,255,0.8)";
    pen.setLineDash([4, 4]);
    for (const [, theta] of rays.away)
      ray(px, py, theta);
    // The ray the agent's last step was nearest, brighter, and named.
    const n = state(11);
    if (chase.frames > 0 && !Number.isNaN(n)) {
      pen.setLineDash([]);
      pen.lineWidth = 2;
      pen.strokeStyle = "rgb(60,230,110)";
      const theta = state(12);
      ray(px, py, theta);
      const [lx, ly] = [px + 260 * Math.cos(theta), py + 260 * Math.sin(theta)];
      label(`ray n = ${n}`, lx + 6, ly, "rgb(60,230,110)");
    }
    // The seam: straight left of the player's corner, where atan2 goes from π to −π.
    pen.lineWidth = 2;
    pen.strokeStyle = "#ff40ff";
    pen.setLineDash([10, 5]);
    ray(px, py, Math.PI);
    pen.setLineDash([]);
    label("the seam, θ = ±π: φ jumps here", px - 230, py - 8, "#ff40ff");
  }

  function drawChase() {
    const [px, py] = [state(0), state(1)];
    pen.fillStyle = "#000";
    pen.fillRect(0, 0, board.width, board.height);
    if (shown("boxpair-field"))
      drawField(px, py);
    if (shown("boxpair-rays"))
      drawRays(px, py);
    if (shown("boxpair-trail")) {
      drawTrail(chase.trail, "#ff8080");
      if (shown("boxpair-radians"))
        drawTrail(chase.radiansTrail, "#ffb000");
    }
    // As boxpair draws them: the player, then the agent over it.
    pen.fillStyle = "rgb(0,0,255)";
    pen.fillRect(px, py, SQUARE, SQUARE);
    if (shown("boxpair-trail")) {
      pen.strokeStyle = "rgb(255,0,0)";
      pen.lineWidth = 2;
      pen.setLineDash([]);
      pen.strokeRect(state(18) + 1, state(19) + 1, SQUARE - 2, SQUARE - 2);
    }
    pen.fillStyle = "rgb(255,0,0)";
    pen.fillRect(state(2), state(3), SQUARE, SQUARE);
    if (shown("boxpair-radians")) {
      pen.fillStyle = "rgba(255,176,0,0.85)";
      pen.fillRect(state(4), state(5), SQUARE, SQUARE);
    }
    const href = "#" + link();
    const anchor = byId("boxpair-link");
    if (anchor.getAttribute("href") !== href)
      anchor.setAttribute("href", href);
  }

  // --- many runs at once ------------------------------------------------------------------------

  const mapPart = byId("boxpair-map-part");
  const mapCanvas = byId("boxpair-map-canvas");
  const mapPen = mapCanvas.getContext("2d");
  const MAP_SPACING = 10, MAP_FRAMES = 600;

  function mapColour(frame) {
    if (frame < 0)
      return [68, 68, 68];
    const stops = [[255, 255, 255], [80, 160, 255], [40, 0, 120]];
    const t = Math.min(frame / MAP_FRAMES, 1) * 2;
    const [from, to, u] = t < 1 ? [stops[0], stops[1], t] : [stops[1], stops[2], t - 1];
    return from.map((c, i) => Math.round(c + (to[i] - c) * u));
  }

  function drawMap() {
    const [px, py] = [state(0), state(1)];
    const started = performance.now();
    const count = wasm._boxpairOverlapMap(knobs.degrees, knobs.step, px, py, MAP_SPACING, MAP_FRAMES);
    const met = numbers(count);
    const columns = WINDOW[0] / MAP_SPACING;
    const image = mapPen.createImageData(mapCanvas.width, mapCanvas.height);
    const scale = mapCanvas.width / columns; // pixels a cell
    met.forEach((frame, i) => {
      const [r, g, b] = mapColour(frame);
      const [cx, cy] = [(i % columns) * scale, Math.floor(i / columns) * scale];
      for (let dy = 0; dy < scale; dy++)
        for (let dx = 0; dx < scale; dx++) {
          const at = 4 * ((cy + dy) * mapCanvas.width + cx + dx);
          image.data.set([r, g, b, 255], at);
        }
    });
    mapPen.putImageData(image, 0, 0);
    const unit = mapCanvas.width / WINDOW[0];
    mapPen.strokeStyle = "rgb(0,0,255)";
    mapPen.lineWidth = 1.5;
    mapPen.strokeRect(px * unit, py * unit, SQUARE * unit, SQUARE * unit);
    const never = met.filter((frame) => frame < 0).length;
    byId("boxpair-map-status").textContent =
      `${count - never} of ${count} starts meet the player within ${MAP_FRAMES} frames (worked out in ${Math.round(performance.now() - started)} ms).`;
    mapCanvas.dataset.never = never;
  }

  byId("boxpair-map").addEventListener("change", () => {
    mapPart.hidden = !shown("boxpair-map");
    chase.mapWanted = true;
  });

  // --- buttons and the loop ---------------------------------------------------------------------

  const pauseChase = pauseButton(byId("boxpair-pause"), chase);
  byId("boxpair-step-frame").addEventListener("click", () => {
    chase.paused = true;
    pauseChase.textContent = "Resume";
    chaseFrame();
  });
  byId("boxpair-restart").addEventListener("click", restartChase);

  // boxpair's frames at 60 a second whatever the display's rate, at most three to catch up
  // after a stall; none while the red square is held, whose drag sets where the chase starts.
  function frame(elapsed, now) {
    const holding = chase.drag && chase.drag.which === "agent";
    if (!chase.paused && !holding) {
      chase.owed = Math.min(chase.owed + elapsed, 3 * FRAME_MS);
      while (chase.owed >= FRAME_MS) {
        chaseFrame();
        chase.owed -= FRAME_MS;
      }
    }
    // The map, some tens of milliseconds of work, at most twice a second, and not during a drag.
    if (chase.mapWanted && shown("boxpair-map") && !chase.drag && !(now - chase.mapAt < 500)) {
      chase.mapWanted = false;
      chase.mapAt = now;
      drawMap();
    }
    drawChase();
  }

  readRays();
  showKnobs();
  clearChase();
  return { frame, keys: ["degrees", "step", "player", "agent"], apply, link };
}

"use strict";
// sparkfield's fountain on the page: its markup is fountain.html. Draws the points the particle
// library reports, and the readouts and the ring it works out; passes it the time, the spawn point
// and the knobs (particles::Settings, rand()'s seed, the count). Every move of a point, every
// draw of rand() and every count shown is the C++'s.

// The fountain as started, for the page's tests and a reader's console.
var sparkfieldFountain = null;

// Starts the fountain; returns what the page's one loop calls each browser frame, and the state
// as a link: apply(URLSearchParams, note) sets knobs from one, link() gives the current one.
function startFountain(wasm) {
  const WIDTH = 600, HEIGHT = 400;    // sparkfield's window, and where a spawn point may be
  const MAX_STEP_MS = 100;            // the longest step the fountain takes, of its own time
  const FIXED_FRAME_S = 16667 / 1e6;  // a fixed frame, sf::microseconds(16667)
  const RING_FRAMES = 252;            // the ring plot's first 4.2 seconds of fixed frames
  const KEY_STEP = 10;                // pixels an arrow key moves the spawn point (1 with Shift)
  const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const DEFAULTS = { gravity: 9.28, slowest: 50, fastest: 99, shortest: 1, longest: 4, fade: 3, seed: 1, count: 1000 };

  const $ = (id) => document.getElementById(id);
  const field = $("sparkfield");
  const brush = field.getContext("2d");
  const picture = brush.createImageData(field.width, field.height);
  const ring = $("sparkfield-ring");
  const anchor = $("sparkfield-link");
  const fountain = { paused: false, frameTimes: [], browserFrames: 0 };
  const knobs = { ...DEFAULTS };
  const inputs = {
    gravity: $("sparkfield-gravity"), slowest: $("sparkfield-slowest"), fastest: $("sparkfield-fastest"),
    shortest: $("sparkfield-shortest"), longest: $("sparkfield-longest"), fade: $("sparkfield-fade"),
    seed: $("sparkfield-seed"), count: $("sparkfield-count"),
  };
  const spawn = () => [wasm._sparkfieldSpawnPoint(0), wasm._sparkfieldSpawnPoint(1)];
  const readout = (which) => wasm._sparkfieldReadout(which);

  // --- The state as a link -------------------------------------------------------------------
  // Each key's reading of its value: the knobs it sets, or a sentence saying why not. Only the
  // link's form is checked here; what the numbers do is the C++'s.
  const numberPattern = /^[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$/;
  const aNumber = (text) => (numberPattern.test(text.trim()) ? Number(text) : NaN);
  const aWhole = (text) => (/^\+?\d+$/.test(text.trim()) ? Number(text) : NaN);
  const pair = (text, read) => {
    const parts = text.split(",");
    return parts.length === 2 ? parts.map(read) : [NaN, NaN];
  };
  const within = (value, low, high) => Number.isFinite(value) && value >= low && value <= high;
  const READERS = {
    gravity: (text) => {
      const pull = aNumber(text);
      return within(pull, -1000, 1000) ? { gravity: pull } : "the pull must be a number from -1000 to 1000 pixels a second squared";
    },
    speeds: (text) => {
      const [slowest, fastest] = pair(text, aWhole);
      return within(slowest, 0, 1000) && within(fastest, slowest, 1000) ? { slowest, fastest }
        : "the speeds must be two whole numbers of pixels a second, slowest then fastest, from 0 to 1000, the slowest no faster than the fastest";
    },
    lifetimes: (text) => {
      const [shortest, longest] = pair(text, aNumber);
      const [fromMs, toMs] = [Math.round(shortest * 1000), Math.round(longest * 1000)];
      return within(shortest, 0.001, 60) && within(longest, 0.001, 60) && fromMs >= 1 && fromMs < toMs
        ? { shortest: fromMs / 1000, longest: toMs / 1000 }
        : "the lifetimes must be two numbers of seconds from 0.001 to 60, the shortest first and less than the longest";
    },
    fade: (text) => {
      const fade = aNumber(text);
      return within(fade, 0.001, 60) ? { fade } : "the fade must be a number of seconds from 0.001 to 60";
    },
    seed: (text) => {
      const seed = aWhole(text);
      return within(seed, 0, 4294967295) ? { seed } : "the seed must be a whole number from 0 to 4294967295";
    },
    count: (text) => {
      const count = aWhole(text);
      return within(count, 1, 100000) ? { count } : "the count must be a whole number of particles from 1 to 100000";
    },
    spawn: (text) => {
      const [x, y] = pair(text, aNumber);
      return within(x, 0, WIDTH) && within(y, 0, HEIGHT) ? { spawn: [x, y] }
        : `the spawn point must be two numbers, x from 0 to ${WIDTH} and y from 0 to ${HEIGHT}`;
    },
  };
  const KEYS = Object.keys(READERS);

  function link() {
    const [x, y] = spawn();
    return `gravity=${knobs.gravity}&speeds=${knobs.slowest},${knobs.fastest}&lifetimes=${knobs.shortest},${knobs.longest}` +
      `&fade=${knobs.fade}&seed=${knobs.seed}&count=${knobs.count}&spawn=${x},${y}`;
  }

  // Sets the knobs the link gives and restarts; says in `note` why it left any value out.
  function apply(params, note) {
    const say = typeof note === "function" ? note : () => {};
    const given = params instanceof URLSearchParams ? params : new URLSearchParams(String(params ?? "").replace(/^#/, ""));
    for (const [key, text] of given) {
      if (!READERS[key])
        continue; // another figure's setting, or nobody's, which the page notes
      const read = READERS[key](String(text));
      if (typeof read === "string") {
        say(`The link's ${key}=${text} was left out: ${read}.`);
        continue;
      }
      if (read.spawn)
        wasm._sparkfieldPlaceSpawnPoint(read.spawn[0], read.spawn[1]);
      else
        Object.assign(knobs, read);
    }
    restartFountain();
  }

  // --- Restarting -------------------------------------------------------------------------------
  function showKnobs() {
    for (const [name, input] of Object.entries(inputs))
      input.value = String(knobs[name]);
  }

  // The caption says what is running now.
  function describe() {
    const [x, y] = spawn();
    const many = knobs.count === 1000 ? "A thousand points" : knobs.count === 1 ? "One point"
      : `${knobs.count.toLocaleString("en")} points`;
    const where = x === 300 && y === 200 ? "the centre" : `(${x}, ${y})`;
    const one = knobs.count === 1;
    const pull = knobs.gravity > 0 ? `${one ? "falls" : "fall"} under a pull of ${knobs.gravity} pixels a second squared`
      : knobs.gravity < 0 ? `${one ? "rises" : "rise"} under an upward pull of ${-knobs.gravity} pixels a second squared`
        : `${one ? "flies" : "fly"} straight, with no pull`;
    const pace = $("sparkfield-fixed").checked ? "frames of exactly 1/60 s, one a browser frame"
      : "the real time between the browser's frames";
    $("sparkfield-caption").textContent =
      `${many} ${one ? "bursts" : "burst"} from ${where} at ${knobs.slowest} to ${knobs.fastest} pixels a second, ` +
      `${pull}, ${one ? "lives" : "live"} ${knobs.shortest} to under ${knobs.longest} s, ` +
      `${one ? "fades" : "fade"} over the last ${knobs.fade} s of life and ${one ? "is" : "are"} born again, moved by ${pace}.`;
    $("sparkfield-spawn").textContent = `${x}, ${y}`;
    anchor.href = "#" + link();
  }

  // The readouts as the C++ reports them, all at once.
  function showReadouts() {
    $("sparkfield-clock").textContent = readout(1).toFixed(3);
    $("sparkfield-frame").textContent = readout(0);
    $("sparkfield-first-lives").textContent = readout(2);
    $("sparkfield-particles").textContent = readout(3);
    field.dataset.age = readout(1);
  }

  // A new fountain with the knobs as set: the ring plot first, as it runs a fountain of its own
  // with the same seed, then the live one from the seed afresh.
  function restartFountain() {
    wasm._sparkfieldSettings(knobs.gravity, knobs.slowest, knobs.fastest, Math.round(knobs.shortest * 1000),
      Math.round(knobs.longest * 1000) - 1, knobs.fade);
    wasm._sparkfieldSeed(knobs.seed);
    drawRing();
    wasm._sparkfieldRestart(knobs.count);
    fountain.frameTimes = [];
    $("sparkfield-frame-time").textContent = "–";
    showKnobs();
    showReadouts();
    describe();
    drawFountain();
  }

  // A knob moved on the page: the form read as a link, so that it is checked as a link is.
  function knobMoved() {
    const form = new URLSearchParams();
    form.set("gravity", inputs.gravity.value);
    form.set("speeds", `${inputs.slowest.value},${inputs.fastest.value}`);
    form.set("lifetimes", `${inputs.shortest.value},${inputs.longest.value}`);
    for (const name of ["fade", "seed", "count"])
      form.set(name, inputs[name].value);
    const notes = [];
    apply(form, (text) => notes.push(text));
    $("sparkfield-note").textContent = notes.join(" ");
  }
  for (const input of Object.values(inputs))
    input.addEventListener("change", knobMoved);

  // --- Input ------------------------------------------------------------------------------------
  function placeSpawnPoint(x, y) {
    wasm._sparkfieldPlaceSpawnPoint(Math.min(Math.max(x, 0), WIDTH), Math.min(Math.max(y, 0), HEIGHT));
    describe();
  }
  field.addEventListener("click", (event) => {
    const [x, y] = canvasPoint(field, event);
    placeSpawnPoint(Math.floor(x), Math.floor(y));
  });
  field.addEventListener("keydown", (event) => {
    const arrow = ARROWS[event.key];
    if (!arrow)
      return;
    event.preventDefault(); // the page does not scroll
    const [x, y] = spawn();
    const step = event.shiftKey ? 1 : KEY_STEP;
    placeSpawnPoint(x + arrow[0] * step, y + arrow[1] * step);
  });
  $("sparkfield-centre").addEventListener("click", () => placeSpawnPoint(WIDTH / 2, HEIGHT / 2));
  $("sparkfield-restart").addEventListener("click", restartFountain);
  $("sparkfield-fixed").addEventListener("change", describe);
  const pauseControl = pauseButton($("sparkfield-pause"), fountain);
  $("sparkfield-step-frame").addEventListener("click", () => {
    fountain.paused = true;
    pauseControl.textContent = "Resume";
    step(1000 / 60, true);
    showReadouts();
    drawFountain();
  });

  // --- Drawing ----------------------------------------------------------------------------------
  // White points over black, each one pixel, blended by its alpha as SFML blends them.
  function drawFountain() {
    const count = wasm._sparkfieldPoints();
    const positions = new Float32Array(wasm.HEAPF32.buffer, wasm._sparkfieldPositions(), count * 2);
    const alphas = new Uint8Array(wasm.HEAPU8.buffer, wasm._sparkfieldAlphas(), count);
    const pixels = picture.data;
    const [width, height] = [field.width, field.height];
    for (let i = 0; i < pixels.length; i += 4) {
      pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
      pixels[i + 3] = 255;
    }
    for (let i = 0; i < count; i++) {
      const x = Math.floor(positions[2 * i]);
      const y = Math.floor(positions[2 * i + 1]);
      if (x < 0 || y < 0 || x >= width || y >= height)
        continue;
      const at = 4 * (y * width + x);
      const alpha = alphas[i];
      const value = alpha + pixels[at] * (255 - alpha) / 255;
      pixels[at] = pixels[at + 1] = pixels[at + 2] = value;
    }
    brush.putImageData(picture, 0, 0);
  }

  // The ring of first lives, as the C++ works it out for the knobs as set: its inner and outer
  // radius against time, over the first 4.2 s of fixed frames.
  function drawRing() {
    const frames = wasm._sparkfieldRing(RING_FRAMES, knobs.count);
    const numbers = Array.from(new Float32Array(wasm.HEAPF32.buffer, wasm._sparkfieldPositions(), frames * 3));
    const pen = ring.getContext("2d");
    const [left, right, top, bottom] = [56, ring.width - 12, 30, ring.height - 36];
    const farthest = Math.max(10, ...numbers.filter((_, i) => i % 3 === 1));
    const tick = [10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000].find((t) => farthest / t <= 6) || 1e5;
    const highest = Math.ceil(farthest / tick) * tick;
    const seconds = frames * FIXED_FRAME_S;
    const xAt = (s) => left + (right - left) * s / seconds;
    const yAt = (r) => bottom - (bottom - top) * r / highest;
    pen.fillStyle = "#fff";
    pen.fillRect(0, 0, ring.width, ring.height);
    pen.strokeStyle = "#999";
    pen.fillStyle = "#222";
    pen.font = "12px sans-serif";
    pen.lineWidth = 1;
    pen.beginPath();
    pen.moveTo(left, top);
    pen.lineTo(left, bottom);
    pen.lineTo(right, bottom);
    pen.stroke();
    pen.textAlign = "right";
    for (let r = 0; r <= highest; r += tick) {
      pen.fillText(String(r), left - 4, yAt(r) + 4);
      pen.beginPath();
      pen.moveTo(left - 2, yAt(r));
      pen.lineTo(left, yAt(r));
      pen.stroke();
    }
    pen.textAlign = "center";
    for (let s = 0; s <= seconds + 1e-9; s += 1)
      pen.fillText(String(s), xAt(s), bottom + 14);
    pen.fillText("seconds since the first burst (fixed frames of 1/60 s)", (left + right) / 2, ring.height - 6);
    pen.save();
    pen.translate(14, (top + bottom) / 2);
    pen.rotate(-Math.PI / 2);
    pen.fillText("pixels from the spawn point", 0, 0);
    pen.restore();
    const lines = [[0, "#1f77b4", "inner radius: the nearest first-life point"],
      [1, "#d62728", "outer radius: the farthest first-life point"]];
    for (const [which, colour] of lines) {
      pen.strokeStyle = colour;
      pen.lineWidth = 2;
      pen.beginPath();
      let drawing = false;
      for (let frame = 0; frame < frames; frame++) {
        const r = numbers[3 * frame + which];
        if (r < 0) { drawing = false; continue; }
        const [x, y] = [xAt((frame + 1) * FIXED_FRAME_S), yAt(r)];
        drawing ? pen.lineTo(x, y) : pen.moveTo(x, y);
        drawing = true;
      }
      pen.stroke();
    }
    pen.textAlign = "left";
    lines.forEach(([, colour, name], i) => {
      pen.fillStyle = colour;
      pen.fillRect(left + 12, top - 22 + 14 * i, 18, 3);
      pen.fillStyle = "#222";
      pen.fillText(name, left + 36, top - 17 + 14 * i);
    });
    const allReborn = numbers.findIndex((n, i) => i % 3 === 2 && n === 0);
    ring.dataset.allBornAgain = allReborn < 0 ? "" : (allReborn - 2) / 3 + 1; // the frame, if within the plot
    ring.dataset.at2s = numbers.slice(3 * 119, 3 * 120).join(" "); // nearest, farthest, count at frame 120
  }

  // The median of the last 30 of some frames' figures, in milliseconds.
  function median(figures) {
    return [...figures].sort((a, b) => a - b)[figures.length >> 1].toFixed(1);
  }

  // --- The frame --------------------------------------------------------------------------------
  // One step of the fountain for `elapsed` ms of the browser's time: with fixed frames, exactly
  // 1/60 s (in slow motion, one browser frame in four), else the time itself, a quarter of it in
  // slow motion. No step is longer than MAX_STEP_MS of the fountain's own time: a tab hidden for
  // 3 s, or a stalled machine, would otherwise hand it one 3-second step in which nearly every
  // point runs out at once and is born again in the same frame, at the same spot, and the next
  // seconds show a hollow ring thrown out together. The page also pauses while the tab is
  // hidden, and times its first frame back from the tab's return; this guard holds any caller.
  // A zero step is no frame: nothing moves, and the frame counter stays.
  function step(elapsed, oneFrame) {
    const slow = $("sparkfield-slow").checked;
    if ($("sparkfield-fixed").checked || oneFrame) {
      fountain.browserFrames += 1;
      if (oneFrame || !slow || fountain.browserFrames % 4 === 0)
        wasm._sparkfieldFixedFrame();
      return;
    }
    const moved = Math.min(Math.max(elapsed, 0) * (slow ? 0.25 : 1), MAX_STEP_MS);
    const microseconds = Math.round(moved * 1000);
    if (microseconds > 0)
      wasm._sparkfieldFrame(microseconds);
  }

  function frame(elapsed, now) {
    if (!fountain.paused)
      step(elapsed, false);
    drawFountain();
    showReadouts();
    // The time between the browser's frames, as the readout shows it.
    fountain.frameTimes.push(elapsed);
    if (fountain.frameTimes.length === 30) {
      $("sparkfield-frame-time").textContent = median(fountain.frameTimes);
      fountain.frameTimes = [];
    }
  }

  restartFountain();
  sparkfieldFountain = { frame, keys: KEYS, apply, link };
  return sparkfieldFountain;
}

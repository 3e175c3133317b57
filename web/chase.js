"use strict";
// boxpair's chase on the page: its markup is chase.html. Draws what the chase library reports and
// passes it the keys and the pointer; the step and every printed line come from the C++.

// Starts the chase; returns what the page's one loop calls each browser frame.
function startChase(wasm) {
  const FRAME_MS = 1000 / 60; // boxpair's frame, as its 60-a-second cap makes it
  const KEPT_LINES = 1200;    // the printed lines the page keeps, the latest
  const KEYS = [["ArrowLeft", -5, 0], ["ArrowRight", 5, 0], ["ArrowUp", 0, -5], ["ArrowDown", 0, 5]];

  const board = document.getElementById("boxpair");
  const pen = board.getContext("2d");
  const output = document.getElementById("boxpair-output");
  const shown = (id) => document.getElementById(id).checked;
  const held = new Set();
  const chase = { paused: false, frames: 0, trail: [], radiansTrail: [], owed: 0, drag: null, rays: [] };
  const state = (which) => wasm._boxpairState(which);

  const rayCount = wasm._boxpairRaysTowardThePlayer();
  chase.rays = Array.from(new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairNumbers(), rayCount));

  board.addEventListener("keydown", (event) => {
    if (KEYS.some(([key]) => key === event.key)) {
      held.add(event.key);
      event.preventDefault(); // the page does not scroll
    }
  });
  board.addEventListener("keyup", (event) => held.delete(event.key));
  board.addEventListener("blur", () => held.clear()); // keys are read only while the picture has the focus

  board.addEventListener("pointerdown", (event) => {
    const [x, y] = canvasPoint(board, event);
    const [px, py] = [state(0), state(1)];
    if (x >= px && x < px + 50 && y >= py && y < py + 50) {
      chase.drag = [x - px, y - py];
      board.setPointerCapture(event.pointerId);
    }
  });
  board.addEventListener("pointermove", (event) => {
    if (!chase.drag)
      return;
    const [x, y] = canvasPoint(board, event);
    wasm._boxpairPlacePlayer(Math.round(x - chase.drag[0]), Math.round(y - chase.drag[1]));
  });
  const endDrag = () => { chase.drag = null; };
  board.addEventListener("pointerup", endDrag);
  board.addEventListener("pointercancel", endDrag);

  // One frame as boxpair runs it: the keys, then the agent's step and its line, then drawing.
  function chaseFrame() {
    if (document.activeElement === board)
      for (const [key, dx, dy] of KEYS)
        if (held.has(key))
          wasm._boxpairMovePlayer(dx, dy);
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
      if (trail.length > 600)
        trail.shift();
    document.getElementById("boxpair-frame").textContent = chase.frames;
    document.getElementById("boxpair-theta").textContent = state(8).toFixed(4);
    document.getElementById("boxpair-phi").textContent = state(9).toFixed(2);
    document.getElementById("boxpair-step").textContent = line;
  }

  function drawTrail(trail, colour) {
    pen.strokeStyle = colour;
    pen.lineWidth = 1;
    pen.beginPath();
    trail.forEach(([x, y], i) => (i === 0 ? pen.moveTo(x, y) : pen.lineTo(x, y)));
    pen.stroke();
  }

  function drawChase() {
    const [px, py] = [state(0), state(1)];
    pen.fillStyle = "#000";
    pen.fillRect(0, 0, board.width, board.height);
    if (shown("boxpair-field")) {
      // Each step, green where it points at the player, red where away; and the rays.
      const count = wasm._boxpairStepField(32);
      const field = new Float32Array(wasm.HEAPF32.buffer, wasm._boxpairNumbers(), count * 4);
      for (let i = 0; i < count; i++) {
        const [x, y, sx, sy] = field.subarray(4 * i, 4 * i + 4);
        const toward = -(sx * (x - px) + sy * (y - py)) / Math.max(Math.hypot(x - px, y - py), 1e-6) / 2;
        pen.strokeStyle = toward > 0 ? `rgb(40,${Math.round(120 + 135 * toward)},40)` : `rgb(${Math.round(120 - 135 * toward)},40,40)`;
        pen.beginPath();
        pen.moveTo(x, y);
        pen.lineTo(x + 6 * sx, y + 6 * sy);
        pen.stroke();
      }
      pen.strokeStyle = "rgba(60,200,90,0.6)";
      for (const theta of chase.rays) {
        pen.beginPath();
        pen.moveTo(px, py);
        pen.lineTo(px + 1200 * Math.cos(theta), py + 1200 * Math.sin(theta));
        pen.stroke();
      }
    }
    if (shown("boxpair-trail"))
      drawTrail(chase.trail, "#ff8080");
    if (shown("boxpair-radians"))
      drawTrail(chase.radiansTrail, "#ffb000");
    // As boxpair draws them: the player, then the agent over it.
    pen.fillStyle = "rgb(0,0,255)";
    pen.fillRect(px, py, 50, 50);
    pen.fillStyle = "rgb(255,0,0)";
    pen.fillRect(state(2), state(3), 50, 50);
    if (shown("boxpair-radians")) {
      pen.fillStyle = "rgba(255,176,0,0.85)";
      pen.fillRect(state(4), state(5), 50, 50);
    }
  }

  function restartChase() {
    wasm._boxpairRestart();
    chase.frames = 0;
    chase.trail = [];
    chase.radiansTrail = [];
    output.textContent = "";
    output.dataset.lines = 0;
  }

  const pauseChase = document.getElementById("boxpair-pause");
  pauseChase.addEventListener("click", () => {
    chase.paused = !chase.paused;
    pauseChase.textContent = chase.paused ? "Resume" : "Pause";
  });
  document.getElementById("boxpair-step-frame").addEventListener("click", () => {
    chase.paused = true;
    pauseChase.textContent = "Resume";
    chaseFrame();
  });
  document.getElementById("boxpair-restart").addEventListener("click", restartChase);

  // boxpair's frames at 60 a second whatever the display's rate, at most three to catch up
  // after a stall.
  function frame(elapsed) {
    if (!chase.paused) {
      chase.owed = Math.min(chase.owed + elapsed, 3 * FRAME_MS);
      while (chase.owed >= FRAME_MS) {
        chaseFrame();
        chase.owed -= FRAME_MS;
      }
    }
    drawChase();
  }

  return { frame };
}

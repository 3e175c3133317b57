"use strict";
// sparkfield's fountain on the page: its markup is fountain.html. Draws the points the particle
// library reports and passes it the time and the spawn point.

// Starts the fountain; returns what the page's one loop calls each browser frame.
function startFountain(wasm) {
  const field = document.getElementById("sparkfield");
  const brush = field.getContext("2d");
  const picture = brush.createImageData(field.width, field.height);
  const fountain = { paused: false, frameTimes: [], workTimes: [], age: 0 }; // age: the time it has been moved by, in seconds
  const countChoice = document.getElementById("sparkfield-count");

  field.addEventListener("click", (event) => {
    const [x, y] = canvasPoint(field, event);
    wasm._sparkfieldPlaceSpawnPoint(Math.floor(x), Math.floor(y));
  });
  const restartFountain = () => {
    wasm._sparkfieldRestart(Number(countChoice.value));
    fountain.age = 0;
    field.dataset.age = 0; // until the new fountain's first frame is drawn
    document.getElementById("sparkfield-particles").textContent = countChoice.value;
  };
  countChoice.addEventListener("change", restartFountain);
  document.getElementById("sparkfield-restart").addEventListener("click", restartFountain);
  const pauseFountain = document.getElementById("sparkfield-pause");
  pauseFountain.addEventListener("click", () => {
    fountain.paused = !fountain.paused;
    pauseFountain.textContent = fountain.paused ? "Resume" : "Pause";
  });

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

  // The median of the last 30 of some frames' figures, in milliseconds.
  function median(figures) {
    return [...figures].sort((a, b) => a - b)[figures.length >> 1].toFixed(1);
  }

  // The fountain moves by the real time since the last browser frame.
  function frame(elapsed, now) {
    if (!fountain.paused) {
      const moved = elapsed * (document.getElementById("sparkfield-slow").checked ? 0.25 : 1);
      wasm._sparkfieldFrame(Math.round(moved * 1000));
      fountain.age += Math.round(moved * 1000) / 1e6;
    }
    drawFountain();
    field.dataset.age = fountain.age;
    // The time between frames, as the readout shows it, and the work of this one, both programs'.
    fountain.frameTimes.push(elapsed);
    fountain.workTimes.push(performance.now() - now);
    if (fountain.frameTimes.length === 30) {
      document.getElementById("sparkfield-frame-time").textContent = median(fountain.frameTimes);
      document.body.dataset.workMs = median(fountain.workTimes);
      fountain.frameTimes = [];
      fountain.workTimes = [];
    }
  }

  return { frame };
}

"use strict";
// The page's start and its one loop. Everything here draws and takes input; the rules are the
// C++ behind Module's functions.
var Module = {
  onRuntimeInitialized: function () { startPage(Module); },
};

// Where a pointer event falls on a canvas, in the canvas's own pixels however it is scaled.
function canvasPoint(canvas, event) {
  const box = canvas.getBoundingClientRect();
  return [(event.clientX - box.left) * canvas.width / box.width, (event.clientY - box.top) * canvas.height / box.height];
}

function startPage(wasm) {
  const figures = [startChase(wasm), startFountain(wasm)];
  let last = performance.now();
  function browserFrame(now) {
    const elapsed = now - last;
    last = now;
    for (const figure of figures)
      figure.frame(elapsed, now);
    requestAnimationFrame(browserFrame);
  }
  requestAnimationFrame((now) => {
    last = now;
    document.body.dataset.ready = "yes";
    requestAnimationFrame(browserFrame);
  });
}

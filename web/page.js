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

// A "Try it" of the docs' things to try sets what its link names; "seed=time" asks for the
// clock's milliseconds, within the seed's 32 bits: a different seed each time.
function tryLink(link) {
  return link.replace("seed=time", "seed=" + (Date.now() % 4294967296));
}

// A figure's Pause button: it pauses and resumes the figure whose state it is given, and says
// which it will do next. Returns the button.
function pauseButton(button, figure) {
  button.addEventListener("click", () => {
    figure.paused = !figure.paused;
    button.textContent = figure.paused ? "Resume" : "Pause";
  });
  return button;
}

function startPage(wasm) {
  const figures = [startChase(wasm), startFountain(wasm), startLives(wasm), startRadians(wasm), startDistance(wasm)];
  const notes = document.getElementById("link-notes");

  // The state after '#' sets the figures: each takes its own settings; the rest, and any value
  // a figure refuses, is said in a note, and the page runs on.
  function applyLink() {
    const link = new URLSearchParams(location.hash.slice(1));
    const said = [];
    const known = new Set();
    for (const figure of figures) {
      (figure.keys || []).forEach((key) => known.add(key));
      if (figure.apply)
        figure.apply(link, (text) => said.push(text));
    }
    for (const key of link.keys())
      if (!known.has(key))
        said.push(`The link's "${key}" is no setting of this page; it was ignored.`);
    notes.textContent = said.join(" ");
    notes.hidden = said.length === 0;
  }
  window.addEventListener("hashchange", applyLink);
  applyLink();

  for (const button of document.querySelectorAll("button[data-try]"))
    button.addEventListener("click", () => {
      location.hash = tryLink(button.dataset.try);
    });
  for (const button of document.querySelectorAll("button[data-focus]"))
    button.addEventListener("click", () => document.getElementById(button.dataset.focus).focus());

  // A hidden tab gets no frames: the time it was away is no frame's time, so the figures do not
  // jump on its return.
  let last = performance.now();
  document.addEventListener("visibilitychange", () => {
    last = performance.now();
  });
  // The page's own work in a frame, in all and by figure, as medians of 30 frames (the benchmark
  // reads them).
  const median = (times) => [...times].sort((a, b) => a - b)[times.length >> 1].toFixed(1);
  let workTimes = [];
  let figureTimes = figures.map(() => []);
  function browserFrame(now) {
    const began = performance.now(); // the frame's time, now, may be some way before this
    const elapsed = Math.max(now - last, 0);
    last = now;
    figures.forEach((figure, i) => {
      const started = performance.now();
      figure.frame(elapsed, now);
      figureTimes[i].push(performance.now() - started);
    });
    workTimes.push(performance.now() - began);
    if (workTimes.length === 30) {
      document.body.dataset.workMs = median(workTimes);
      document.body.dataset.workMsByFigure = figureTimes.map(median).join(" ");
      workTimes = [];
      figureTimes = figures.map(() => []);
    }
    requestAnimationFrame(browserFrame);
  }
  requestAnimationFrame((now) => {
    last = now;
    document.body.dataset.ready = "yes";
    requestAnimationFrame(browserFrame);
  });
}

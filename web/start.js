// Starts the board: checks that this browser can run it, starts the program
// once its module is in (the program's own JavaScript, which follows in
// page.js, fetches and instantiates it), then, once the board is up and the
// page idle, offers the site as an app: its manifest, and the service worker
// that keeps it offline.
"use strict";

afterFirstFrame(() => {
  const root = document.documentElement;
  const canvas = document.getElementById("board");
  const failure = document.getElementById("startup-failure");
  const Module = window.Module;

  // A clear message in place of the board, never a blank or half-drawn one.
  // The first reason given is the one shown.
  function failToStart(text) {
    if (root.dataset.board === "failed") return;
    canvas.hidden = true;
    const picture = document.getElementById("board-start");
    if (picture) picture.hidden = true;
    document.getElementById("float-controls").hidden = true;
    document.getElementById("float-support").hidden = true;
    failure.textContent = text;
    failure.hidden = false;
    root.dataset.board = "failed";
    Module.board.showWords();
  }

  // Asked of the board's own canvas, with the board's own options: the
  // board then draws through this same context.
  function canDraw() {
    try {
      return canvas.getContext("2d", { alpha: false }) !== null;
    } catch {
      return false;
    }
  }

  // The module uses WebAssembly's exceptions and bulk memory, which every
  // current browser has; an older engine cannot compile it. Asked only once
  // the module has failed, so that such an engine is not taken for a failed
  // load, and a browser that runs the board pays nothing for the question.
  // Each probe is the least module that uses the feature: a try block under
  // an exception tag, a memory.fill.
  const FEATURE_PROBES = [
    [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 13, 3, 1, 0, 0, 10, 7, 1, 5, 0, 6, 64, 11, 11],
    [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 0, 10, 13, 1, 11, 0, 65, 0, 65, 0, 65, 0, 252, 11, 0, 11],
  ];

  function hasFeatures() {
    try {
      return FEATURE_PROBES.every((bytes) => WebAssembly.validate(new Uint8Array(bytes)));
    } catch {
      return false;
    }
  }

  // What makes the site an app: its manifest, and the service worker that
  // keeps it offline. Neither is needed to show or use the board; the
  // manifest's request, made with the page's own, held up the board's files.
  function offerApp() {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest?v=@version:manifest.webmanifest@";
    document.head.append(manifest);
    if (!("serviceWorker" in navigator && window.isSecureContext)) return;
    navigator.serviceWorker.register("sw.js").catch(() => {});
    // Above ratio 1 the board needs the pictures of twice the density
    // offline too: the worker keeps them at once, not only once a later
    // page fetches them through it. At ratio 1 they are never downloaded.
    if ((window.devicePixelRatio || 1) > 1)
      navigator.serviceWorker.ready.then((registration) => registration.active && registration.active.postMessage({ keep: "art-2x.bin" })).catch(() => {});
  }

  // The module by its version: no cache can then
  // answer with another build's module.
  Module.locateFile = (path, prefix) => prefix + (path === "morvane.wasm" ? "morvane.wasm?v=@version:morvane.wasm@" : path);

  // Until the module is in, a stop is a failed load: most likely the
  // connection dropped while the page was loading, unless this browser's
  // WebAssembly is too old to compile the module.
  let loaded = false;
  Module.onRuntimeInitialized = () => {
    loaded = true;
    Module.board.runtimeReady();
    // In a task of its own: instantiating the module is work enough for this one.
    setTimeout(startBoard, 0);
  };
  Module.onAbort = () => {
    if (loaded)
      failToStart("The board stopped because of an internal error. Reload the page to start it again.");
    else if (!hasFeatures())
      failToStart("This browser cannot run the board: its WebAssembly is too old. Current Chrome, Edge, Firefox and Safari all run it.");
    else
      failToStart("The board could not be loaded. Check the connection and reload the page.");
  };
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    // The program is then neither compiled nor run.
    failToStart("This browser cannot run the board: it has no WebAssembly. Current Chrome, Edge, Firefox and Safari all run it.");
    return;
  }

  // Installed as an app, its window opens at the board's size, where the
  // browser lets a page size its window (most refuse it, or do nothing).
  if (typeof window.matchMedia === "function" && window.matchMedia("(display-mode: standalone)").matches) {
    try {
      window.resizeTo(canvas.width + window.outerWidth - window.innerWidth, canvas.height + window.outerHeight - window.innerHeight);
    } catch {
      // Refused: the window keeps the size the browser gave it.
    }
  }

  // The program creates the board and hands the loop to the page, whose
  // first turn shows it; where either fails, the board could not start.
  function startBoard() {
    let started = false;
    try {
      started = Module._morvane_start() === 0 && Module.board.running();
    } catch {
      // A trap, or what the program itself did not catch: as after an abort.
      failToStart("The board stopped because of an internal error. Reload the page to start it again.");
      return;
    }
    if (!started) {
      failToStart("The board could not start in this browser.");
      return;
    }
    // Once the page is idle, after the frames that show the board: the
    // worker's registration takes the page's main thread for some
    // milliseconds, and its precache fetches every file again.
    if ("requestIdleCallback" in window) requestIdleCallback(offerApp, { timeout: 2000 });
    else setTimeout(offerApp, 500);
  }
  Module.board.onStartFailure = () => failToStart("The board could not start in this browser.");

  // The program's JavaScript, which follows in page.js, makes the program
  // only when asked (createMorvane), from a task of its own: on a slow
  // phone this script's task is the page's first layout as well, as the
  // page's load ends with it. It fetches the module then, once the start
  // picture is in: on a slow line the two shared it, and the picture, the
  // board's first pixels, came in 300 ms later; the module, needed only
  // after it, comes in no later than a round trip.
  Module.board.onStartPictureIn(() => setTimeout(() => {
    if (!canDraw()) {
      failToStart("This browser cannot draw the board: it has no 2D canvas. Current Chrome, Edge, Firefox and Safari all draw it.");
      return;
    }
    // A failure is told through Module.onAbort.
    window.createMorvane(Module).catch(() => {});
  }, 0));
});

// Starts the board: checks that this browser can run it, then loads the
// program, and registers the service worker that keeps the site offline.
"use strict";

(() => {
  const root = document.documentElement;
  const canvas = document.getElementById("board");
  const failure = document.getElementById("startup-failure");

  // A clear message in place of the board, never a blank or half-drawn one.
  function failToStart(text) {
    canvas.hidden = true;
    document.getElementById("float-controls").hidden = true;
    failure.textContent = text;
    failure.hidden = false;
    root.dataset.board = "failed";
  }

  function canDraw() {
    try {
      return document.createElement("canvas").getContext("2d") !== null;
    } catch {
      return false;
    }
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    failToStart("This browser cannot run the board: it has no WebAssembly. Current Chrome, Edge, Firefox and Safari all run it.");
    return;
  }
  if (!canDraw()) {
    failToStart("This browser cannot draw the board: it has no 2D canvas. Current Chrome, Edge, Firefox and Safari all draw it.");
    return;
  }

  const Module = window.Module;
  Module.onAbort = () => failToStart("The board stopped because of an internal error. Reload the page to start it again.");
  // main() hands the loop to the page once the board is shown; when it
  // returns without doing so, the board could not start.
  Module.postRun = [
    () => {
      if (!Module.board.running()) {
        failToStart("The board could not start in this browser.");
        return;
      }
      // Once the board is up, so that the precache does not compete with
      // the program's own download for the first frame. Offline use is a
      // bonus: the board runs without it.
      if ("serviceWorker" in navigator && window.isSecureContext)
        navigator.serviceWorker.register("sw.js").catch(() => {});
    },
  ];

  const program = document.createElement("script");
  program.src = "morvane.js";
  program.addEventListener("error", () => failToStart("The board could not be loaded. Check the connection and reload the page."));
  document.body.append(program);
})();

// The browser half of the web backend: draws into the board's <canvas>, turns
// pointer events into the framework's press, release, move and leave, runs
// the loop's turns on the browser's timers, and shows the error dialog.
// It decides nothing: hit tests, timers and paint stay in the C++ core.
"use strict";

(() => {
  const INPUT = { press: 0, release: 1, move: 2, leave: 3, expose: 4 };

  const root = document.documentElement;
  const canvas = document.getElementById("board");
  const dialog = document.getElementById("error-dialog");
  const dialogMessage = document.getElementById("error-message");
  const dialogOk = document.getElementById("error-ok");

  let context = null;
  let drawn = false;
  let activePointer = null; // the pointer that pressed, captured until it is released
  let turnsStarted = false;
  let timer = null; // { host, id }: the pending wake-up for the next timer deadline
  let timerHost = window; // the window whose timers run the loop
  let moving = false;
  const pendingErrors = [];

  function turn() {
    if (!turnsStarted) return;
    const deadline = Module._morvane_turn();
    arm(deadline);
  }

  // One wake-up, at the earliest deadline the core asks for. Deadlines are on
  // the clock of performance.now(), so a late wake-up does not shift later ones.
  function arm(deadline) {
    // A floating window that has closed takes its timers with it.
    if (timer && !timer.host.closed) timer.host.clearTimeout(timer.id);
    timer = null;
    if (deadline < 0) return;
    const host = timerHost;
    // Whole milliseconds, rounded up: the browser drops a delay's fraction,
    // and a wake-up before the deadline would only cost an idle turn.
    const delay = Math.max(0, Math.ceil(deadline - performance.now()));
    timer = { host, id: host.setTimeout(turn, delay) };
  }

  function send(kind, x, y) {
    if (!turnsStarted) return;
    Module._morvane_input(kind, x, y);
    turn();
  }

  // Client-area pixel under the pointer; the canvas is shown at 441 x 226 CSS
  // pixels, but a page zoom or a narrow screen may scale it.
  function boardPoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / Math.max(box.width, 1));
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / Math.max(box.height, 1));
    return [x, y];
  }

  // A mouse's left button, a pen's tip and a touch all press; other buttons do nothing.
  function pressesBoard(event) {
    return event.isPrimary && event.button === 0;
  }

  canvas.addEventListener("pointerdown", (event) => {
    if (dialog.open || activePointer !== null || !pressesBoard(event)) return;
    event.preventDefault();
    activePointer = event.pointerId;
    // Captured, so that a release outside the canvas still ends the press.
    canvas.setPointerCapture(event.pointerId);
    send(INPUT.press, ...boardPoint(event));
  });
  canvas.addEventListener("pointerup", (event) => {
    if (event.pointerId !== activePointer) return;
    activePointer = null;
    send(INPUT.release, ...boardPoint(event));
  });
  canvas.addEventListener("pointercancel", (event) => {
    if (event.pointerId !== activePointer) return;
    // The browser took the pointer over: the press ends without a click.
    activePointer = null;
    send(INPUT.release, -1, -1);
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!event.isPrimary || dialog.open) return;
    send(INPUT.move, ...boardPoint(event));
  });
  canvas.addEventListener("pointerleave", (event) => {
    if (!event.isPrimary || event.pointerId === activePointer) return;
    send(INPUT.leave, 0, 0);
  });
  // A long press would open the page's menu over the board.
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // Chrome may drop a canvas's pixels when the GPU is lost; it tells us when
  // they can be drawn again.
  canvas.addEventListener("contextrestored", () => send(INPUT.expose, 0, 0));

  function showNextError() {
    if (dialog.open || pendingErrors.length === 0) return;
    dialogMessage.textContent = pendingErrors.shift();
    // Modal: the rest of the document, and so the board, takes no click until OK.
    dialog.showModal();
    dialogOk.focus();
  }

  dialogOk.addEventListener("click", () => dialog.close());
  dialog.addEventListener("close", () => {
    if (!moving) showNextError();
  });
  dialog.addEventListener("cancel", (event) => event.preventDefault()); // OK alone closes it

  const board = {
    // Called by the backend's initialize().
    attach() {
      context = canvas.getContext("2d", { alpha: false });
      return context !== null;
    },
    open(width, height) {
      // Setting a canvas's size, even to the one it has, drops its pixels
      // and the context's buffer.
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
    },
    // Copies `width` x `height` RGBA pixels at `at` in the program's memory
    // to (x, y) on the canvas.
    present(heap, at, width, height, x, y) {
      const pixels = new Uint8ClampedArray(heap.buffer, at, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), x, y);
      if (!drawn) {
        drawn = true;
        if (!root.dataset.board) root.dataset.board = "running";
      }
    },
    setHand(hand) {
      canvas.classList.toggle("hand", hand);
    },
    // The exception display. The box is titled by the page's own title, as
    // on the desktop it carries the program's name. Errors that come while
    // it is open wait their turn.
    showError(_title, message) {
      if (pendingErrors.length < 16) pendingErrors.push(message);
      showNextError();
    },
    running() {
      return turnsStarted;
    },
    startTurns() {
      turnsStarted = true;
      // After main() has returned, not inside it.
      setTimeout(turn, 0);
    },

    // --- used by the floating window ---
    // Runs the loop's timers on `host`'s clock: a page in the background has
    // its own timers slowed, a floating window in front has not.
    runTimersOn(host) {
      timerHost = host;
      if (turnsStarted) turn();
    },
    // Moves the canvas and the dialog into `parent`, of this document or of
    // the floating window's. A press in progress ends without a click; an
    // open error message opens again where the board now is.
    moveTo(parent) {
      if (activePointer !== null) {
        activePointer = null;
        send(INPUT.release, -1, -1);
      }
      send(INPUT.leave, 0, 0);
      if (dialog.open) {
        pendingErrors.unshift(dialogMessage.textContent);
        moving = true;
        dialog.close();
        moving = false;
      }
      parent.append(canvas, dialog);
      showNextError();
    },
  };

  window.Module = window.Module || {};
  window.Module.board = board;
})();

// The browser half of the web backend: draws into the board's <canvas>, turns
// pointer events into the framework's press, release, move and leave, runs
// the loop's turns on the browser's timers, and shows the error dialog.
// It measures the canvas in device pixels for the backend, which sets the
// backing store to that size and chooses the scale, and fetches the
// pictures of twice the density where the scale needs them.
// It decides nothing: hit tests, timers, scale and paint stay in the C++ core.
"use strict";

afterFirstFrame(() => {
  const INPUT = { press: 0, release: 1, move: 2, leave: 3, expose: 4 };

  const root = document.documentElement;
  const canvas = document.getElementById("board");
  const dialog = document.getElementById("error-dialog");
  const dialogMessage = document.getElementById("error-message");
  const dialogOk = document.getElementById("error-ok");
  // The board at rest as it starts, shown by the page itself over the
  // canvas before the program runs (page.css): it stays until the canvas
  // shows the same board.
  let startPicture = document.getElementById("board-start");

  let context = null;
  let drawn = false;
  let activePointer = null; // the pointer that pressed, captured until it is released
  let turnsStarted = false;
  let timer = null; // { host, id }: the pending wake-up for the next timer deadline
  let timerHost = window; // the window whose timers run the loop
  let moving = false;
  const pendingErrors = [];
  const followers = []; // [element, moved]: what moves with the canvas (board.follow)

  // The board's size in board pixels, as the page declares the canvas.
  const BOARD_WIDTH = canvas.width;
  const BOARD_HEIGHT = canvas.height;
  let measure = null; // { boardWidth, deviceWidth, cssScale, cssWidth, ratio }: the canvas's last measure
  let exactBox = false; // the ResizeObserver reports the box in device pixels
  let observer = null; // the ResizeObserver of the window that shows the board
  let resolutionQuery = null; // [query, listener]: a change of devicePixelRatio

  // The canvas's content box: `cssWidth` CSS pixels, `deviceWidth` device
  // pixels where the browser reports them, else 0. A device box is taken
  // only where it agrees with the CSS box times devicePixelRatio, within
  // the device pixel that snapping to the screen may add or take. Chromium's
  // device emulation (DevTools, Lighthouse, a driver's mobileEmulation)
  // changes the ratio but reports the device box at the real screen's;
  // there the CSS box and the ratio decide, rounded as browsers do, so the
  // board is never drawn for a box of other proportions than its own.
  function measured(cssWidth, deviceWidth) {
    if (!(cssWidth > 0)) return; // hidden: nothing to draw at
    const ratio = canvas.ownerDocument.defaultView.devicePixelRatio || 1;
    const agrees = deviceWidth > 0 && Math.abs(deviceWidth - cssWidth * ratio) <= 1;
    exactBox = agrees;
    const width = agrees ? deviceWidth : Math.round(cssWidth * ratio);
    // The same device pixels at the same ratio are the same board: a CSS
    // width a layout unit apart (the observer's box against the bounding
    // rectangle's) is no reason to paint it all anew.
    if (measure && measure.deviceWidth === width && measure.ratio === ratio) return;
    measure = { boardWidth: BOARD_WIDTH, deviceWidth: width, cssScale: (cssWidth * ratio) / BOARD_WIDTH, cssWidth, ratio };
    if (measure.cssScale > 1) fetchArt();
    if (!turnsStarted) return; // the backend reads the measure when it starts
    Module._morvane_measured(measure.boardWidth, measure.deviceWidth, measure.cssScale);
    turn();
  }

  function measureNow() {
    const box = canvas.getBoundingClientRect();
    measured(box.width, 0);
  }

  // Watches the canvas in the window `host` shows it in: its size on screen
  // and the window's devicePixelRatio (a zoom, another screen). The
  // observer's first report comes before the next frame; `now` measures at
  // once as well, for the board's start.
  function watchSize(host, now) {
    if (observer) observer.disconnect();
    observer = null;
    if (typeof host.ResizeObserver === "function") {
      observer = new host.ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        const content = entry.contentBoxSize && (entry.contentBoxSize[0] || entry.contentBoxSize);
        measured(content ? content.inlineSize : entry.contentRect.width, device ? device.inlineSize : 0);
      });
      try {
        observer.observe(canvas, { box: "device-pixel-content-box" });
      } catch {
        observer.observe(canvas); // no device pixels here: the CSS size, rounded
      }
    }
    watchResolution(host);
    if (now || !observer) measureNow();
  }

  // A browser whose ResizeObserver does not report device pixels does not
  // report a new devicePixelRatio either: a media query on the ratio does.
  function watchResolution(host) {
    if (resolutionQuery) resolutionQuery[0].removeEventListener("change", resolutionQuery[1]);
    resolutionQuery = null;
    if (typeof host.matchMedia !== "function") return;
    const query = host.matchMedia("(resolution: " + (host.devicePixelRatio || 1) + "dppx)");
    const listener = () => {
      watchResolution(host);
      // Where the observer counts device pixels, it reports the change
      // itself, exactly; a measure here would only be rounded.
      if (!exactBox) measureNow();
    };
    if (typeof query.addEventListener !== "function") return;
    query.addEventListener("change", listener);
    resolutionQuery = [query, listener];
  }

  // The pictures and font of twice the density, fetched once a scale above
  // 1 is seen: null until then; "fetching"; the file's bytes until the
  // program takes them; "taken", or "failed" (the board keeps its 96-ppi
  // pictures enlarged and filtered).
  let art = null;
  let runtimeReady = false;

  // The file is gzip, unpacked here, so that every host serves it small.
  // It goes in in slices, each in a task of its own: unpacked in one go,
  // its 1.5 MB take a slow phone's main thread for longer than a tap may
  // wait, and in slices of 32 KB (some 250 KB unpacked) a tap in the
  // board's first second still waited up to 27 ms behind one.
  const UNPACK_SLICE = 8 * 1024;

  async function unpack(bytes) {
    if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes; // unpacked already on its way
    if (typeof DecompressionStream !== "function") throw new Error("no DecompressionStream");
    let at = 0;
    const slices = new ReadableStream({
      async pull(controller) {
        if (at > 0) await new Promise((resolve) => setTimeout(resolve, 0));
        controller.enqueue(bytes.subarray(at, at + UNPACK_SLICE));
        at += UNPACK_SLICE;
        if (at >= bytes.length) controller.close();
      },
    });
    const stream = slices.pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Asked for only once the page's first paint is on screen, the start
  // picture is in and so is the program: a request that starts before
  // competes with them for a phone's bandwidth (on a slow line the picture
  // came in 300 ms later beside this file, the program 500 ms later), and
  // holds up what a page-load audit counts as its largest paint, though
  // the board needs the file only once the program has replaced the
  // picture. The frame's callbacks come before its paint is shown, so the
  // paint's own timing entry is waited for where the browser gives one.
  let artMayStart = false;
  let artWanted = false;
  function onStartPictureIn(then) {
    const image = startPicture && startPicture.querySelector("img");
    // An <img> with no source chosen (no scripts, which cannot be here) is complete.
    if (!image || image.complete) {
      then();
      return;
    }
    let called = false;
    const once = () => {
      if (called) return;
      called = true;
      then();
    };
    image.addEventListener("load", once, { once: true });
    image.addEventListener("error", once, { once: true });
    // A picture that neither comes nor fails holds the board back no
    // longer than 3 s from the navigation (as first_frame.js, the scripts).
    setTimeout(once, Math.max(0, 3000 - performance.now()));
  }
  function onFirstPaint(then) {
    const types = typeof PerformanceObserver === "function" ? PerformanceObserver.supportedEntryTypes || [] : [];
    if (!types.includes("paint")) {
      requestAnimationFrame(() => setTimeout(then, 0));
      return;
    }
    const observer = new PerformanceObserver((list) => {
      if (!list.getEntriesByName("first-contentful-paint").length) return;
      observer.disconnect();
      setTimeout(then, 0);
    });
    observer.observe({ type: "paint", buffered: true });
  }
  let painted = false;
  let pictureIn = false;
  const maybeStartArt = () => {
    artMayStart = painted && pictureIn && runtimeReady;
    if (artMayStart && artWanted) fetchArt();
  };
  onFirstPaint(() => {
    painted = true;
    maybeStartArt();
  });
  onStartPictureIn(() => {
    pictureIn = true;
    maybeStartArt();
    // The page's words once the frame that shows the picture is painted
    // (page.css holds them back on a touch screen).
    requestAnimationFrame(() => setTimeout(showWords, 0));
  });

  function showWords() {
    root.dataset.words = "shown";
  }

  function fetchArt() {
    if (art !== null) return;
    if (!artMayStart) {
      artWanted = true;
      return;
    }
    art = "fetching";
    fetch("art-2x.bin?v=@version:art-2x.bin@")
      .then((response) => {
        if (!response.ok) throw new Error("HTTP " + response.status);
        return response.arrayBuffer();
      })
      .then((buffer) => unpack(new Uint8Array(buffer)))
      .then((bytes) => {
        art = bytes;
        offerArt();
      })
      .catch(() => {
        art = "failed";
      });
  }

  function offerArt() {
    // Taken only once the start picture has given way: the canvas then
    // shows the picture's pixels first, and the sharper ones after.
    if (!(art instanceof Uint8Array) || !runtimeReady || startPictureShown()) return;
    const taken = Module._morvane_take_art(art.length) === 1;
    art = taken ? "taken" : "failed";
    if (taken) root.dataset.boardArt = "2x";
    // The board painted anew with them, from a task of its own: taking the
    // file is work enough for this one.
    if (taken && turnsStarted) timerHost.setTimeout(turn, 0);
  }

  // What a turn returns when the board could not be shown: the page stops.
  const SHOW_FAILED = -2;

  function turn() {
    if (!turnsStarted) return;
    const deadline = Module._morvane_turn();
    if (deadline === SHOW_FAILED) {
      turnsStarted = false;
      early.length = 0;
      board.onStartFailure();
      return;
    }
    // Input waits for the first frame whole on the canvas; with the start
    // picture over it, for the board at rest, as the picture shows it (the
    // number circle is blanked by the first status tick, after the first
    // frame). Then what came before is taken, in a turn of its own.
    if (holding && drawn && deadline !== 0 && !(startPictureShown() && deadline >= 0)) {
      holding = false;
      dropStartPicture();
    }
    if (!holding && drawn && early.length) {
      takeEarlyInput();
      arm(0);
      return;
    }
    arm(deadline);
  }

  // Pointer input from before the board could take it, in order: each
  // place as a share of the canvas's width and height, since the canvas
  // takes its size in device pixels only once the board is shown.
  const early = [];
  const MOST_EARLY = 64;
  let holding = true;

  function keepEarly(kind, x, y) {
    const entry = [kind, (x + 0.5) / canvas.width, (y + 0.5) / canvas.height];
    const last = early[early.length - 1];
    if (kind === INPUT.move && last && last[0] === INPUT.move) early[early.length - 1] = entry;
    else if (early.length < MOST_EARLY) early.push(entry);
  }

  function takeEarlyInput() {
    for (const [kind, x, y] of early.splice(0))
      Module._morvane_input(kind, Math.floor(x * canvas.width), Math.floor(y * canvas.height));
  }

  // Whether the start picture is on show: its condition is the style
  // sheet's, and a picture that no longer meets it is gone for good.
  function startPictureShown() {
    const source = startPicture && startPicture.querySelector("source");
    if (startPicture && !(source && window.matchMedia(source.media).matches)) dropStartPicture();
    return startPicture !== null;
  }

  // Called once the canvas shows what the start picture does: the picture
  // goes in this same task, so that no frame shows one without the other.
  function dropStartPicture() {
    if (!startPicture) return;
    startPicture.remove();
    startPicture = null;
    offerArt();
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
    if (holding && root.dataset.board !== "failed") keepEarly(kind, x, y);
    if (!turnsStarted || holding) return;
    Module._morvane_input(kind, x, y);
    turn();
  }

  // The canvas's device pixel under the pointer, which the form maps to its
  // board pixel. The backing store is the canvas's size in device pixels;
  // where the scale had to be held within its bounds, it is the size the
  // board was drawn at, which the browser then stretches.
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
    // Calls `then` once the start picture is in (or failed, or is gone).
    onStartPictureIn,
    // The page's words at once, where the board has failed to start.
    showWords,
    // Called by the backend's initialize().
    attach() {
      context = canvas.getContext("2d", { alpha: false });
      // Watched since the page's scripts ran, the canvas is most often
      // measured already, by the observer itself.
      if (context !== null && !observer) watchSize(canvas.ownerDocument.defaultView, true);
      else if (context !== null && !measure) measureNow();
      return context !== null;
    },
    // The canvas as last measured, for the backend.
    measure() {
      return measure || { boardWidth: BOARD_WIDTH, deviceWidth: 0, cssScale: 0 };
    },
    // The board is drawn at `scale`, `width` x `height` device pixels.
    open(width, height, scale) {
      // Setting a canvas's size, even to the one it has, drops its pixels
      // and the context's buffer.
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      // The board's height follows from its width, rounded; the browser's
      // box, from the canvas's place on the screen, may be a device pixel
      // more or less. Given exactly that height, its box is that many device
      // pixels high, as long as that stays within half a CSS pixel of the
      // board's proportions: else, and where the scale was held within its
      // bounds, the box keeps the proportions from the style sheet alone
      // and the browser scales the board evenly.
      const ratio = canvas.ownerDocument.defaultView.devicePixelRatio || 1;
      const pinned = height / ratio;
      const fits = measure && measure.deviceWidth === width &&
        Math.abs(pinned - (measure.cssWidth * BOARD_HEIGHT) / BOARD_WIDTH) <= 0.5;
      canvas.style.height = fits ? pinned + "px" : "";
      board.scale = scale;
      if (scale > 1) fetchArt();
    },
    scale: 1,
    // The program is in, before it starts: art already fetched goes in
    // first, so that the first frame is drawn with it.
    runtimeReady() {
      runtimeReady = true;
      maybeStartArt();
      offerArt();
    },
    takeArt() {
      return art;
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
    // Set by the page: called when the first turn could not show the board.
    onStartFailure() {},
    startTurns() {
      turnsStarted = true;
      // After the program's start has returned, in a task of its own.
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
      dropStartPicture();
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
      parent.append(canvas, ...followers.map(([element]) => element), dialog);
      watchSize(parent.ownerDocument.defaultView, false);
      for (const [, moved] of followers) moved();
      showNextError();
    },
    // `element` goes wherever the canvas goes, just after it; `moved()` is
    // called once both are in their new place.
    follow(element, moved) {
      followers.push([element, moved]);
      canvas.after(element);
    },
    // A key on the accessible layer (numbered as page_loop.cpp's
    // morvane_key), taken by a turn at once: the form's keyboard rules
    // decide what it does. Returns the access node that holds the focus
    // after it, -1 for none.
    key(key, digit, shift, ctrl, repeat) {
      if (!turnsStarted || dialog.open) return -1;
      Module._morvane_key(key, digit, shift ? 1 : 0, ctrl ? 1 : 0, repeat ? 1 : 0);
      turn();
      return Module._morvane_focused_node();
    },
    // The access node that holds the form's focus, -1 for none.
    focusedNode() {
      return turnsStarted ? Module._morvane_focused_node() : -1;
    },
    // The page's focus moved to access node `index`: the form's follows.
    focusNode(index) {
      if (turnsStarted) Module._morvane_focus_node(index);
    },
    // Assistive technology activated access node `index`: the form takes
    // it as it takes Enter (a click at its middle, where it is available),
    // in a turn at once. Nothing while an error message is open.
    takeNode(index) {
      if (!turnsStarted || dialog.open) return;
      Module._morvane_take_node(index);
      turn();
    },
  };

  window.Module = window.Module || {};
  window.Module.board = board;
  // Watched from the start: the observer's exact report, after the page's
  // first layout, usually comes before the program starts, so that the
  // board's first frame is drawn at its final size, once. Not measured here:
  // a measure now would lay the page out inside this script, a long task
  // on a slow phone. A screen above ratio 1 all but always draws the board
  // above scale 1, so its pictures are asked for at once (after the first
  // frame, above).
  watchSize(window, false);
  if ((window.devicePixelRatio || 1) > 1) fetchArt();
});

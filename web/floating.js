// "Keep on top": moves the running board into a Document Picture-in-Picture
// window, which stays above every other window, and back into the page when
// that window closes. Where the browser has no such window, there is no
// button; on a desktop, where other browsers float the board, a line says
// which. A touch screen's browsers float nothing, so it gets no such line.
"use strict";

afterFirstFrame(() => {
  if (!("documentPictureInPicture" in window)) {
    if (!window.matchMedia("(pointer: coarse)").matches) document.getElementById("float-support").hidden = false;
    return;
  }

  const BOARD_WIDTH = 441;
  const BOARD_HEIGHT = 226;
  const root = document.documentElement;
  const home = document.getElementById("board-home");
  const board = window.Module.board;

  const button = document.createElement("button");
  button.id = "keep-on-top";
  button.type = "button";
  button.textContent = "Keep on top";
  document.getElementById("float-controls").append(button);

  // What the browser takes from the size asked of requestWindow() for its
  // own use inside the viewport. Chromium 156 gives the asked size to the
  // viewport itself and draws its title bar outside it: asked 441 x 226, the
  // viewport was 441 x 226 (outer 449 x 264) on Xvfb with openbox. The 56 px
  // once measured there were the "controlled by automated test software"
  // bar, which Chromium shows in the floating window too when a driver runs
  // it. Firefox 153 does the same, with its address bar above the viewport:
  // viewport 441 x 226, window 441 x 267. Chromium refuses resizeTo() without
  // a fresh user gesture in the floating window, so the size asked must
  // already be the right one. Whatever the window turns out to be is learnt,
  // and kept for the next visit.
  const FRAME_KEY = "morvane.floatingFrame";
  let frame = null;

  // Read at the first float, not at load: the page's first use of storage
  // waits on the browser.
  function keptFrame() {
    if (frame) return frame;
    frame = { width: 0, height: 0 };
    try {
      const kept = JSON.parse(localStorage.getItem(FRAME_KEY));
      if (kept && Number.isInteger(kept.width) && Number.isInteger(kept.height)) Object.assign(frame, kept);
    } catch {
      // Nothing kept, or storage is off: the measured default serves.
    }
    return frame;
  }

  function learnFrame(asked, floating) {
    const width = Math.max(0, asked.width - floating.innerWidth);
    const height = Math.max(0, asked.height - floating.innerHeight);
    if (width === frame.width && height === frame.height) return;
    frame.width = width;
    frame.height = height;
    try {
      localStorage.setItem(FRAME_KEY, JSON.stringify(frame));
    } catch {
      // Learnt for this visit only.
    }
    // A browser that allows it without a gesture gets the right size now.
    try {
      floating.resizeBy(BOARD_WIDTH - floating.innerWidth, BOARD_HEIGHT - floating.innerHeight);
    } catch {
      // Refused: the next window is asked at the right size.
    }
  }

  async function float() {
    button.disabled = true;
    const kept = keptFrame();
    const asked = { width: BOARD_WIDTH + kept.width, height: BOARD_HEIGHT + kept.height };
    let floating;
    try {
      floating = await window.documentPictureInPicture.requestWindow(asked);
    } catch {
      button.disabled = false;
      return;
    }
    const doc = floating.document;
    doc.title = document.title;
    doc.documentElement.lang = document.documentElement.lang;
    // The page's style sheet (which the page itself holds inline), so the
    // pointer shapes and the dialog look the same. The board moves in once
    // it has loaded (from the cache: at once), so that it is first measured
    // at its size there, not as an unstyled canvas of its backing store's
    // size.
    const styled = [];
    for (const href of ["page.css?v=@version:page.css@"]) {
      const copy = doc.createElement("link");
      copy.rel = "stylesheet";
      copy.href = new URL(href, document.baseURI).href;
      styled.push(
        new Promise((resolve) => {
          copy.addEventListener("load", resolve);
          copy.addEventListener("error", resolve);
        }),
      );
      doc.head.append(copy);
    }
    await Promise.race([Promise.all(styled), new Promise((resolve) => setTimeout(resolve, 1000))]);
    if (floating.closed) {
      // Closed before the board went in: it never left the page.
      button.disabled = false;
      return;
    }
    doc.body.classList.add("floating");
    board.moveTo(doc.body);
    board.runTimersOn(floating);
    root.dataset.board = "floating";

    learnFrame(asked, floating);

    floating.addEventListener("pagehide", () => {
      board.moveTo(home);
      board.runTimersOn(window);
      root.dataset.board = "running";
      button.disabled = false;
    });
  }

  button.addEventListener("click", float);
});

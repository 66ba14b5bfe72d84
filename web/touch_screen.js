// What the page says on a touch screen: the board's label says "tap", and
// where the tiles come out small, a line under the board says what would
// make them larger. The words are the page's own (index.html), or those
// of the reader's language put in their place.
"use strict";

afterFirstFrame(() => {
  const canvas = document.getElementById("board");
  const turnHint = document.getElementById("turn-hint");
  const widenHint = document.getElementById("widen-hint");
  const touch = window.matchMedia("(pointer: coarse)");

  // A tile is 25 of the board's 226 pixels high; under 24 CSS pixels it is
  // smaller than a touch target should be.
  const SMALLEST_TILE = 24;
  // A window at least this share of the screen's width is taken for the
  // whole screen: a phone's own bars and rounding take a little.
  const WHOLE_SCREEN = 0.9;

  // Whether the screen itself, not the window, is held sideways.
  function screenSideways() {
    const orientation = window.screen.orientation;
    if (orientation && typeof orientation.type === "string") return orientation.type.startsWith("landscape");
    if (typeof window.orientation === "number") return Math.abs(window.orientation) === 90;
    return window.screen.width > window.screen.height;
  }

  // "turn", "widen" or null: on a touch screen the board is as large as the
  // window holds it (page.css), so its tiles follow from the window alone.
  // Turning helps an upright phone whose window spans the screen's width;
  // a window narrower than its screen (a split, a pop-up, a tablet's slide
  // over) grows by being widened; a sideways phone is never told to turn.
  function hintFor() {
    if (!touch.matches) return null;
    const width = window.innerWidth;
    const height = window.innerHeight;
    if (!(width > 0 && height > 0)) return null;
    const boardHeight = Math.min((width * 226) / 441, height);
    if ((boardHeight * 25) / 226 >= SMALLEST_TILE) return null;
    const sideways = screenSideways();
    const sides = [window.screen.width, window.screen.height];
    const screenWidth = sideways ? Math.max(...sides) : Math.min(...sides);
    const share = screenWidth > 0 ? width / screenWidth : 1;
    if (!sideways && share >= WHOLE_SCREEN) return "turn";
    return "widen";
  }

  function update() {
    canvas.setAttribute("aria-label", touch.matches ? canvas.dataset.touchLabel : canvas.dataset.pointerLabel);
    const hint = hintFor();
    turnHint.hidden = hint !== "turn";
    widenHint.hidden = hint !== "widen";
  }

  update();
  // The page's words in the reader's language (page_words.cpp) replace the
  // two labels.
  document.addEventListener("morvane-words", update);
  window.addEventListener("resize", update);
  if (window.screen.orientation && typeof window.screen.orientation.addEventListener === "function")
    window.screen.orientation.addEventListener("change", update);
  if (typeof touch.addEventListener === "function") touch.addEventListener("change", update);
});

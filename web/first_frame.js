// The page's scripts run once the board's first frame is painted: the
// start picture in, and a frame after it. Run before it, they held that
// frame back on a slow phone by their own 15-20 ms, and the program's
// module, fetched by them, shared a slow line with the picture. Each of
// the page's scripts hands its body to afterFirstFrame, in order.
"use strict";

const afterFirstFrame = (() => {
  const waiting = [];
  let painted = false;

  function run() {
    if (painted) return;
    painted = true;
    for (const body of waiting.splice(0)) body();
  }

  // The frame's callbacks come before its paint; the task after them, after it.
  const afterNextFrame = () => requestAnimationFrame(() => setTimeout(run, 0));
  // A picture that neither comes nor fails holds the board back no longer
  // than 3 s from the navigation.
  setTimeout(run, Math.max(0, 3000 - performance.now()));
  // An <img> whose source is not chosen (no scripts, which cannot be here) is complete.
  const image = document.querySelector("#board-start img");
  if (!image || image.complete) {
    afterNextFrame();
  } else {
    image.addEventListener("load", afterNextFrame, { once: true });
    image.addEventListener("error", afterNextFrame, { once: true });
  }

  return (body) => {
    if (painted) body();
    else waiting.push(body);
  };
})();

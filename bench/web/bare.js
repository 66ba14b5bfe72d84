// The yardstick of the web benchmark: a page that shows one picture of the
// board, then is woken every 20 ms with nothing to do, as the bare desktop
// windows are. Knows nothing of the board.
"use strict";

document.documentElement.dataset.board = "running";
setInterval(() => {}, 20);

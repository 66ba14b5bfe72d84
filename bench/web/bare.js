// The yardstick of the web benchmark: a canvas of the board's size filled
// grey once, then woken every 20 ms with nothing to do, as the bare desktop
// windows are. Knows nothing of the board.
"use strict";

const board = document.getElementById("board");
const context = board.getContext("2d", { alpha: false });
context.fillStyle = "rgb(128, 128, 128)";
context.fillRect(0, 0, board.width, board.height);
document.documentElement.dataset.board = "running";
setInterval(() => {}, 20);

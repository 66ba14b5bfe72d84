// A stand-in for the page's board.js under node: records what the web
// backend asks of the page, and gives it clocks the test sets by hand.
"use strict";

Module.fake = {
  nowMs: 0, // performance.now()
  dateMs: 0, // Date.now()
  canDraw: true,
  presents: [], // [x, y, w, h, then the rectangle's RGBA bytes row by row]
  hand: null,
  errors: [], // [title, message]
  turnsStarted: 0,
  measure: { boardWidth: 0, deviceWidth: 0, cssScale: 0 }, // what board.measure() answers
  opened: [], // [width, height, scale] of each open()
  told: [], // what each begin() to end() told boardAccess, as text (accessTold)
  said: [], // each say()
};

// One node as text: "name role shown available left,top,width,height".
function accessTold(size, nodes) {
  const shown = (n) => [n.name, n.role, n.shown ? "shown" : "hidden", n.available ? "available" : "unavailable",
    [n.left, n.top, n.width, n.height].join(",")].join(" ");
  return size.join("x") + ": " + nodes.map(shown).join("; ");
}

let accessSize = null;
let accessNodes = null;
Module.boardAccess = {
  begin: (count, width, height) => {
    accessSize = [width, height];
    accessNodes = new Array(count);
  },
  node: (index, node) => {
    accessNodes[index] = node;
  },
  end: () => {
    Module.fake.told.push(accessTold(accessSize, accessNodes));
  },
  say: (text) => {
    Module.fake.said.push(text);
  },
};

// Defined rather than assigned: some node versions (18) make
// performance.now read-only, and an assignment would leave the real clock.
Object.defineProperty(performance, "now", {
  value: () => Module.fake.nowMs,
  configurable: true,
  writable: true,
});
Object.defineProperty(Date, "now", {
  value: () => Module.fake.dateMs,
  configurable: true,
  writable: true,
});
if (performance.now() !== Module.fake.nowMs || Date.now() !== Module.fake.dateMs)
  throw new Error("fake_page: the page's clocks could not be replaced");

Module.board = {
  attach: () => Module.fake.canDraw,
  measure: () => Module.fake.measure,
  open: (width, height, scale) => {
    Module.fake.opened.push([width, height, scale]);
  },
  present(heap, at, width, height, x, y) {
    Module.fake.presents.push([x, y, width, height, ...heap.subarray(at, at + width * height * 4)]);
  },
  setHand: (hand) => {
    Module.fake.hand = hand;
  },
  showError: (title, message) => {
    Module.fake.errors.push([title, message]);
  },
  startTurns: () => {
    Module.fake.turnsStarted++;
  },
};

// The board's accessible layer: a control over the canvas for each of the
// board's controls that a user can reach (the number tiles, Re-Calculate),
// each placed over the rectangle the board draws it in, so that keyboard
// focus, screen readers and touch exploration find it there; and a polite
// live region that says in words what the board has just shown.
// The C++ core tells it each control's words, place, grid row and column
// and state after every turn, the cells in reading order
// (framework/web/page_access.cpp). It draws nothing on the board and
// decides nothing: the grid's keys go to the core's keyboard rules
// (board.key), which say where the focus goes and take the focused tile as
// a click; an activation by assistive technology goes to the core as the
// same (board.takeNode). The board takes or ignores either by its own rules.
"use strict";

afterFirstFrame(() => {
  const ROLE = { cell: 1, button: 2, status: 3 }; // as page_access.cpp numbers them
  // The keys the core takes, as page_loop.cpp's morvane_key numbers them.
  const KEY = { Enter: 2, " ": 3, ArrowLeft: 4, ArrowRight: 5, ArrowUp: 6, ArrowDown: 7, Home: 8, End: 9 };
  const DIGIT = 10;

  const board = window.Module.board;
  const canvas = document.getElementById("board");

  // Pointer input passes through the layer to the canvas (page.css), so the
  // board's own pointer handling stays as it is; the layer takes focus,
  // keys and the activations of assistive technology.
  const layer = document.createElement("div");
  layer.id = "board-access";
  layer.hidden = true; // until the board has told its controls: never, where it does not start
  const grid = document.createElement("div");
  grid.id = "board-grid"; // its name comes in the words in use (page_words.cpp)
  grid.setAttribute("role", "grid");
  grid.setAttribute("aria-label", "Numbers");
  const region = document.createElement("div");
  region.id = "board-status";
  region.setAttribute("role", "status");
  layer.append(grid, region);

  let told = []; // the nodes being told, begin() to end()
  let toldCells = []; // their cells' nodes, in the order told: the core's reading order
  let nodes = []; // as last told: { role, shown, available, tabStop, left, top, width, height, row, column, name }
  let elements = []; // the control of each node; null for a status
  let cells = []; // { element, index }, in reading order
  let size = { width: 1, height: 1 }; // the board in board pixels
  let gridSize = { rows: 0, columns: 0 }; // as the core arranged the cells
  let current = null; // the cell that holds the grid's one Tab stop

  function percent(value, of) {
    return (value * 100) / of + "%";
  }

  // The controls, made once the first nodes are told, in the rows and
  // columns the core gives the cells and in its reading order.
  function build() {
    const rows = Array.from({ length: gridSize.rows }, () => {
      const row = document.createElement("div");
      row.setAttribute("role", "row");
      return row;
    });
    grid.replaceChildren(...rows);
    grid.setAttribute("aria-rowcount", String(rows.length));
    grid.setAttribute("aria-colcount", String(gridSize.columns));
    for (const button of layer.querySelectorAll("button")) button.remove();
    const made = []; // each cell node's cell
    elements = nodes.map((node, index) => {
      if (node.role !== ROLE.cell && node.role !== ROLE.button) return null;
      const isCell = node.role === ROLE.cell;
      const element = document.createElement(isCell ? "div" : "button");
      element.className = "board-control";
      element.addEventListener("click", () => board.takeNode(index));
      if (!isCell) {
        element.type = "button";
        layer.insertBefore(element, grid); // above the grid on the board, so first
        return element;
      }
      element.setAttribute("role", "gridcell");
      element.tabIndex = -1;
      element.setAttribute("aria-colindex", String(node.column + 1));
      const cell = (made[index] = { element, index });
      element.addEventListener("focus", () => {
        holdTabStop(cell);
        board.focusNode(index);
      });
      return element;
    });
    cells = toldCells.map((index) => made[index]);
    for (const cell of cells) rows[nodes[cell.index].row].append(cell.element);
    const first = cellOf(board.focusedNode()) || cells[0];
    if (first) holdTabStop(first);
  }

  function cellOf(index) {
    return cells.find((c) => c.index === index);
  }

  function holdTabStop(cell) {
    if (current === cell) return;
    if (current) current.element.tabIndex = -1;
    current = cell;
    cell.element.tabIndex = 0;
  }

  function show(node, element) {
    const style = element.style;
    style.left = percent(node.left, size.width);
    style.top = percent(node.top, size.height);
    style.width = percent(node.width, size.width);
    style.height = percent(node.height, size.height);
    element.setAttribute("aria-label", node.name);
    // The board ignores a click here now: crossed out, disabled, or busy.
    element.setAttribute("aria-disabled", String(!node.available));
    if (node.role === ROLE.button) element.tabIndex = node.tabStop ? 0 : -1;
  }

  function focusCell(cell) {
    if (!cell) return;
    holdTabStop(cell);
    cell.element.focus();
  }

  // The number a key types: the key's own character, or on a layout that
  // puts the digits on the shifted level (AZERTY), the digit key's, as on
  // the desktops.
  function digitOf(event) {
    if (/^[0-9]$/.test(event.key)) return Number(event.key);
    const code = /^Digit([0-9])$/.exec(event.code || "");
    return code ? Number(code[1]) : null;
  }

  grid.addEventListener("keydown", (event) => {
    const from = cells.find((c) => c.element === event.target);
    if (!from || event.altKey || event.metaKey) return;
    const digit = digitOf(event);
    if (digit !== null && event.ctrlKey) return; // the browser's: Ctrl+1 picks a tab
    const key = digit !== null ? DIGIT : KEY[event.key];
    if (!key) return; // Tab and the rest are the browser's
    event.preventDefault();
    const focused = board.key(key, digit || 0, event.shiftKey, event.ctrlKey, event.repeat);
    const cell = cellOf(focused);
    if (cell && cell !== from) focusCell(cell);
  });

  // Over the canvas, wherever it is laid out in the document that holds it.
  function place() {
    const parent = layer.parentElement;
    if (!parent) return;
    const box = canvas.getBoundingClientRect();
    const origin = parent.getBoundingClientRect();
    const style = layer.style;
    style.left = box.left - origin.left - parent.clientLeft + parent.scrollLeft + "px";
    style.top = box.top - origin.top - parent.clientTop + parent.scrollTop + "px";
    style.width = box.width + "px";
    style.height = box.height + "px";
  }

  // The observer's first report, once the page is laid out, places the
  // layer: placed here, it would lay the page out inside this script, a
  // long task on a slow phone.
  let observer = null;
  function watch() {
    if (observer) observer.disconnect();
    const view = canvas.ownerDocument.defaultView;
    observer = new view.ResizeObserver(place);
    observer.observe(canvas);
    if (layer.parentElement) observer.observe(layer.parentElement);
  }

  window.Module.boardAccess = {
    begin(count, width, height, rows, columns) {
      told = new Array(count);
      toldCells = [];
      size = { width: Math.max(width, 1), height: Math.max(height, 1) };
      gridSize = { rows, columns };
    },
    node(index, node) {
      told[index] = node;
      if (node.role === ROLE.cell) toldCells.push(index);
    },
    end() {
      nodes = told;
      // Made again only where the controls themselves change, not for a
      // status's new words; made once the page is idle and shown from the
      // task after, as on a slow phone the two together are a long task,
      // and the board's start, which tells them first, is a run of tasks
      // that a tap waits behind. Until then the last words told wait too.
      if (building) return;
      if (!sameControls()) {
        building = true;
        whenIdle(() => {
          build();
          setTimeout(() => {
            building = false;
            showAll();
          }, 0);
        });
        return;
      }
      showAll();
    },
    say(text) {
      // A new text node each time: the same words said again are a change too.
      region.textContent = text;
    },
  };

  // Each control in its place, with its words and state, as last told.
  function showAll() {
    layer.hidden = false;
    nodes.forEach((node, i) => {
      if (elements[i]) show(node, elements[i]);
    });
  }

  let building = false; // the controls are to be made, once the page is idle

  // At most half a second later: a screen reader's user waits no longer.
  function whenIdle(then) {
    if (typeof window.requestIdleCallback === "function") window.requestIdleCallback(then, { timeout: 500 });
    else setTimeout(then, 50);
  }

  let builtFor = ""; // the roles and names of the controls as made
  function sameControls() {
    const key = nodes.map((n) => n.role + ":" + (n.role === ROLE.status ? "" : n.name)).join("|");
    if (key === builtFor) return true;
    builtFor = key;
    return false;
  }

  board.follow(layer, watch);
  watch();
});

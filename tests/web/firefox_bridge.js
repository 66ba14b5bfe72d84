// Drives Debian's Firefox for the browser tests over WebDriver BiDi, with
// puppeteer-core, on behalf of morvane_web.py: one JSON request a line on
// standard input, one JSON answer a line on standard output.
//
// usage: node firefox_bridge.js NODE_MODULES_FOLDER
//
// The first line read is the start: {"firefox", "profile", "headless",
// "width", "height", "scripts"}. The answer to it, {"ready": {"pid",
// "endpoint"}}, names Firefox's own process and the address it listens on.
// Every later request is {"id", "do", ...} and is answered {"id", "ok": value}
// or {"id", "error": text}. The browser is ended by "close", and when
// standard input ends.
"use strict";

const path = require("path");
const readline = require("readline");

const modules = process.argv[2];
if (!modules) {
  process.stderr.write("usage: firefox_bridge.js NODE_MODULES_FOLDER\n");
  process.exit(2);
}
const puppeteer = require(path.join(modules, "puppeteer-core"));

// What a test must never wait on for long; each request's own bound.
const PROTOCOL_TIMEOUT_MS = 60000;

function send(message) {
  process.stdout.write(JSON.stringify(message) + "\n");
}

let browser = null;
let pages = []; // the pages seen, by handle: their index here
let current = null;
let firstPage = null;
const consoleLines = [];

// A page's handle, stable for its life: its index in `pages`.
function handleOf(page) {
  let index = pages.indexOf(page);
  if (index < 0) {
    pages.push(page);
    index = pages.length - 1;
  }
  return "page-" + index;
}

async function openPages() {
  const open = (await browser.pages()).filter((p) => !p.isClosed());
  for (const page of open) handleOf(page);
  return open;
}

function pageOf(handle) {
  const page = pages[Number(String(handle).replace(/^page-/, ""))];
  if (!page || page.isClosed()) throw new Error("no open window " + handle);
  return page;
}

// A script written as a function body that reads `arguments`, as the tests'
// scripts are, turned into an expression: called with `args`, or, when
// `async`, with a callback as its last argument, whose value is the result.
function expression(script, args, async) {
  const body = "(function () {\n" + script + "\n})";
  const list = JSON.stringify(args || []);
  if (!async) return "(" + body + ".apply(window, " + list + "))";
  return "(new Promise((done) => " + body + ".apply(window, " + list + ".concat([done]))))";
}

const actions = {
  async goto(request) {
    await current.goto(request.url, { waitUntil: "load", timeout: request.timeout_ms || 30000 });
    return null;
  },
  async reload(request) {
    await current.reload({ waitUntil: "load", timeout: request.timeout_ms || 30000 });
    return null;
  },
  async title() {
    return await current.title();
  },
  async evaluate(request) {
    const value = await current.evaluate(expression(request.script, request.args, request.async));
    return value === undefined ? null : value;
  },
  async handles() {
    return (await openPages()).map(handleOf);
  },
  async current() {
    return handleOf(current);
  },
  async select(request) {
    await openPages();
    current = pageOf(request.handle);
    return null;
  },
  // A real pointer move to (x, y) in CSS pixels of the current page's
  // viewport, then a press and release there if `press`.
  async pointer(request) {
    await current.mouse.move(request.x, request.y);
    if (request.press) {
      await current.mouse.down();
      await current.mouse.up();
    }
    return null;
  },
  // Real key presses, one after another, each named as puppeteer names it
  // ("Tab", "ArrowDown", "Enter", "2").
  async keys(request) {
    for (const name of request.keys) {
      // "Control+Home": the key with Ctrl held.
      const held = name.length > 1 && name.includes("+") ? name.split("+") : [name];
      const key = held.pop();
      for (const modifier of held) await current.keyboard.down(modifier);
      await current.keyboard.press(key);
      for (const modifier of held.reverse()) await current.keyboard.up(modifier);
    }
    return null;
  },
  // A real click in the middle of the element, as a user's: it counts as a
  // user gesture.
  async click(request) {
    const element = await current.$(request.selector);
    if (!element) throw new Error("no element " + request.selector);
    try {
      await element.click();
    } finally {
      await element.dispose();
    }
    return null;
  },
  // The viewport's pixels in `clip` (CSS pixels), as base64 PNG.
  async screenshot(request) {
    return await current.screenshot({ clip: request.clip, encoding: "base64", type: "png" });
  },
  async console() {
    return consoleLines.splice(0, consoleLines.length);
  },
  async close() {
    const closing = browser;
    browser = null;
    if (closing) await closing.close();
    return null;
  },
};

async function start(options) {
  browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: options.firefox,
    headless: options.headless,
    userDataDir: options.profile,
    // The window's own size, as a user's: no emulated viewport.
    defaultViewport: null,
    args: options.width ? ["--width=" + options.width, "--height=" + options.height] : [],
    protocolTimeout: PROTOCOL_TIMEOUT_MS,
    timeout: 60000,
    extraPrefsFirefox: options.prefs || {},
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  firstPage = (await browser.pages())[0];
  current = firstPage;
  handleOf(firstPage);
  firstPage.on("console", (message) => consoleLines.push(message.type() + " " + message.text()));
  firstPage.on("pageerror", (error) => consoleLines.push("pageerror " + error.message));
  for (const source of options.scripts || []) await firstPage.evaluateOnNewDocument(source);
  return { pid: browser.process().pid, endpoint: browser.wsEndpoint() };
}

async function main() {
  const lines = readline.createInterface({ input: process.stdin, terminal: false });
  let started = false;
  for await (const line of lines) {
    if (!line.trim()) continue;
    let request;
    try {
      request = JSON.parse(line);
    } catch (error) {
      send({ error: "not JSON: " + line.slice(0, 200) });
      continue;
    }
    if (!started) {
      started = true;
      try {
        send({ ready: await start(request) });
      } catch (error) {
        send({ error: "Firefox did not start: " + (error && error.stack ? error.stack : error) });
        break;
      }
      continue;
    }
    const action = Object.prototype.hasOwnProperty.call(actions, request.do) ? actions[request.do] : null;
    if (!action) {
      send({ id: request.id, error: "no such request: " + request.do });
      continue;
    }
    try {
      send({ id: request.id, ok: await action(request) });
    } catch (error) {
      send({ id: request.id, error: String(error && error.message ? error.message : error) });
    }
    if (request.do === "close") break;
  }
  if (browser) await browser.close().catch(() => {});
}

main().then(
  () => process.exit(0),
  (error) => {
    process.stderr.write(String(error && error.stack ? error.stack : error) + "\n");
    process.exit(1);
  },
);

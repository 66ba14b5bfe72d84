// One run of the web benchmark's phone section (phone_web.py): Chromium as
// a slow phone shows a page, driven with puppeteer-core, with a trace of
// every task of the page's main thread. The page cannot see its tasks as
// well itself: the Long Tasks API leaves out those that are not the page's
// own to Chromium (the one in which a module's instantiation comes back),
// and a chain of zero timeouts takes tasks queued one after another for one.
//
// usage: node phone_run.js NODE_MODULES_FOLDER < RUN.json
//
// RUN.json: {"chromium", "profile", "env", "url", "ratio", "viewport":
// [w, h], "cpuSlowdown", "scripts", "trace", "waitArt", "tap": [x, y] or
// null (board pixels), "afterTapMs", "timeoutMs"}, and optionally
// "earlyTap": [x, y] (board pixels, tapped as soon as the first pixels are
// on screen),
// "desktop": true (a window of the viewport's size, no phone emulation),
// "network": {"latencyMs", "bitsPerSecond"}, and "frames": true (the
// screen's frames recorded, no trace). Writes the trace to "trace" and
// prints one JSON line: {"firstPixelsMs", "events", "said", "tapAt" (the
// page's time just before the tap, or null), and with frames
// "firstFrameMs", "frames"} (from the page's window.__probe and
// window.__tasks, what its live region says last, and the first frame whose
// board box is the last frame's), or {"error"}. Exits 1 on an error.
"use strict";

const path = require("path");

const modules = process.argv[2];
if (!modules) {
  process.stderr.write("usage: phone_run.js NODE_MODULES_FOLDER < RUN.json\n");
  process.exit(2);
}
const puppeteer = require(path.join(modules, "puppeteer-core"));
const screenFrames = require("./screen_frames.js");

function readStdin() {
  return new Promise((resolve, reject) => {
    let text = "";
    process.stdin.setEncoding("utf8");
    process.stdin.on("data", (chunk) => (text += chunk));
    process.stdin.on("end", () => resolve(text));
    process.stdin.on("error", reject);
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The trace covers what a page-load audit's does: every task of the
// renderer's main thread, with what the page's scripts and timers ran.
const TRACE_CATEGORIES = ["toplevel", "devtools.timeline"];

async function run(config, browserBox) {
  const browser = await puppeteer.launch({
    executablePath: config.chromium,
    headless: false,
    env: config.env,
    defaultViewport: null,
    protocolTimeout: config.timeoutMs,
    args: [
      "--user-data-dir=" + config.profile,
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-first-run", "--no-default-browser-check", "--disable-quic",
      "--disable-default-apps", "--disable-extensions", "--metrics-recording-only",
      "--password-store=basic", "--use-mock-keychain", "--disable-dev-shm-usage",
      "--force-device-scale-factor=" + config.ratio,
      config.desktop ? "--window-size=" + config.viewport.join(",") : "--window-size=800,900",
      ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
    ],
  });
  browserBox.browser = browser;
  const [page] = await browser.pages();
  const cdp = await page.createCDPSession();
  if (!config.desktop) {
    await cdp.send("Emulation.setDeviceMetricsOverride", {
      width: config.viewport[0], height: config.viewport[1], deviceScaleFactor: 0, mobile: true });
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: config.cpuSlowdown });
  if (config.network) {
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: config.network.latencyMs,
      downloadThroughput: config.network.bitsPerSecond / 8, uploadThroughput: config.network.bitsPerSecond / 8 });
  }
  for (const script of config.scripts) await page.evaluateOnNewDocument(script);
  // The frames at most 480 px wide: enough to tell the board from what
  // comes before it, and quick to compare.
  const frames = config.frames ? await screenFrames.record(cdp, [480, 1080]) : null;
  if (!frames) await page.tracing.start({ path: config.trace, categories: TRACE_CATEGORIES });
  await page.goto(config.url, { waitUntil: "load", timeout: config.timeoutMs });
  const waitFor = (test, ...args) => page.waitForFunction(test, { timeout: config.timeoutMs, polling: 50 }, ...args);
  // A tap at board pixel `at`, as a finger gives it: a touchStart and a touchEnd.
  const tap = async (at) => {
    const box = await page.evaluate(() => {
      const b = document.getElementById("board").getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    const point = { x: box[0] + (at[0] * box[2]) / 441, y: box[1] + (at[1] * box[3]) / 226 };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  await waitFor(() => window.__probe && window.__probe.onScreen !== null);
  // At once, while the board's start still runs: the tap waits behind its tasks.
  if (config.earlyTap) await tap(config.earlyTap);
  if (config.waitArt) await waitFor(() => document.documentElement.dataset.boardArt === "2x");
  await sleep(1000);
  let tapAt = null;
  if (config.tap) {
    tapAt = await page.evaluate(() => performance.now());
    await tap(config.tap);
    await sleep(config.afterTapMs);
  }
  const seen = await page.evaluate(() => {
    const status = document.getElementById("board-status");
    const board = document.getElementById("board") || document.getElementById("board-start");
    const box = board.getBoundingClientRect();
    return { probe: window.__probe.onScreen, tasks: window.__tasks, said: status ? status.textContent : null,
      box: [box.left, box.top, box.width, box.height], origin: performance.timeOrigin };
  });
  const answer = { firstPixelsMs: seen.probe, events: seen.tasks ? seen.tasks.events : null, said: seen.said, tapAt };
  if (!frames) {
    await page.tracing.stop();
    return answer;
  }
  await cdp.send("Page.stopScreencast");
  // Within 6 levels a channel: a start picture that the browser scaled
  // counts as the board, the grey box or a half-drawn board does not.
  const first = screenFrames.firstBoardFrame(frames, seen.box, seen.origin, 6);
  return { ...answer, firstFrameMs: first.ms, frames: first.frames, trail: first.trail };
}

(async () => {
  const config = JSON.parse(await readStdin());
  const box = { browser: null };
  // Every wait is bounded by the run's own: past it, the browser this
  // script started is ended, and the run fails.
  const deadline = setTimeout(() => {
    process.stdout.write(JSON.stringify({ error: "the run took longer than " + config.timeoutMs * 2 + " ms" }) + "\n");
    if (box.browser && box.browser.process()) box.browser.process().kill("SIGKILL");
    process.exit(1);
  }, config.timeoutMs * 2);
  let status = 0;
  try {
    process.stdout.write(JSON.stringify(await run(config, box)) + "\n");
  } catch (error) {
    process.stdout.write(JSON.stringify({ error: String(error && error.stack ? error.stack : error) }) + "\n");
    status = 1;
  } finally {
    if (box.browser) await box.browser.close().catch(() => {});
    clearTimeout(deadline);
  }
  process.exit(status);
})();

// Checks a built web site as a static host would serve it: the page's
// Content-Security-Policy and what it refers to, the manifest and its icons,
// and the service worker's list of files and cache name.
// usage: node site_check.js SITE [TEST_SITE]
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const crypto = require("crypto");

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
}

const [site, testSite] = process.argv.slice(2);
if (!site) {
  console.error("usage: node site_check.js SITE [TEST_SITE]");
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(site, name));
const exists = (name) => fs.existsSync(path.join(site, name));

// --- the page ---
const html = read("index.html").toString();
check(/<title>Morvane 3\.0<\/title>/.test(html), "the page's title is not \"Morvane 3.0\"");
const csp = (html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/) || [])[1];
check(csp !== undefined, "the page has no Content-Security-Policy");
if (csp) {
  const directives = Object.fromEntries(csp.split(";").map((d) => d.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
  check(JSON.stringify(directives["script-src"]) === JSON.stringify(["'self'", "'wasm-unsafe-eval'"]),
    `script-src is not the site's own scripts and 'wasm-unsafe-eval' alone: ${directives["script-src"]}`);
  check(JSON.stringify(directives["default-src"]) === JSON.stringify(["'self'"]), "default-src is not 'self'");
  check(!csp.includes("unsafe-inline") && !csp.includes("'unsafe-eval'"), "the policy allows inline code or eval");
  // The style sheet inline, allowed by its hash and by nothing wider.
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]);
  const hash = `'sha256-${crypto.createHash("sha256").update(read("page.css")).digest("base64")}'`;
  check(styles.length === 1 && styles[0] === read("page.css").toString(), "the page does not hold page.css inline, as it is");
  check(JSON.stringify(directives["style-src"]) === JSON.stringify(["'self'", hash]),
    `style-src is not the site's own sheet and page.css's hash: ${directives["style-src"]}`);
}
for (const script of html.match(/<script\b[^>]*>/g) || []) check(/\bsrc="[^"]+"/.test(script), `an inline script: ${script}`);
check(!/\sstyle="/.test(html), "a style attribute, which the policy blocks");
check(!/\son[a-z]+="/.test(html), "an inline event handler, which the policy blocks");
check(/<canvas id="board" width="441" height="226" aria-label="[^"]+"[^>]*>/.test(html), "no 441 x 226 board canvas with an accessible name");
for (const id of ["error-dialog", "error-title", "error-message", "error-ok", "startup-failure", "float-support"])
  check(html.includes(`id="${id}"`), `the page has no #${id}`);
const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
// A reference NAME?v=VERSION must name the file's contents: the first 16
// hex digits of its SHA-256.
function checkReference(from, reference) {
  const [name, query] = reference.split("?");
  check(!/^[a-z]+:|^\/\//i.test(name), `${from} loads ${reference} from elsewhere`);
  check(exists(name), `${from} refers to ${name}, which the site lacks`);
  if (query === undefined || !exists(name)) return;
  check(query === `v=${sha256(read(name)).slice(0, 16)}`, `${from} asks for ${reference}, not the site's ${name}`);
}
const referenced = [...html.matchAll(/\s(?:src|href)="([^"]+)"/g)].map((m) => m[1]);
for (const reference of referenced) checkReference("the page", reference);
// What the page and its scripts fetch as the board starts comes by version,
// so that no cache can answer with another build's bytes: the page its
// scripts, they the module (once the start picture is in) and the rest.
check(referenced.some((reference) => reference.startsWith("page.js?v=")), "the page asks for page.js without its version");
check(!referenced.some((reference) => reference.startsWith("morvane.wasm")), "the page asks for morvane.wasm beside the start picture");
const scripts = read("page.js").toString();
for (const name of ["morvane.wasm", "art-2x.bin", "manifest.webmanifest", "page.css"]) {
  const references = [...scripts.matchAll(new RegExp(`"(${name.replace(".", "\\.")}\\?[^"]*)"`, "g"))].map((m) => m[1]);
  check(references.length > 0, `page.js asks for ${name} without its version`);
  for (const reference of references) checkReference("page.js", reference);
}
check(!/@version:/.test(html + scripts), "a version left unstamped");
// One directive at its head makes the whole file strict, the program's own
// JavaScript at its end included.
check(/^"use strict";/.test(scripts), "page.js does not begin in strict mode");

// --- the manifest and its icons ---
let manifest = {};
try {
  manifest = JSON.parse(read("manifest.webmanifest"));
} catch (error) {
  check(false, `the manifest is not JSON: ${error.message}`);
}
check(manifest.name === "Morvane 3.0", "the manifest's name is not \"Morvane 3.0\"");
check(manifest.display === "standalone", "the manifest's display is not standalone");
function pngSize(name) {
  const png = read(name);
  if (png.subarray(0, 8).toString("hex") !== "89504e470d0a1a0a") return null;
  // Walks the chunks; the image data must inflate to exactly its rows.
  let at = 8;
  let width = 0, height = 0, bits = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    if (at + 12 > png.length) return null;
    const length = png.readUInt32BE(at);
    if (at + 12 + length > png.length) return null;
    const type = png.subarray(at + 4, at + 8).toString("latin1");
    const body = png.subarray(at + 8, at + 8 + length);
    if (zlib.crc32 && zlib.crc32(png.subarray(at + 4, at + 8 + length)) !== png.readUInt32BE(at + 8 + length)) return null;
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      bits = body[8];
      channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[body[9]];
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  let rows;
  try {
    rows = zlib.inflateSync(Buffer.concat(data));
  } catch {
    return null;
  }
  return rows.length === height * (1 + Math.ceil((width * bits * channels) / 8)) ? [width, height] : null;
}
const iconSizes = (manifest.icons || []).map((icon) => {
  check(exists(icon.src), `the manifest names ${icon.src}, which the site lacks`);
  if (!exists(icon.src)) return 0;
  const size = pngSize(icon.src);
  check(size && `${size[0]}x${size[1]}` === icon.sizes, `${icon.src} is not a ${icon.sizes} PNG`);
  return size ? size[0] : 0;
});
check(iconSizes.includes(192) && iconSizes.includes(512), "the manifest lacks a 192 or a 512 pixel icon");
const maskable = (manifest.icons || []).filter((icon) => icon.purpose === "maskable").map((icon) => icon.sizes);
check(maskable.includes("512x512"), `the manifest has no 512 pixel maskable icon: ${maskable}`);
// The install prompt's screenshots: an upright and a sideways one, each a
// PNG of its sizes that a browser takes (320 to 3840 pixels a side, the
// longer at most 2.3 times the shorter), each with a label.
const screenshots = manifest.screenshots || [];
for (const form of ["narrow", "wide"]) {
  const shots = screenshots.filter((shot) => shot.form_factor === form);
  check(shots.length === 1, `the manifest has ${shots.length} ${form} screenshots, not 1`);
  for (const shot of shots) {
    const size = exists(shot.src) ? pngSize(shot.src) : null;
    check(size && `${size[0]}x${size[1]}` === shot.sizes, `${shot.src} is not a ${shot.sizes} PNG`);
    if (!size) continue;
    const [longer, shorter] = [Math.max(...size), Math.min(...size)];
    check(shorter >= 320 && longer <= 3840 && longer <= 2.3 * shorter, `${shot.src}'s ${shot.sizes} is not a size browsers show`);
    check((form === "narrow") === size[1] > size[0], `the ${form} screenshot ${shot.src} is ${shot.sizes}`);
    check(typeof shot.label === "string" && shot.label.length > 0, `${shot.src} has no label`);
  }
}
// Fetched by the browser alone, to install the site: never by the page, its
// scripts or its worker.
const installOnly = [...screenshots.map((shot) => shot.src), ...(manifest.icons || []).filter((icon) => icon.purpose === "maskable").map((icon) => icon.src)];
check(JSON.stringify(pngSize("icon-32.png")) === "[32,32]", "icon-32.png is not a 32 x 32 PNG");
check(JSON.stringify(pngSize("first-frame.png")) === "[441,226]", "first-frame.png is not a 441 x 226 PNG");

// --- the service worker ---
const worker = read("sw.js").toString();
const cacheName = (worker.match(/const CACHE = "(morvane-[0-9a-f]{16})";/) || [])[1];
check(cacheName !== undefined, "the service worker's cache is not named after the build");
function workerList(name) {
  try {
    return JSON.parse((worker.match(new RegExp(`const ${name} = (\\{[^}]*\\});`)) || [])[1]);
  } catch {
    check(false, `the service worker has no list ${name}`);
    return {};
  }
}
// Every file is either precached at install or kept once a page fetches it
// (the pictures of twice the density, which a 96-ppi screen never needs,
// and the board's first frame, which only screens at ratio 1 or 2 show),
// each with its own SHA-256: the worker keeps no other bytes.
const precached = workerList("FILES");
const lazy = workerList("LAZY_FILES");
const files = fs.readdirSync(site).filter((name) => name !== "sw.js");
const listed = [...Object.keys(precached), ...Object.keys(lazy)];
check(JSON.stringify(listed.sort()) === JSON.stringify(["./", ...files.filter((name) => !installOnly.includes(name))].sort()),
  `the service worker precaches ${Object.keys(precached)} and keeps ${Object.keys(lazy)} but the site holds ${files}`);
for (const name of installOnly) {
  check(exists(name), `the manifest names ${name}, which the site lacks`);
  check(![html, scripts, worker].some((text) => text.includes(name)), `the page, its scripts or its worker name ${name}`);
}
check(JSON.stringify(Object.keys(lazy)) === JSON.stringify(["art-2x.bin", "first-frame.png"]), `the service worker keeps ${Object.keys(lazy)} once fetched`);
for (const [name, digest] of Object.entries({ ...precached, ...lazy })) {
  const file = name === "./" ? "index.html" : name;
  if (exists(file)) check(digest === sha256(read(file)), `the service worker's digest of ${name} is not the file's`);
}
const unpacked = workerList("UNPACKED");
check(JSON.stringify(unpacked) === JSON.stringify({ "art-2x.bin": sha256(zlib.gunzipSync(read("art-2x.bin"))) }),
  "the service worker's digest of art-2x.bin unpacked is not its contents'");

// --- the test variant: the same page, a program of its own ---
if (testSite) {
  // Alike but for the versions the page names.
  const unversioned = (bytes) => bytes.toString("latin1").replace(/\?v=[0-9a-f]{16}/g, "?v=");
  for (const name of files) {
    const theirs = fs.readFileSync(path.join(testSite, name));
    // page.js ends with the program's own JavaScript.
    const program = name === "page.js" || name === "morvane.wasm";
    const same = name === "index.html" ? unversioned(theirs) === unversioned(read(name)) : theirs.equals(read(name));
    check(program || same, `the test site's ${name} differs from the site's`);
  }
  const testWorker = fs.readFileSync(path.join(testSite, "sw.js")).toString();
  check(!testWorker.includes(cacheName), "the test site's service worker shares the site's cache name");
}

if (failures.length) {
  for (const failure of failures) console.error(`site_check: ${site}: ${failure}`);
  process.exit(1);
}
console.log(`site_check: ${site}: ${files.length + 1} files, cache ${cacheName}`);

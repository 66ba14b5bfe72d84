// The screen's own frames of a page, as the compositor sends them over
// Chromium's protocol (Page.startScreencast, PNG): when the board's box
// first showed what it shows at the end. Used by phone_run.js.
"use strict";

const zlib = require("zlib");

// A PNG's pixels as RGBA bytes: 8-bit RGB or RGBA, not interlaced, which is
// what Chromium's screencast writes.
function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error("a PNG of another kind");
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const from = y * (stride + 1) + 1;
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      rows[y * stride + x] = (raw[from + x] + predicted) & 0xff;
    }
  }
  return { width, height, channels, rows };
}

// The mean difference per channel, in levels, of two frames within `box`
// ([left, top, width, height] in the frames' pixels).
function meanDifference(a, b, box) {
  const [left, top, width, height] = box.map(Math.round);
  let sum = 0;
  let count = 0;
  for (let y = top; y < top + height && y < a.height && y < b.height; y++)
    for (let x = left; x < left + width && x < a.width && x < b.width; x++)
      for (let c = 0; c < 3; c++) {
        sum += Math.abs(a.rows[(y * a.width + x) * a.channels + c] - b.rows[(y * b.width + x) * b.channels + c]);
        count++;
      }
  return count ? sum / count : Infinity;
}

// Collects the frames of `cdp`'s page from now on.
async function record(cdp, size) {
  const frames = [];
  cdp.on("Page.screencastFrame", (frame) => {
    frames.push({ at: frame.metadata.timestamp, data: frame.data, metadata: frame.metadata });
    cdp.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
  });
  await cdp.send("Page.startScreencast", { format: "png", maxWidth: size[0], maxHeight: size[1], everyNthFrame: 1 });
  return frames;
}

// The time of the first frame whose board box (`box`, in CSS pixels of the
// viewport) shows what the last frame shows there, within `tolerance`
// levels a channel on average, in milliseconds from `origin` (the page's
// performance.timeOrigin); null where no frame does.
function firstBoardFrame(frames, box, origin, tolerance) {
  if (!frames.length) return { ms: null, frames: 0 };
  const decoded = frames.map((frame) => decodePng(Buffer.from(frame.data, "base64")));
  const last = decoded[decoded.length - 1];
  const scale = last.width / frames[frames.length - 1].metadata.deviceWidth;
  const offset = (frames[frames.length - 1].metadata.offsetTop || 0) * scale;
  const inFrame = [box[0] * scale, box[1] * scale + offset, box[2] * scale, box[3] * scale];
  // Each frame's time and difference, for a reader who wants to see why.
  const trail = decoded.map((frame, i) => [
    Math.round(frames[i].at * 1000 - origin),
    frame.width === last.width && frame.height === last.height ? Math.round(meanDifference(frame, last, inFrame)) : null,
  ]);
  const first = trail.find(([, difference]) => difference !== null && difference <= tolerance);
  return { ms: first ? first[0] : null, frames: frames.length, trail };
}

module.exports = { record, firstBoardFrame };

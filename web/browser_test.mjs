// node web/browser_test.mjs BUILD_DIR [PAGE_DIR]: the built page in headless
// Chromium, driven through its DevTools protocol. Serves the page in PAGE_DIR
// (default BUILD_DIR; the page's folder that scripts/web.sh makes) on
// 127.0.0.1 (serve.mjs), fixes the page's wall clock before it loads, so that
// srand(time(nullptr)) gets a known seed, and checks that
// - every console line is a frame time as "%f\n" prints it, and nothing
//   else reaches the console or goes wrong in the page;
// - the canvas shows exactly one of the frames the demo makes from that
//   seed, as the same build's expected_frame computes them under Node.js;
// - the lines keep coming after that.
// Every wait is for a condition, with a deadline. The browser's whole process
// group is killed at the end, by its id. Exits 0 when all holds; otherwise
// prints what went wrong and exits 1.

import { execFile, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { get, request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";

const build = process.argv[2];
const pageDir = process.argv[3] ?? build;
const chromium = process.env.GLOWPOND_CHROMIUM ?? "/usr/bin/chromium";
const kFieldSize = 600;
// The page starts at this wall-clock second: srand() gets it as the seed.
const kSeed = 1700000000 + Math.floor(Math.random() * 1e6);
const kFramesBefore = 30; // frame lines before the canvas is read
const kFramesAfter = 30;  // and after it
const kSecondsToStart = 120;
const kSecondsPerStep = 60;

const children = [];
const scratch = mkdtempSync(join(tmpdir(), "glowpond-browser-"));

// What fail throws to stop the step that failed; finish() then ends the run.
class Stop extends Error {}
let finishing = false;

function fail(message) {
  if (!finishing) {
    console.error(`browser_test: FAILED: ${message}`);
    finish(1);
  }
  throw new Stop(message);
}

// Kills each started program's whole process group, by its id, waits (10 s at
// most) until none of its processes is left, and exits with `status`.
function finish(status) {
  if (finishing)
    return;
  finishing = true;
  const alive = (group) => {
    try {
      process.kill(-group, 0);
      return true;
    } catch {
      return false;
    }
  };
  for (const child of children) {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {}
  }
  const deadline = Date.now() + 10000;
  const check = () => {
    const left = children.filter((child) => alive(child.pid)).map((child) => child.pid);
    if (left.length > 0 && Date.now() < deadline)
      return setTimeout(check, 20);
    if (left.length > 0) {
      console.error(`browser_test: process groups ${left.join(", ")} outlived SIGKILL by 10 s`);
      status = 1;
    }
    rmSync(scratch, { recursive: true, force: true });
    process.exit(status);
  };
  check();
}

// Resolves when `condition()` holds, checking every 20 ms; fails with
// `what` after `seconds`.
function waitFor(condition, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  return new Promise((resolve) => {
    const check = () => {
      const value = condition();
      if (value)
        return resolve(value);
      if (Date.now() > deadline)
        return fail(`${what} within ${seconds} s`);
      setTimeout(check, 20);
    };
    check();
  });
}

// Starts a program in a process group of its own, to be killed as a whole.
function start(program, args) {
  const child = spawn(program, args, { detached: true, stdio: ["ignore", "pipe", "pipe"] });
  children.push(child);
  child.output = "";
  child.stdout.on("data", (data) => (child.output += data));
  child.stderr.on("data", (data) => (child.output += data));
  child.on("exit", (code, signal) => (child.ended = `ended (status ${code}, signal ${signal})`));
  return child;
}

// --- A WebSocket client, just enough for the DevTools protocol ------------------

function connect(url) {
  const { hostname, port, pathname } = new URL(url);
  const key = randomBytes(16).toString("base64");
  return new Promise((resolve, reject) => {
    const req = request({
      host: hostname, port, path: pathname,
      headers: { Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Key": key,
                 "Sec-WebSocket-Version": "13" },
    });
    req.on("upgrade", (response, socket) => resolve(new CdpSession(socket)));
    req.on("response", (response) => reject(new Error(`no upgrade: ${response.statusCode}`)));
    req.on("error", reject);
    req.end();
  });
}

class CdpSession {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.on("data", (data) => this.receive(data));
    socket.on("close", () => (this.closed = true));
  }

  // Client frames are masked, text, final.
  send(method, params = {}) {
    const id = this.nextId++;
    const payload = Buffer.from(JSON.stringify({ id, method, params }));
    const length = payload.length;
    const header = length < 126 ? Buffer.from([0x81, 0x80 | length])
        : length < 65536 ? Buffer.from([0x81, 0x80 | 126, length >> 8, length & 0xff])
        : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => {
            const b = Buffer.alloc(8);
            b.writeBigUInt64BE(BigInt(length));
            return b;
          })()]);
    const mask = randomBytes(4);
    for (let i = 0; i < length; ++i)
      payload[i] ^= mask[i % 4];
    this.socket.write(Buffer.concat([header, mask, payload]));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  on(method, listener) {
    this.listeners.set(method, listener);
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      if (this.buffer.length < 2)
        return;
      let length = this.buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.buffer.length < 4)
          return;
        length = this.buffer.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.buffer.length < 10)
          return;
        length = Number(this.buffer.readBigUInt64BE(2));
        offset = 10;
      }
      if (this.buffer.length < offset + length)
        return;
      const opcode = this.buffer[0] & 0x0f;
      const fin = (this.buffer[0] & 0x80) !== 0;
      const payload = this.buffer.subarray(offset, offset + length);
      this.buffer = this.buffer.subarray(offset + length);
      if (opcode === 0x1 || opcode === 0x0) {
        this.fragments = opcode === 0x1 ? [payload] : [...(this.fragments ?? []), payload];
        if (fin)
          this.dispatch(JSON.parse(Buffer.concat(this.fragments).toString()));
      }
    }
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error)
        call.reject(new Error(`${call.method}: ${message.error.message}`));
      else
        call.resolve(message.result);
    } else {
      this.listeners.get(message.method)?.(message.params);
    }
  }
}

// --- PNG, as Chromium's screenshots come: 8-bit RGBA or RGB, not interlaced --------

function decodePng(png) {
  let offset = 8;
  let width, height, channels;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("ascii", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || (colour !== 6 && colour !== 2) || interlace !== 0)
        throw new Error(`unexpected PNG: depth ${depth}, colour type ${colour}`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x)
      for (let c = 0; c < 4; ++c)
        rgba[(y * width + x) * 4 + c] = c < channels ? line[x * channels + c] : 255;
    previous = line;
  }
  return { width, height, rgba };
}

// --- The run ---------------------------------------------------------------------------

for (const event of ["uncaughtException", "unhandledRejection"])
  process.on(event, (error) => {
    if (!(error instanceof Stop) && !finishing) {
      console.error(`browser_test: FAILED: ${error.stack ?? error}`);
      finish(1);
    }
  });
for (const signal of ["SIGINT", "SIGTERM"])
  process.on(signal, () => {
    console.error(`browser_test: FAILED: ${signal}`);
    finish(1);
  });

const server = start(process.execPath, [new URL("serve.mjs", import.meta.url).pathname, pageDir]);
const address = await waitFor(() => server.ended ? fail(`the server ${server.ended}: ${server.output}`)
                                                 : server.output.match(/^http:\S+/m)?.[0],
                              kSecondsToStart, "the server did not print its address");

const profile = join(scratch, "profile");
const browser = start(chromium, [
  "--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader",
  "--use-angle=swiftshader", "--disable-quic", "--no-first-run", "--no-default-browser-check",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--disable-extensions", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
  `--user-data-dir=${profile}`, "--window-size=1000,800", "about:blank",
]);
const portFile = join(profile, "DevToolsActivePort");
const devtoolsPort = await waitFor(() => {
  if (browser.ended)
    fail(`Chromium ${browser.ended}: ${browser.output.slice(-2000)}`);
  try {
    return readFileSync(portFile, "utf8").split("\n")[0] || undefined;
  } catch {
    return undefined;
  }
}, kSecondsToStart, "Chromium did not open its DevTools port");

const targets = await new Promise((resolve, reject) => {
  get(`http://127.0.0.1:${devtoolsPort}/json/list`, (response) => {
    let body = "";
    response.on("data", (data) => (body += data));
    response.on("end", () => resolve(JSON.parse(body)));
  }).on("error", reject);
});
const page = targets.find((target) => target.type === "page");
if (!page)
  fail("Chromium has no page to drive");
const cdp = await connect(page.webSocketDebuggerUrl);

const lines = [];
const problems = [];
cdp.on("Runtime.consoleAPICalled", ({ type, args }) => {
  const text = args.map((arg) => arg.value ?? arg.description).join(" ");
  if (type === "log")
    lines.push(text);
  else
    problems.push(`console.${type}: ${text}`);
});
cdp.on("Runtime.exceptionThrown", ({ exceptionDetails }) =>
  problems.push(`exception: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`));
cdp.on("Log.entryAdded", ({ entry }) => {
  if (entry.level === "error")
    problems.push(`browser: ${entry.text} ${entry.url ?? ""}`);
});
await cdp.send("Runtime.enable");
await cdp.send("Log.enable");
await cdp.send("Page.enable");
// The wall clock, fixed before any of the page's scripts runs: time() reads Date.now().
await cdp.send("Page.addScriptToEvaluateOnNewDocument",
               { source: `Date.now = () => ${kSeed * 1000};` });
await cdp.send("Page.navigate", { url: address });

const kLine = /^\d+\.\d{6}$/; // what printf("%f\n") makes of a frame time
function checkLines() {
  if (problems.length > 0)
    fail(`the page reported: ${problems.slice(0, 5).join("; ")}`);
  const wrong = lines.find((line) => !kLine.test(line));
  if (wrong !== undefined)
    fail(`console line ${lines.indexOf(wrong) + 1} is not a "%f" frame time: "${wrong}"`);
  return true;
}

await waitFor(() => checkLines() && lines.length >= kFramesBefore, kSecondsToStart,
              `the page printed ${lines.length} of ${kFramesBefore} frame lines`);
const isolated = (await cdp.send("Runtime.evaluate",
                                 { expression: "crossOriginIsolated", returnByValue: true }))
                     .result.value;
if (!isolated)
  fail("the page is not cross-origin isolated: the server's COOP/COEP headers did not hold");

// The canvas, read back as the browser composites the page.
const { result: { value: rect } } = await cdp.send("Runtime.evaluate", {
  expression: "(() => { const r = document.getElementById('canvas').getBoundingClientRect();" +
              " return { x: r.x, y: r.y, width: r.width, height: r.height }; })()",
  returnByValue: true,
});
if (rect.width !== kFieldSize || rect.height !== kFieldSize)
  fail(`the canvas is ${rect.width} x ${rect.height} on the page, not ${kFieldSize} x ${kFieldSize}`);
const printedBefore = lines.length;
const shot = await cdp.send("Page.captureScreenshot",
                            { format: "png", clip: { ...rect, scale: 1 }, captureBeyondViewport: false });
const canvas = decodePng(Buffer.from(shot.data, "base64"));
if (canvas.width !== kFieldSize || canvas.height !== kFieldSize)
  fail(`the screenshot is ${canvas.width} x ${canvas.height}`);
writeFileSync(join(scratch, "canvas.rgba"), canvas.rgba);

// The frame on the canvas was computed after at least printedBefore - 1
// frames had been printed; lines still on their way may make it much later.
const first = Math.max(0, printedBefore - 2);
const last = first + 2000;
const expected = await new Promise((resolve) => {
  execFile(process.execPath, ["--no-experimental-fetch", join(build, "web", "expected_frame.js"),
                              String(kSeed), String(first), String(last),
                              join(scratch, "canvas.rgba")],
           { timeout: kSecondsPerStep * 1000 * 5 }, (error, stdout, stderr) =>
             resolve({ error, output: (stdout + stderr).trim() }));
});
if (expected.error)
  fail(`the canvas is not the demo's frame for seed ${kSeed}: ${expected.output}`);
console.log(`browser_test: the canvas shows frame ${expected.output} of seed ${kSeed}, ` +
            `pixel for pixel (${printedBefore} lines printed before it was read)`);

const printedAfterShot = lines.length;
await waitFor(() => checkLines() && lines.length >= printedAfterShot + kFramesAfter,
              kSecondsPerStep, `the page printed ${lines.length - printedAfterShot} of ` +
                               `${kFramesAfter} more frame lines`);
const times = lines.map(Number).sort((a, b) => a - b);
console.log(`browser_test: ${lines.length} "%f" lines, median ${times[times.length >> 1].toFixed(3)}` +
            ` ms, page cross-origin isolated`);
// GLOWPOND_WEB_SECONDS=N: N seconds more, then the median of their lines: the
// page's speed once the browser has compiled the module's hot code fully.
const seconds = Number(process.env.GLOWPOND_WEB_SECONDS ?? 0);
if (seconds > 0) {
  const from = lines.length;
  const until = Date.now() + seconds * 1000;
  await waitFor(() => checkLines() && Date.now() >= until, seconds + kSecondsPerStep,
                "the page stopped printing");
  const later = lines.slice(from).map(Number).sort((a, b) => a - b);
  console.log(`browser_test: the next ${seconds} s: ${later.length} lines, median ` +
              `${later[later.length >> 1].toFixed(3)} ms`);
}
// GLOWPOND_PAGE_SCREENSHOT=FILE.png: the whole page as it is now, for docs/web.png.
if (process.env.GLOWPOND_PAGE_SCREENSHOT) {
  const { result: { value: page } } = await cdp.send("Runtime.evaluate", {
    expression: "(() => { const r = document.querySelector('main').getBoundingClientRect();" +
                " return { x: 0, y: 0, width: r.right + r.x, height: r.bottom + r.y }; })()",
    returnByValue: true,
  });
  const whole = await cdp.send("Page.captureScreenshot", { format: "png", clip: { ...page, scale: 1 } });
  writeFileSync(process.env.GLOWPOND_PAGE_SCREENSHOT, Buffer.from(whole.data, "base64"));
}
finish(0);

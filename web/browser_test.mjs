// node web/browser_test.mjs BUILD_DIR PAGE_DIR ENGINE...: the built page in
// real browsers, each ENGINE (chromium, firefox, webkit) in turn: Debian's
// Chromium over the DevTools protocol and Firefox ESR over WebDriver BiDi,
// both through puppeteer-core; WebKitGTK's MiniBrowser through its WebDriver
// (WebKitWebDriver) and selenium-webdriver. Those two npm packages come from
// web/package-lock.json (scripts/web-deps.sh installs them; NODE_PATH names
// their folder). Firefox and WebKit need a display: scripts/test-web.sh runs
// this on a virtual one, where they draw WebGL through Mesa; Chromium runs
// headless, WebGL through SwiftShader.
//
// In each engine it serves the page in PAGE_DIR (the page's folder that
// scripts/web.sh makes) twice, with serve.mjs, cross-origin isolated and then
// as a plain static host does (--plain), and checks on each that
// - the page shows the field path, and frame lines that keep coming; every
//   console line is a frame time as "%f\n" prints it, and nothing else reaches
//   the console or goes wrong in the page (WebKit's console cannot be read
//   here: see openWebKit);
// - the canvas, read back, shows exactly one of the frames the demo makes for
//   its balls, as the same build's expected_frame computes them under Node.js
//   from the seeds the page's clock can have given srand(time(nullptr));
// - the page is cross-origin isolated exactly where the headers were sent;
// - on the isolated page, the pause button, reached with Tab, pauses the
//   animation on Enter: no line more and the canvas unchanged, on the frame
//   last printed, over 30 of the browser's animation frames; Space plays it
//   on from there, frames of the same balls.
// Then it opens the page as a visitor whose system asks for reduced motion
// does (Chromium's emulation of prefers-reduced-motion, Firefox's setting
// ui.prefersReducedMotion, GTK's gtk-enable-animations off for WebKit) and
// checks that it shows the first frame and then no more, its button saying
// "Play the animation", which plays it on; in Chromium also that the page
// pauses again when the system starts asking again. Then it opens the page in the engine with WebGL off, as some browsers are
// (Chromium --disable-webgl, Firefox's webgl.disabled, WebKit's WebGL setting
// off), and checks that the page shows the program's "Error in ..." line and
// the sentence about WebGL, counts no frame, and still answers.
// All of that in a desktop browser's viewport of 1000 x 800 CSS pixels; in
// Chromium also on a phone (device emulation: 412 x 915 CSS pixels at 2.6
// device pixels to one, touch, mobile), the isolated page running and with
// WebGL off, where besides it checks the layout: the canvas wholly in view
// and as wide as the page allows, with the field's pixels, no sideways
// scrolling, the button and the figures below the canvas and no text under
// 12 px; and a touch on the button pauses the page, another plays it on.
// There the canvas is read back by the page itself (see kCanvasPixels).
// Every wait is for a condition, with a deadline. Exits 0 when all holds in
// every engine; otherwise says what failed in which, and exits 1.
// GLOWPOND_WEB_SECONDS=N: N seconds more in each engine on the isolated page,
// then the median the page shows (of its latest 1,001 lines).
// GLOWPOND_PAGE_SCREENSHOTS=DIR: the whole page in each engine, running,
// paused on its first frame for reduced motion and with WebGL off, as
// DIR/ENGINE.png, DIR/ENGINE-reduced-motion.png and DIR/ENGINE-no-webgl.png;
// on the phone as DIR/chromium-phone.png, DIR/chromium-phone-paused.png and
// DIR/chromium-phone-no-webgl.png.

import { execFile, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const { Builder, Capabilities, Key } = require("selenium-webdriver");
const { DriverService } = require("selenium-webdriver/remote");
const { findFreePort } = require("selenium-webdriver/net/portprober");

const [build, pageDir, ...engines] = process.argv.slice(2);
if (!build || !pageDir || engines.length === 0) {
  console.error("usage: node web/browser_test.mjs BUILD_DIR PAGE_DIR ENGINE... (chromium, firefox, webkit)");
  process.exit(2);
}
// The field's size, the canvas's pixels: the build's (CMakeLists.txt writes it).
const [kFieldWidth, kFieldHeight] = readFileSync(join(build, "field-size.txt"), "utf8").trim().split("x").map(Number);
if (!(kFieldWidth > 0 && kFieldHeight > 0)) {
  console.error(`${build}/field-size.txt holds no WIDTHxHEIGHT`);
  process.exit(2);
}
const kFramesBefore = 30; // frame lines before the canvas is read
const kFramesAfter = 30;  // and after it
const kSecondsToStart = 120;
const kSecondsPerStep = 60;
const kFrameLine = /^\d+\.\d{6}$/; // what printf("%f\n") makes of a frame time
const kViewport = { width: 1000, height: 800 };
// A phone of the Moto G class that Lighthouse's mobile audit emulates too.
const kPhone = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
const kLegiblePixels = 12; // the least font size that Lighthouse counts as legible on a phone
const kLeastTarget = 24;   // the least size of a control that WCAG 2.2 asks for (SC 2.5.8)
const scratch = mkdtempSync(join(tmpdir(), "glowpond-browser-"));

// What fail throws: the message says what went wrong, for the engine's report.
class Failure extends Error {}
function fail(message) {
  throw new Failure(message);
}

// Resolves to the value of `condition()` once it is truthy, checking every
// 50 ms; fails with `what()` after `seconds`.
async function waitFor(condition, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await condition();
    if (value)
      return value;
    if (Date.now() > deadline)
      fail(`${what()} within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// --- The page's server -------------------------------------------------------------

// Starts serve.mjs on a free port; resolves to { address, stop }.
async function serve(plain) {
  const args = [new URL("serve.mjs", import.meta.url).pathname, pageDir, "0", ...(plain ? ["--plain"] : [])];
  const server = spawn(process.execPath, args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  let ended;
  server.stdout.on("data", (data) => (output += data));
  server.stderr.on("data", (data) => (output += data));
  server.on("exit", (code, signal) => (ended = `ended (status ${code}, signal ${signal})`));
  const address = await waitFor(() => ended ? fail(`the server ${ended}: ${output}`) : output.match(/^http:\S+/m)?.[0],
                                kSecondsToStart, () => "the server did not print its address");
  return { address, stop: () => server.kill("SIGKILL") };
}

// --- The engines --------------------------------------------------------------------
// Each opens a browser and gives one page: open(url), evaluate(expression),
// canvasImage() (the canvas's pixels as the browser composites them, decoded;
// on the phone, as the page reads them back),
// readsBack (whether canvasImage is the page's read-back),
// press(key) (a real key press where the focus is: "Tab", "Enter", "Space"),
// tap(selector) (a touch, on the phone), emulateReducedMotion(on) (Chromium
// alone; null elsewhere),
// pagePng() (PNG bytes of the page),
// console (the console's lines and the page's problems, or null where they
// cannot be read) and close().

const kChromiumArgs = [
  "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
  "--disable-quic", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--disable-extensions",
];
// Firefox: no updates, telemetry, studies or other calls home (puppeteer-core
// turns most off already).
const kFirefoxPrefs = {
  "app.update.enabled": false,
  "app.update.auto": false,
  "datareporting.healthreport.uploadEnabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.enabled": false,
  "toolkit.telemetry.unified": false,
  "app.shield.optoutstudies.enabled": false,
  "browser.discovery.enabled": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "extensions.update.enabled": false,
};

// The canvas's pixels, read back by the page, base64-encoded RGBA:
// on the phone the browser shows them scaled by a factor that is no whole
// number (2.6 device pixels to a CSS pixel, the canvas narrower than its CSS
// pixels), so a screenshot cannot give them back. Read in an animation frame
// asked for now, after the demo's own callback, asked for in the frame
// before, has drawn: the WebGL canvas still holds the frame it drew, which
// the browser clears once it has shown it.
const kCanvasPixels = `new Promise((resolve) => requestAnimationFrame(() => {
  const canvas = document.getElementById("canvas");
  const copy = document.createElement("canvas");
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext("2d");
  context.drawImage(canvas, 0, 0);
  const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
  let binary = "";
  for (let i = 0; i < rgba.length; i += 0x8000)
    binary += String.fromCharCode(...rgba.subarray(i, i + 0x8000));
  resolve({ width: copy.width, height: copy.height, rgba: btoa(binary) });
}))`;

// Chromium or Firefox through puppeteer-core, in a desktop's viewport or, for
// Chromium, a phone's (kPhone); with `reducedMotion`, as on a system that asks
// for reduced motion (Chromium's emulation of the media feature, which
// emulateReducedMotion(on) changes while the page is open; Firefox's
// setting).
async function openPuppeteer(engine, webgl, viewport, reducedMotion) {
  const browser = await puppeteer.launch(engine === "chromium" ? {
    browser: "chrome",
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...kChromiumArgs, ...(webgl ? [] : ["--disable-webgl"])],
    defaultViewport: viewport,
  } : {
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    headless: false,
    // WebGL off as about:config turns it off.
    extraPrefsFirefox: { ...kFirefoxPrefs, "webgl.disabled": !webgl,
                         ...(reducedMotion ? { "ui.prefersReducedMotion": 1 } : {}) },
    defaultViewport: kViewport,
  });
  try {
    const page = await browser.newPage();
    const seen = { lines: [], problems: [] };
    // The page writes its printed lines with console.log and the runtime's
    // with console.error. The browser's own warnings (Chromium's
    // "GPU stall due to ReadPixels" where a screenshot reads the canvas) say
    // nothing about the page.
    page.on("console", (message) => {
      if (message.type() === "log")
        seen.lines.push(message.text());
      else if (message.type() === "error" || message.type() === "assert")
        seen.problems.push(`console.${message.type()}: ${message.text()}`);
    });
    page.on("pageerror", (error) => seen.problems.push(`exception: ${error.message ?? error}`));
    const emulateReducedMotion = (on) =>
      page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: on ? "reduce" : "no-preference" }]);
    if (reducedMotion && engine === "chromium")
      await emulateReducedMotion(true);
    return {
      name: `${engine} ${await browser.version()}`,
      console: seen,
      open: async (url) => {
        await page.goto(url);
      },
      evaluate: (expression) => page.evaluate(expression),
      // A key pressed and released where the focus is: Tab, Enter or Space.
      press: (key) => page.keyboard.press(key === "Space" ? " " : key),
      tap: (selector) => page.tap(selector),
      emulateReducedMotion: engine === "chromium" ? emulateReducedMotion : null,
      readsBack: viewport === kPhone,
      canvasImage: viewport === kPhone ? async () => {
        const { width, height, rgba } = await page.evaluate(kCanvasPixels);
        return { width, height, rgba: Buffer.from(rgba, "base64") };
      } : async () => decodePng(Buffer.from(await (await page.$("#canvas")).screenshot({ type: "png" }))),
      pagePng: async () => Buffer.from(await page.screenshot(viewport === kPhone ? { type: "png", fullPage: true } :
        { type: "png", clip: await wholePage(page.evaluate.bind(page)) })),
      close: () => browser.close(),
    };
  } catch (error) {
    await browser.close();
    throw error;
  }
}

// WebKitGTK's MiniBrowser through WebKitWebDriver and selenium-webdriver.
// Debian's WebKitWebDriver speaks classic WebDriver only (a session asking
// for WebDriver BiDi is refused), which has no command that reads the
// console; and MiniBrowser under automation writes no console line to its
// output, even with its setting to.
async function openWebKit(webgl, reducedMotion) {
  const port = findFreePort();
  let env = process.env;
  if (reducedMotion) {
    const config = join(scratch, "gtk-reduced-motion");
    (await import("node:fs")).mkdirSync(join(config, "gtk-3.0"), { recursive: true });
    writeFileSync(join(config, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-enable-animations=false\n");
    env = { ...process.env, XDG_CONFIG_HOME: config };
  }
  const service = new DriverService("/usr/bin/WebKitWebDriver", {
    hostname: "127.0.0.1",
    port,
    args: port.then((free) => [`--port=${free}`, "--host=127.0.0.1"]),
    env,
  });
  try {
    const address = await service.start(kSecondsToStart * 1000);
    const driver = await new Builder().usingServer(address).withCapabilities(new Capabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {
        binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        args: ["--automation", `--enable-webgl=${webgl}`],
      },
    })).build();
    try {
      await driver.manage().window().setRect(kViewport);
      const capabilities = await driver.getCapabilities();
      const evaluate = (expression) => driver.executeScript(`return ${expression};`);
      const viewport = async () => Buffer.from(await driver.takeScreenshot(), "base64");
      // The canvas cut from a screenshot of the viewport: WebKitGTK's
      // screenshot of the canvas element alone comes with its top rows black
      // (114 rows of the demo's here), where the viewport's shows them.
      const canvasImage = async () => {
        const rect = await evaluate(kCanvasRect);
        return crop(decodePng(await viewport()), rect);
      };
      return {
        name: `WebKitGTK ${capabilities.get("browserVersion")} (MiniBrowser)`,
        console: null,
        open: (url) => driver.get(url),
        evaluate,
        press: (key) => driver.actions().sendKeys(Key[key.toUpperCase()]).perform(),
        canvasImage,
        pagePng: viewport,
        close: async () => {
          await driver.quit();
          await service.kill();
        },
      };
    } catch (error) {
      await driver.quit();
      throw error;
    }
  } catch (error) {
    await service.kill();
    throw error;
  }
}

function openEngine(engine, webgl, viewport = kViewport, reducedMotion = false) {
  if (engine === "chromium" || engine === "firefox")
    return openPuppeteer(engine, webgl, viewport, reducedMotion);
  if (engine === "webkit")
    return openWebKit(webgl, reducedMotion);
  fail(`no engine "${engine}" (chromium, firefox, webkit)`);
}

// The page's extent, for a screenshot of all of it.
async function wholePage(evaluate) {
  return evaluate("(() => { const r = document.querySelector('main').getBoundingClientRect();" +
                  " return { x: 0, y: 0, width: r.right + r.x, height: r.bottom + r.y }; })()");
}

// Where the canvas is in the viewport, in CSS pixels, which are the
// screenshots' pixels here.
const kCanvasRect = `(() => { const r = document.getElementById("canvas").getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, scale: devicePixelRatio }; })()`;

// The part `rect` of the decoded `image`.
function crop(image, rect) {
  if (rect.scale !== 1 || !Number.isInteger(rect.x) || !Number.isInteger(rect.y))
    fail(`the canvas lies at ${JSON.stringify(rect)}, not at whole pixels at scale 1`);
  if (rect.x + rect.width > image.width || rect.y + rect.height > image.height)
    fail(`the canvas at ${JSON.stringify(rect)} is not all in the ${image.width} x ${image.height} screenshot`);
  const rgba = Buffer.alloc(rect.width * rect.height * 4);
  for (let y = 0; y < rect.height; ++y)
    image.rgba.copy(rgba, y * rect.width * 4, ((rect.y + y) * image.width + rect.x) * 4,
                    ((rect.y + y) * image.width + rect.x + rect.width) * 4);
  return { width: rect.width, height: rect.height, rgba };
}

// The device pixels wholly inside `rect` (CSS pixels at rect.scale device
// pixels each) of the decoded `image`, as a screenshot at that scale has them.
function cropScaled(image, rect) {
  const x = Math.ceil(rect.x * rect.scale);
  const y = Math.ceil(rect.y * rect.scale);
  const right = Math.min(image.width, Math.floor((rect.x + rect.width) * rect.scale));
  const bottom = Math.min(image.height, Math.floor((rect.y + rect.height) * rect.scale));
  return crop(image, { x, y, width: right - x, height: bottom - y, scale: 1 });
}

// --- PNG, as the browsers' screenshots come: 8-bit RGBA or RGB, not interlaced --------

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
        fail(`unexpected PNG: depth ${depth}, colour type ${colour}, interlace ${interlace}`);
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

// --- The checks --------------------------------------------------------------------------

// What the page shows beside the canvas, read in one go.
const kShown = `(() => {
  const text = (id) => document.getElementById(id).textContent;
  const problem = document.getElementById("problem");
  // frames: the page's own count of the lines it took for frames; the
  // figure it shows is redrawn only every few frames.
  return { frames: Number(text("frames")), printed: frames, latest: text("latest"), median: text("median"),
           path: text("path"), problem: problem.hidden ? null : text("problem-line"),
           cause: document.getElementById("problem-cause").hidden ? null : text("problem-cause"),
           isolated: self.crossOriginIsolated, button: pauseButton.hidden ? null : {
             tag: pauseButton.tagName, name: pauseButton.textContent.trim(),
             focused: document.activeElement === pauseButton } };
})()`;

function checkConsole(page, what) {
  if (!page.console)
    return true;
  const { lines, problems } = page.console;
  if (problems.length > 0)
    fail(`${what}: the page reported: ${problems.slice(0, 5).join("; ")}`);
  const wrong = lines.find((line) => !kFrameLine.test(line));
  if (wrong !== undefined)
    fail(`${what}: console line ${lines.indexOf(wrong) + 1} is not a "%f" frame time: "${wrong}"`);
  return true;
}

// The page at `address` in `page`, running: path, frame lines, canvas, isolation.
async function checkRunning(page, address, isolated, report) {
  const what = isolated ? "cross-origin isolated" : "plain";
  if (page.console)
    page.console.lines.length = page.console.problems.length = 0;
  // srand(time(nullptr)) reads the page's clock, which is this machine's:
  // the seed is a second from before the page opened to its first frame.
  const opened = Math.floor(Date.now() / 1000);
  await page.open(address);
  let shown;
  await waitFor(async () => checkConsole(page, what) && (shown = await page.evaluate(kShown)).frames > 0,
                kSecondsToStart, () => `the ${what} page showed no frame (${JSON.stringify(shown)})`);
  const started = Math.floor(Date.now() / 1000);
  await waitFor(async () => checkConsole(page, what) && (shown = await page.evaluate(kShown)).frames >= kFramesBefore &&
                            (!page.console || page.console.lines.length >= kFramesBefore),
                kSecondsPerStep, () => `the ${what} page showed ${shown.frames} and its console ` +
                                       `${page.console?.lines.length ?? "(unread)"} of ${kFramesBefore} frame lines` +
                                       (shown.button?.name === kPlay ? `, paused (its button says "${kPlay}": ` +
                                        "does this browser's system ask for reduced motion?)" : ""));
  if (shown.problem !== null)
    fail(`the ${what} page shows a problem: "${shown.problem}"`);
  if (shown.path !== "wasm-simd128")
    fail(`the ${what} page shows the field path "${shown.path}", not "wasm-simd128"`);
  for (const [label, value] of [["frame time", shown.latest], ["median", shown.median]])
    if (!/^\d+\.\d{6} ms$/.test(value))
      fail(`the ${what} page shows the ${label} "${value}", not a printed line and "ms"`);
  if (shown.isolated !== isolated)
    fail(`the ${what} page is ${shown.isolated ? "" : "not "}cross-origin isolated`);

  // The canvas as the browser composites it, read between two counts of the
  // frames printed: the frame it shows was printed about then.
  const before = (await page.evaluate(kShown)).printed;
  const canvas = await page.canvasImage();
  const after = (await page.evaluate(kShown)).printed;
  if (canvas.width !== kFieldWidth || canvas.height !== kFieldHeight)
    fail(`the ${what} page's canvas reads back as ${canvas.width} x ${canvas.height}, not ${kFieldWidth} x ${kFieldHeight}`);
  const { seed, frame } = await findFrame(canvas, opened, started, Math.max(0, before - 3), after + 1,
                                         `the ${what} page's canvas`);
  const match = `frame ${frame} of seed ${seed}`;

  const printed = after;
  await waitFor(async () => checkConsole(page, what) && (shown = await page.evaluate(kShown)).frames >= printed + kFramesAfter,
                kSecondsPerStep, () => `the ${what} page showed ${shown.frames - printed} of ${kFramesAfter} more frames`);
  report(`${what}: the canvas shows ${match}, pixel for pixel; ${shown.frames} frames shown, ` +
         `${page.console ? `${page.console.lines.length} "%f" lines in the console` : "console unread"}, ` +
         `median ${shown.median}, performance.now() steps by ${await page.evaluate(kClockStep)} µs`);
  return seed;
}

// Which of the demo's frames FIRST to LAST, for a seed from FIRST_SEED to
// LAST_SEED, the decoded `canvas` shows exactly, as { seed, frame }; fails
// with `what` and how close each seed came.
async function findFrame(canvas, firstSeed, lastSeed, first, last, what) {
  const canvasFile = join(scratch, "canvas.rgba");
  writeFileSync(canvasFile, canvas.rgba);
  const misses = [];
  for (let seed = firstSeed; seed <= lastSeed; ++seed) {
    const expected = await new Promise((resolve) => {
      execFile(process.execPath, ["--no-experimental-fetch", join(build, "web", "expected_frame.js"),
                                  String(seed), String(first), String(last), canvasFile],
               { timeout: kSecondsPerStep * 1000 }, (error, stdout, stderr) =>
                 resolve({ error, output: (stdout + stderr).trim() }));
    });
    if (!expected.error)
      return { seed, frame: Number(expected.output) };
    misses.push(`seed ${seed}: ${expected.output}`);
  }
  fail(`${what} is none of the demo's frames ${first} to ${last}: ${misses.join("; ")}`);
}

// --- Pausing ------------------------------------------------------------------------------

const kPause = "Pause the animation";
const kPlay = "Play the animation";

// `count` of the page's animation frames, which go on while the demo's frames
// are paused: in each the demo would have drawn one.
function animationFrames(count) {
  return `new Promise((resolve) => { let left = ${count};
    const tick = () => (--left > 0 ? requestAnimationFrame(tick) : resolve(true)); requestAnimationFrame(tick); })`;
}
const kPausedFrames = 30;
// Where the page opens as on a system that asks for reduced motion.
const kReducedMotionEngines = ["chromium", "firefox", "webkit"];

// The pause button with the keyboard's focus, as a visitor without a mouse
// reaches it on a page just opened: a press of Tab.
async function focusButton(page, what) {
  let shown = await page.evaluate(kShown);
  if (shown.button?.focused)
    return;
  await page.press("Tab");
  shown = await page.evaluate(kShown);
  if (!shown.button?.focused)
    fail(`${what}: Tab does not reach the pause button (the focus is on ` +
         `${await page.evaluate("document.activeElement?.outerHTML.slice(0, 80) ?? null")})`);
}

// The button as the page shows it: a <button> named `name`.
function checkButton(shown, name, what) {
  if (shown.button?.tag !== "BUTTON" || shown.button.name !== name)
    fail(`${what}: the pause control is ${JSON.stringify(shown.button)}, not a <button> named "${name}"`);
}

// The page in `page`, paused since it had printed `printed` lines: over
// kPausedFrames of the browser's frames no more lines, the figures as of
// the last, and the canvas unchanged, showing that frame (number
// printed - 1) of `seed`, the button named kPlay. On the phone, where the
// page cannot read back a frame once shown (see kCanvasPixels), the canvas
// as a screenshot of the page shows it, scaled, unchanged instead.
async function checkPaused(page, seed, printed, what) {
  let shown = await page.evaluate(kShown);
  checkButton(shown, kPlay, what);
  const lines = page.console?.lines.length;
  const image = page.readsBack ? async () => cropScaled(decodePng(await page.pagePng()), await page.evaluate(kCanvasRect))
    : page.canvasImage;
  const before = await image();
  await page.evaluate(animationFrames(kPausedFrames));
  // And a second more, for an engine that runs its animation frames faster.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  shown = await page.evaluate(kShown);
  checkConsole(page, what);
  if (shown.printed !== printed || (page.console && page.console.lines.length !== lines))
    fail(`${what}: paused at ${printed} frames, the page has counted ${shown.printed} and its console ` +
         `${page.console ? page.console.lines.length - lines : "(unread)"} more lines after ${kPausedFrames} animation frames`);
  if (shown.frames !== printed)
    fail(`${what}: paused at ${printed} frames, the page shows Frames ${shown.frames}`);
  const after = await image();
  if (after.width !== before.width || after.height !== before.height || !after.rgba.equals(before.rgba))
    fail(`${what}: paused, the canvas changed over ${kPausedFrames} animation frames`);
  if (!page.readsBack)
    await findFrame(after, seed, seed, printed - 1, printed - 1, `${what}: paused after ${printed} frames, the canvas`);
  checkButton(shown, kPlay, what);
}

// The page in `page`, playing again after `printed` frames: more frames
// come, and the canvas shows a later frame of the same balls (`seed`), not
// the first ones again.
async function checkPlaying(page, seed, printed, what) {
  let shown;
  await waitFor(async () => checkConsole(page, what) && (shown = await page.evaluate(kShown)).printed >= printed + kFramesAfter,
                kSecondsPerStep, () => `${what}: after ${printed} frames, ${shown.printed - printed} of ${kFramesAfter} more came`);
  checkButton(shown, kPause, what);
  const before = (await page.evaluate(kShown)).printed;
  const canvas = await page.canvasImage();
  const after = (await page.evaluate(kShown)).printed;
  const { frame } = await findFrame(canvas, seed, seed, Math.max(printed, before - 3), after + 1,
                                    `${what}: playing again after ${printed} frames, the canvas`);
  return frame;
}

// The running page in `page`, whose balls came from `seed`: the button
// reached by Tab, Enter pauses, Space plays again from where it stopped.
async function checkPauseButton(page, seed, what, report) {
  await focusButton(page, what);
  checkButton(await page.evaluate(kShown), kPause, what);
  await page.press("Enter");
  let shown;
  await waitFor(async () => (shown = await page.evaluate(kShown)).button?.name === kPlay, kSecondsPerStep,
                () => `${what}: Enter on the button left it "${shown.button?.name}", not "${kPlay}"`);
  const { printed } = shown;
  await checkPaused(page, seed, printed, `${what}, paused by Enter`);
  await page.press("Space");
  const frame = await checkPlaying(page, seed, printed, `${what}, played by Space`);
  report(`${what}: Tab reaches "${kPause}"; Enter paused it at frame ${printed - 1}, which the canvas kept ` +
         `over ${kPausedFrames} animation frames without a line; Space played it on to frame ${frame} of the same balls`);
  return printed;
}

// The page opened in `page` by a visitor whose system asks for reduced
// motion: one frame, the first, on the canvas and then no more; the button
// plays it. In Chromium, where the preference can change while the page is
// open, asking for reduced motion again pauses it again.
async function checkReducedMotion(page, address, report, whilePaused) {
  const what = "reduced motion";
  if (page.console)
    page.console.lines.length = page.console.problems.length = 0;
  const opened = Math.floor(Date.now() / 1000);
  await page.open(address);
  let shown;
  await waitFor(async () => checkConsole(page, what) && (shown = await page.evaluate(kShown)).printed > 0,
                kSecondsToStart, () => `with reduced motion, the page showed no frame (${JSON.stringify(shown)})`);
  const started = Math.floor(Date.now() / 1000);
  if (shown.problem !== null)
    fail(`with reduced motion, the page shows a problem: "${shown.problem}"`);
  const { seed } = await findFrame(await page.canvasImage(), opened, started, 0, 0,
                                   "with reduced motion, the canvas");
  await checkPaused(page, seed, 1, `with reduced motion`);
  await whilePaused?.();
  await focusButton(page, what);
  await page.press("Enter");
  const frame = await checkPlaying(page, seed, 1, "with reduced motion, played by Enter");
  let again = "";
  if (page.emulateReducedMotion) {
    await page.emulateReducedMotion(false);
    await page.evaluate(animationFrames(2));
    await page.emulateReducedMotion(true);
    await waitFor(async () => (shown = await page.evaluate(kShown)).button?.name === kPlay, kSecondsPerStep,
                  () => `asked for reduced motion again, the page's button says "${shown.button?.name}", not "${kPlay}"`);
    await checkPaused(page, seed, shown.printed, "with reduced motion asked for again");
    again = `; asked for again while playing, it paused at frame ${shown.printed - 1}`;
  }
  report(`${what}: the canvas shows frame 0 of seed ${seed}, and no line more over ${kPausedFrames} animation ` +
         `frames, the button "${kPlay}"; Enter played it on to frame ${frame}${again}`);
}

// The step of the page's clock, which the printed times move in: the least
// difference between two performance.now() readings, in µs.
const kClockStep = `(() => { let least = Infinity, last = performance.now();
  for (let i = 0; i < 1e6; ++i) { const now = performance.now();
    if (now !== last) { least = Math.min(least, now - last); last = now; } }
  return (least * 1000).toFixed(1); })()`;

// GLOWPOND_WEB_SECONDS: the page's median after that long.
async function measure(page, seconds, report) {
  const until = Date.now() + seconds * 1000;
  await waitFor(() => Date.now() >= until, seconds + kSecondsPerStep, () => "the clock");
  const shown = await page.evaluate(kShown);
  report(`after ${seconds} s more: ${shown.frames} frames, the page's median ${shown.median}`);
}

// The page in `page`, which has no WebGL: the error line and the sentence,
// no frame counted, and a page that still answers.
async function checkWithoutWebGL(page, address, report) {
  if (page.console)
    page.console.lines.length = page.console.problems.length = 0;
  await page.open(address);
  let shown;
  await waitFor(async () => (shown = await page.evaluate(kShown)).problem !== null, kSecondsToStart,
                () => `without WebGL, the page showed no "Error in" line (${JSON.stringify(shown)})`);
  if (!/^Error in CSDL::\w+ : ./.test(shown.problem))
    fail(`without WebGL, the page shows "${shown.problem}", not an "Error in CSDL::..." line`);
  if (!shown.cause?.includes("WebGL"))
    fail(`without WebGL, the page does not say that WebGL is missing (${JSON.stringify(shown)})`);
  // Ten of the page's animation frames later, where the demo would have
  // drawn ten frames: still none, and the page answers.
  await page.evaluate(`new Promise((resolve) => { let left = 10;
    const tick = () => (--left > 0 ? requestAnimationFrame(tick) : resolve(true)); requestAnimationFrame(tick); })`);
  shown = await page.evaluate(kShown);
  if (shown.frames !== 0 || shown.printed !== 0)
    fail(`without WebGL, the page shows ${shown.frames} frames and has counted ${shown.printed}, not 0`);
  const hidden = await page.evaluate(`["latest", "median"].filter((id) =>
    document.getElementById(id).checkVisibility?.() ?? document.getElementById(id).offsetParent !== null)`);
  if (hidden.length > 0)
    fail(`without WebGL, the page still shows the frame figures ${hidden.join(", ")} beside the error`);
  if (page.console) {
    const { lines } = page.console;
    if (!lines.includes(shown.problem) || lines.some((line) => kFrameLine.test(line)))
      fail(`without WebGL, the console has ${JSON.stringify(lines.slice(0, 5))}, not the error line alone`);
  }
  report(`without WebGL: the page shows "${shown.problem}" and the sentence on WebGL, Frames 0`);
}

// On the phone: the page fits the screen's width, the canvas as wide as the
// page allows and wholly in view, still the field's pixels, the figures below it
// and every text legible.
const kPhoneLayout = `(() => {
  const box = (element) => { const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
  const canvas = document.getElementById("canvas");
  const texts = [...document.querySelectorAll("h1, button, dt, dd, p, footer")].filter((element) =>
    element.checkVisibility() && element.textContent.trim() !== "");
  const sizes = texts.map((element) => parseFloat(getComputedStyle(element).fontSize));
  return { width: innerWidth, height: innerHeight, scale: devicePixelRatio,
           scrollWidth: document.documentElement.scrollWidth, canvas: box(canvas),
           pixels: [canvas.width, canvas.height], figures: box(document.querySelector("dl")),
           button: pauseButton.hidden ? null : box(pauseButton),
           smallest: Math.min(...sizes), smallestText: texts[sizes.indexOf(Math.min(...sizes))]?.textContent.trim() };
})()`;

// A touch on the button pauses the page and another plays it again.
async function checkPauseTap(page, seed, whilePaused, report) {
  const what = "a touch on the pause button";
  await page.tap("#pause");
  let shown;
  await waitFor(async () => (shown = await page.evaluate(kShown)).button?.name === kPlay, kSecondsPerStep,
                () => `${what} left it "${shown.button?.name}", not "${kPlay}"`);
  await checkPaused(page, seed, shown.printed, what);
  await checkPhoneLayout(page, (line) => report(`paused: ${line}`));
  await whilePaused?.();
  await page.tap("#pause");
  const frame = await checkPlaying(page, seed, shown.printed, `${what}, again`);
  report(`${what} paused it at frame ${shown.printed - 1}, another played it on to frame ${frame}`);
}

async function checkPhoneLayout(page, report) {
  const seen = await page.evaluate(kPhoneLayout);
  const { canvas, figures } = seen;
  const json = JSON.stringify;
  // The scale comes back as a float: 2.5999999046325684.
  if (seen.width !== kPhone.width || Math.abs(seen.scale - kPhone.deviceScaleFactor) > 1e-6)
    fail(`the phone's viewport is ${seen.width} CSS px wide at ${seen.scale} device px each, not ${kPhone.width} at ${kPhone.deviceScaleFactor}`);
  if (seen.scrollWidth > seen.width)
    fail(`the page is ${seen.scrollWidth} CSS px wide in a viewport of ${seen.width}: it scrolls sideways`);
  if (seen.pixels[0] !== kFieldWidth || seen.pixels[1] !== kFieldHeight)
    fail(`the canvas has ${seen.pixels.join(" x ")} pixels, not ${kFieldWidth} x ${kFieldHeight}`);
  if (canvas.left < 0 || canvas.top < 0 || canvas.right > seen.width || canvas.bottom > seen.height)
    fail(`the canvas at ${json(canvas)} is not wholly in the ${seen.width} x ${seen.height} viewport`);
  if (Math.abs(canvas.width * kFieldHeight - canvas.height * kFieldWidth) > 0.01 * canvas.width * kFieldHeight ||
      canvas.width < 0.9 * seen.width)
    fail(`the canvas is shown ${canvas.width} x ${canvas.height} CSS px, not in its ${kFieldWidth} : ${kFieldHeight} proportions and at least 90 % of the ${seen.width} px width`);
  if (figures.top < canvas.bottom || figures.right > seen.width)
    fail(`the figures at ${json(figures)} are not below the canvas (bottom ${canvas.bottom}) within the width`);
  if (seen.button && (seen.button.top < canvas.bottom || seen.button.right > seen.width ||
                      seen.button.width < kLeastTarget || seen.button.height < kLeastTarget))
    fail(`the pause button at ${json(seen.button)} is not below the canvas, within the width and ` +
         `at least ${kLeastTarget} x ${kLeastTarget} CSS px`);
  if (!(seen.smallest >= kLegiblePixels))
    fail(`the text "${seen.smallestText}" is ${seen.smallest} CSS px, under the ${kLegiblePixels} px that a phone shows legibly`);
  report(`the canvas shown at ${canvas.width} x ${canvas.height} CSS px (${kFieldWidth} x ${kFieldHeight} pixels), ` +
         `at the top of a ${seen.width} x ${seen.height} viewport, ` +
         `${seen.button ? `the button (${seen.button.width} x ${seen.button.height} CSS px) and ` : ""}` +
         `the figures below it, no sideways scrolling, ` +
         `text ${seen.smallest} px and up`);
}

// The page on the phone in Chromium: running (isolated), then with WebGL off,
// each with its layout checked.
async function runPhone(engine, address, shots, pages, report) {
  const phoneReport = (line) => report(`phone: ${line}`);
  try {
    const page = await openEngine(engine, true, kPhone);
    pages.push(page);
    const seed = await checkRunning(page, address, true, phoneReport);
    await checkPhoneLayout(page, phoneReport);
    if (shots)
      writeFileSync(join(shots, `${engine}-phone.png`), await page.pagePng());
    await checkPauseTap(page, seed, shots && (async () =>
      writeFileSync(join(shots, `${engine}-phone-paused.png`), await page.pagePng())), phoneReport);
    await page.close();
    pages.pop();

    const blind = await openEngine(engine, false, kPhone);
    pages.push(blind);
    await checkWithoutWebGL(blind, address, phoneReport);
    await checkPhoneLayout(blind, phoneReport);
    if (shots)
      writeFileSync(join(shots, `${engine}-phone-no-webgl.png`), await blind.pagePng());
    await blind.close();
    pages.pop();
  } catch (error) {
    if (error instanceof Failure)
      fail(`on the phone: ${error.message}`);
    throw error;
  }
}

async function runEngine(engine) {
  const report = (line) => console.log(`browser_test: ${engine}: ${line}`);
  const shots = process.env.GLOWPOND_PAGE_SCREENSHOTS;
  if (shots) (await import("node:fs")).mkdirSync(shots, { recursive: true }); // DIR may not exist yet
  const servers = [];
  const pages = [];
  try {
    servers.push(await serve(false), await serve(true));
    const [isolated, plain] = servers;
    const page = await openEngine(engine, true);
    pages.push(page);
    report(page.name);
    const seed = await checkRunning(page, isolated.address, true, report);
    const seconds = Number(process.env.GLOWPOND_WEB_SECONDS ?? 0);
    if (seconds > 0)
      await measure(page, seconds, report);
    if (shots)
      writeFileSync(join(shots, `${engine}.png`), await page.pagePng());
    await checkPauseButton(page, seed, "the pause button", report);
    await checkRunning(page, plain.address, false, report);
    await page.close();
    pages.pop();

    const blind = await openEngine(engine, false);
    pages.push(blind);
    await checkWithoutWebGL(blind, isolated.address, report);
    if (shots)
      writeFileSync(join(shots, `${engine}-no-webgl.png`), await blind.pagePng());
    await blind.close();
    pages.pop();

    if (kReducedMotionEngines.includes(engine)) {
      const still = await openEngine(engine, true, kViewport, true);
      pages.push(still);
      await checkReducedMotion(still, isolated.address, report, shots &&
        (async () => writeFileSync(join(shots, `${engine}-reduced-motion.png`), await still.pagePng())));
      await still.close();
      pages.pop();
    }

    if (engine === "chromium")
      await runPhone(engine, isolated.address, shots, pages, report);
    return true;
  } catch (error) {
    console.error(`browser_test: ${engine}: FAILED: ${error instanceof Failure ? error.message : error.stack ?? error}`);
    return false;
  } finally {
    for (const page of pages)
      await page.close().catch(() => {});
    for (const server of servers)
      server.stop();
  }
}

const failed = [];
for (const engine of engines)
  if (!(await runEngine(engine)))
    failed.push(engine);
rmSync(scratch, { recursive: true, force: true });
if (failed.length > 0) {
  console.error(`browser_test: FAILED in ${failed.join(", ")}`);
  process.exit(1);
}
console.log(`browser_test: the page passed in ${engines.join(", ")}`);
process.exit(0);

// node web/lighthouse.mjs PAGE_DIR [REPORT_DIR]: Lighthouse's audit of the
// page in PAGE_DIR (the page's folder that scripts/web.sh makes), served by
// serve.mjs as web.sh serves it, in Debian's Chromium, as on a phone
// (Lighthouse's mobile settings: a Moto G-class screen, a slow CPU and network
// simulated) and on a desktop. Accessibility, best practices and SEO must
// score 100 in both; otherwise it names the audits that failed, and exits 1.
// Performance is printed with its measures and not judged: on a machine
// without a GPU, as CI's are, the page's WebGL runs in software (SwiftShader)
// on the main thread, and a scaled-up slow phone makes that the most of it,
// which no change to the page can help. The page must also have drawn frames
// in each run, so that the audit is of the running page. An audit whose trace
// Chromium recorded incompletely, as Lighthouse reports it, runs again. With REPORT_DIR,
// Lighthouse's whole reports go there as lighthouse-mobile.json and
// lighthouse-desktop.json.
// Lighthouse and puppeteer-core come from web/package-lock.json
// (scripts/web-deps.sh installs them; NODE_PATH names their folder).

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
// Lighthouse is an ES module, which `import` finds only beside this file:
// its path from NODE_PATH, as for the others.
const { default: lighthouse, desktopConfig } = await import(pathToFileURL(require.resolve("lighthouse")));

const [pageDir, reportDir] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node web/lighthouse.mjs PAGE_DIR [REPORT_DIR]");
  process.exit(2);
}
const kJudged = ["accessibility", "best-practices", "seo"];
const kMeasures = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
                   "cumulative-layout-shift", "speed-index"];
const kSecondsToStart = 60;
// Lighthouse's errors for a trace of the load that Chromium recorded
// incompletely ("Something went wrong with recording the trace over your page
// load. Please run Lighthouse again."), which a loaded machine now and then
// gives, whatever the page: an audit that ends with one of them runs again,
// up to twice more. A page that paints nothing ends with NO_FCP or NO_LCP
// instead.
const kBadTraceRecording = ["NO_TRACING_STARTED", "NO_RESOURCE_REQUEST", "NO_NAVSTART", "NO_DCL", "NO_FMP"];
// Debian's Chromium with nothing that reaches out of this machine, in a
// profile of its own. SwiftShader gives the page its WebGL where there is no
// GPU, as in the browser test.
const kChromiumArgs = [
  "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
  "--no-default-browser-check", "--disable-extensions", "--disable-quic",
];

// Starts serve.mjs on a free port; resolves to { address, stop }.
function serve() {
  const server = spawn(process.execPath, [new URL("serve.mjs", import.meta.url).pathname, pageDir, "0"],
                       { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server printed no address in ${kSecondsToStart} s: ${output}`)),
                             kSecondsToStart * 1000);
    const read = (data) => {
      output += data;
      const address = output.match(/^http:\S+/m)?.[0];
      if (address) {
        clearTimeout(timer);
        resolve({ address, stop: () => server.kill("SIGKILL") });
      }
    };
    server.stdout.on("data", read);
    server.stderr.on("data", read);
    server.on("exit", (code, signal) => reject(new Error(`the server ended (status ${code}, signal ${signal}): ${output}`)));
  });
}

// One audit of the page at `address`, as `formFactor` ("mobile", "desktop"):
// the problems found, a line of the figures, and Lighthouse's runtime error's
// code, if it had one.
async function audit(address, formFactor) {
  const profile = mkdtempSync(join(tmpdir(), "glowpond-lighthouse-"));
  const browser = await puppeteer.launch({
    browser: "chrome",
    executablePath: "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: kChromiumArgs,
    defaultViewport: null,
  });
  try {
    const page = await browser.newPage();
    const result = await lighthouse(address, { logLevel: "error", output: "json", onlyCategories: [...kJudged, "performance"] },
                                    formFactor === "desktop" ? desktopConfig : undefined, page);
    if (reportDir)
      writeFileSync(join(reportDir, `lighthouse-${formFactor}.json`), result.report);
    const { lhr } = result;
    const problems = [];
    if (lhr.runtimeError)
      problems.push(`Lighthouse could not audit the page: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    // The audit is of the page as it runs: frames drawn, no error line.
    const shown = await page.evaluate(`({ frames: Number(document.getElementById("frames").textContent),
      problem: document.getElementById("problem").hidden ? null : document.getElementById("problem-line").textContent })`)
      .catch((error) => ({ frames: 0, problem: `the page could not be read after the audit: ${error.message}` }));
    if (shown.frames === 0 || shown.problem !== null)
      problems.push(`the audited page drew ${shown.frames} frames${shown.problem ? ` and shows "${shown.problem}"` : ""}`);
    const scores = [];
    for (const id of [...kJudged, "performance"]) {
      const category = lhr.categories[id];
      const score = category.score === null ? "none" : Math.round(category.score * 100);
      scores.push(`${category.title} ${score}`);
      if (!kJudged.includes(id) || category.score === 1)
        continue;
      const failed = category.auditRefs.map((ref) => lhr.audits[ref.id])
        .filter((result) => result.score !== null && result.score < 1 && result.scoreDisplayMode !== "informative" &&
                            result.scoreDisplayMode !== "notApplicable" && result.scoreDisplayMode !== "manual")
        .map((result) => `"${result.title}" (${result.id}${result.displayValue ? `: ${result.displayValue}` : ""})`);
      problems.push(`${category.title} ${score}, not 100: ${failed.join("; ") || "no failing audit named"}`);
    }
    const measures = kMeasures.map((id) => `${lhr.audits[id].title.toLowerCase()} ${lhr.audits[id].displayValue}`);
    return { problems, runtimeError: lhr.runtimeError?.code,
             line: `${scores.join(", ")} (${measures.join(", ")}; Lighthouse ${lhr.lighthouseVersion}, ` +
                    `${await browser.version()}, ${shown.frames} frames drawn)` };
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const server = await serve();
const failed = [];
try {
  for (const formFactor of ["mobile", "desktop"]) {
    let started = Date.now();
    let { problems, runtimeError, line } = await audit(server.address, formFactor);
    for (let again = 1; again <= 2 && kBadTraceRecording.includes(runtimeError); ++again) {
      console.log(`lighthouse: ${formFactor}: Lighthouse recorded the load's trace incompletely (${runtimeError}), ` +
                  `as it does now and then on a loaded machine: again (${again} of 2)`);
      started = Date.now();
      ({ problems, runtimeError, line } = await audit(server.address, formFactor));
    }
    console.log(`lighthouse: ${formFactor}: ${line}, ${((Date.now() - started) / 1000).toFixed(0)} s`);
    for (const problem of problems) {
      console.error(`lighthouse: ${formFactor}: FAILED: ${problem}`);
      failed.push(formFactor);
    }
  }
} finally {
  server.stop();
}
console.log("lighthouse: performance is reported, not judged: without a GPU the page's WebGL runs in " +
            "software on the main thread, which Lighthouse's slowed-down phone magnifies");
if (failed.length > 0) {
  console.error(`lighthouse: FAILED on ${[...new Set(failed)].join(" and ")}`);
  process.exit(1);
}
console.log(`lighthouse: accessibility, best practices and SEO at 100 on mobile and desktop`);
process.exit(0);

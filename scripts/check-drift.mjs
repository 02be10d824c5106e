// node scripts/check-drift.mjs: the checks for what has drifted before, where
// the same fact is written by hand in two places. Each failure names the file
// and line and says what to change; exits 1 if there is any. Reads the files
// git tracks or would add; needs nothing but Node.js. scripts/lint.sh runs it.
//   environment  every environment variable that a script (scripts/**/*.sh,
//                .ci/run) reads is named in its header, the comment under its
//                #! line that --help prints; in a file that is sourced (no
//                #!), in its header or in the comment above the function that
//                reads it. "Reads" is ${NAME:-...} (and the other forms that
//                allow it unset) for any NAME in capitals, and any $GLOWPOND_*.
//   scripts      docs/development.md's scripts table (the table whose first
//                column is headed "Script") has one row for each scripts/**/*.sh
//                that git tracks or would add, and no other, and each row's first cell is
//                the script's usage as its header's first line gives it
//                ("# scripts/NAME.sh ARGS: ..." makes the cell `NAME.sh ARGS`);
//                its checks table (first column "Check", a column "Alone")
//                names every script that .ci/run runs, in the order .ci/run
//                first runs them, and only scripts that exist.
//   figures      the measured figures live in one generated report,
//                docs/performance.md, which scripts/bench.sh --report writes
//                and which says so first; and in the history, CHANGELOG.md and
//                any section headed "What was tried", where each names the CPU
//                and the date it was measured on (a paragraph or list item in
//                its own text or in the paragraph that introduces its list; a
//                table in a row or in its caption, the paragraph right above
//                it). Anywhere else a figure (a number with s, ms, µs, ns, min,
//                seconds, minutes, hours, %, ×, fps, kB, KB, KiB, MB, MiB, GB
//                or GiB, in prose, or a time in ms or µs in a code block) fails:
//                link to the report instead. A size such as 1280 × 1024 is no
//                figure. A block whose numbers are no measurements (computed
//                sizes, bounds, settings such as a timeout) says so with
//                <!-- not measured: WHY --> in it.

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";

const root = execFileSync("git", ["rev-parse", "--show-toplevel"], { encoding: "utf8" }).trim();
process.chdir(root);
// The files git tracks or would add, as scripts/lint.sh's other checks read them.
const tracked = (...patterns) =>
  execFileSync("git", ["ls-files", "--cached", "--others", "--exclude-standard", "--", ...patterns],
               { encoding: "utf8" }).split("\n").filter((file) => file && existsSync(file));
const lines = (file) => readFileSync(file, "utf8").split("\n");
const failures = [];
const fail = (file, line, message) => failures.push(`${file}:${line}: ${message}`);

// --- environment -----------------------------------------------------------------

// The comment block that starts at index `start` going up from `end` (exclusive):
// the run of lines beginning with # right above it.
function commentAbove(text, end) {
  let start = end;
  while (start > 0 && /^\s*#/.test(text[start - 1])) start -= 1;
  return text.slice(start, end).join("\n");
}

// A script's header: the comment lines under its first line (what --help prints).
function header(text) {
  let end = 1;
  while (end < text.length && text[end].startsWith("#")) end += 1;
  return text.slice(0, end).join("\n");
}

const readPattern = /\$\{([A-Z][A-Z0-9_]*)(?::?[-+=?])|\$\{?(GLOWPOND_[A-Z0-9_]+)/g;
const scripts = tracked("scripts/*.sh", ".ci/run");
for (const file of scripts) {
  const text = lines(file);
  const sourced = !text[0].startsWith("#!");
  const head = header(text);
  const reported = new Set();
  text.forEach((line, index) => {
    if (/^\s*#/.test(line)) return;
    for (const match of line.matchAll(readPattern)) {
      const name = match[1] ?? match[2];
      if (reported.has(name) || new RegExp(`\\b${name}\\b`).test(head)) continue;
      if (sourced) {
        // The function the line is in, and the comment above its definition.
        let definition = index;
        while (definition >= 0 && !/^[A-Za-z_][A-Za-z0-9_]*\(\)\s*\{/.test(text[definition])) definition -= 1;
        if (definition >= 0 && new RegExp(`\\b${name}\\b`).test(commentAbove(text, definition))) continue;
      }
      reported.add(name);
      fail(file, index + 1, `reads ${name} from the environment, and ` +
        (sourced ? "neither its header nor the comment above this function names it"
                 : "its header (the comment under #!, which --help prints) does not name it") +
        `: add to that comment what ${name} does and its default`);
    }
  });
}

// --- scripts ---------------------------------------------------------------------

// The Markdown tables of a file: each with the line number of its header row,
// its header cells, its rows (cells and line number) and the paragraph above it.
function tables(text) {
  const found = [];
  const cells = (line) => line.trim().replace(/^\||\|$/g, "").split(/(?<!\\)\|/).map((cell) => cell.trim());
  for (let index = 0; index < text.length; index += 1) {
    if (!text[index].trim().startsWith("|") || !/^\s*\|?\s*:?-{3,}/.test(text[index + 1] ?? "")) continue;
    const table = { line: index + 1, header: cells(text[index]), rows: [], caption: "" };
    let captionEnd = index;
    while (captionEnd > 0 && text[captionEnd - 1].trim() === "") captionEnd -= 1;
    let captionStart = captionEnd;
    while (captionStart > 0 && text[captionStart - 1].trim() !== "" && !text[captionStart - 1].startsWith("#")) {
      captionStart -= 1;
    }
    table.caption = text.slice(captionStart, captionEnd).join("\n");
    let row = index + 2;
    while (row < text.length && text[row].trim().startsWith("|")) {
      table.rows.push({ line: row + 1, cells: cells(text[row]), text: text[row] });
      row += 1;
    }
    found.push(table);
    index = row;
  }
  return found;
}

const development = "docs/development.md";
const developmentTables = tables(lines(development));
const scriptsTable = developmentTables.find((table) => table.header[0] === "Script");
const shellScripts = tracked("scripts/*.sh");
if (!scriptsTable) {
  fail(development, 1, 'has no scripts table: the check reads it as the table whose first column is headed "Script", ' +
    "a row per script whose first cell is its usage, `NAME.sh ARGS`");
} else {
  const usage = new Map();
  for (const file of shellScripts) {
    const name = file.replace(/^scripts\//, "");
    const first = lines(file).find((line, index) => index > 0 && line.startsWith("# scripts/"));
    const match = first?.match(/^# scripts\/(\S+\.sh)((?: [^:]+)?):/);
    usage.set(name, match && match[1] === name ? `${name}${match[2]}` : name);
  }
  const listed = new Map();
  for (const row of scriptsTable.rows) {
    const cell = row.cells[0].replace(/^`|`$/g, "").replace(/^scripts\//, "");
    const name = cell.split(" ")[0];
    listed.set(name, row.line);
    if (!usage.has(name)) {
      fail(development, row.line, `the scripts table lists ${name}, which git does not track under scripts/: ` +
        "remove the row, or name the script as it is now");
    } else if (cell !== usage.get(name)) {
      fail(development, row.line, `the scripts table gives \`${cell}\`, where the header of scripts/${name} ` +
        `gives its usage as \`${usage.get(name)}\`: make the row's first cell the header's usage ` +
        "(or mend the header, if that is what is wrong)");
    }
  }
  for (const [name, text] of usage) {
    if (!listed.has(name)) {
      fail(development, scriptsTable.line, `the scripts table has no row for scripts/${name}: add one whose ` +
        `first cell is \`${text}\`, its usage, and say what it does`);
    }
  }
}

const checksTable = developmentTables.find((table) => table.header[0] === "Check");
const aloneColumn = checksTable?.header.indexOf("Alone") ?? -1;
if (!checksTable || aloneColumn < 0) {
  fail(development, 1, 'has no checks table: the check reads it as the table whose first column is headed "Check", ' +
    'with a column "Alone" that gives the command of each check that .ci/run runs');
} else {
  const named = new Map();
  for (const row of checksTable.rows) {
    for (const match of (row.cells[aloneColumn] ?? "").matchAll(/scripts\/[\w./-]+\.sh/g)) {
      if (!named.has(match[0])) named.set(match[0], row.line);
    }
  }
  for (const [script, line] of named) {
    if (!shellScripts.includes(script)) {
      fail(development, line, `the checks table runs ${script}, which git does not track: name the script as it is now`);
    }
  }
  const ci = lines(".ci/run");
  const ciOrder = []; // each script as .ci/run first runs it: [script, line]
  ci.forEach((line, index) => {
    if (/^\s*#/.test(line)) return;
    for (const match of line.matchAll(/scripts\/[\w./-]+\.sh/g)) {
      if (match[0] === "scripts/lib.sh" || ciOrder.some(([script]) => script === match[0])) continue;
      ciOrder.push([match[0], index + 1]);
      if (named.has(match[0])) continue;
      fail(".ci/run", index + 1, `runs ${match[0]}, which docs/development.md's checks table does not name: ` +
        'add a row that says what it checks, with the command in its "Alone" column');
    }
  });
  // The table gives the checks in .ci/run's order: each script's row comes
  // no earlier than the row of the script that .ci/run runs before it.
  for (let index = 1; index < ciOrder.length; index += 1) {
    const [script, line] = ciOrder[index];
    const [before, beforeLine] = ciOrder[index - 1];
    if (named.has(script) && named.has(before) && named.get(script) < named.get(before)) {
      fail(development, named.get(script), `the checks table gives ${script} before ${before}, where .ci/run ` +
        `runs ${before} first (line ${beforeLine}, then line ${line}): put the rows in .ci/run's order`);
    }
  }
}

// --- figures ---------------------------------------------------------------------

const report = "docs/performance.md";
const reportStamp = "Written by `scripts/bench.sh --report";
const history = (file, headings) => file === "CHANGELOG.md" || headings.some((heading) => /^What was tried\b/.test(heading));
const unit = String.raw`(?:ms|µs|us|ns|s|min|seconds?|minutes?|hours?|fps|[kK]B|KiB|MB|MiB|GB|GiB)\b|%|×(?!\s*\d)|x\b(?!\s*\d)`;
const number = String.raw`\d(?:[\d,.]*\d)?`;
const figurePattern = new RegExp(String.raw`(?<![\w.,])${number}(?:[–-]${number})?\s?(?:${unit})`, "g");
const codeTimePattern = new RegExp(String.raw`(?<![\w.,])${number}\s?(?:ms|µs)\b`, "g");
const cpuPattern = /\b(?:Zen ?\d|EPYC|Ryzen|Threadripper|Xeon|Core i\d|Core Ultra|Apple M\d|Cortex-[AX]\d+|Neoverse|Graviton|Snapdragon)\b/;
const month = "(?:January|February|March|April|May|June|July|August|September|October|November|December)";
const datePattern = new RegExp(String.raw`\b(?:\d{1,2} ${month}(?: \d{4})?|${month} \d{4}|\d{4}-\d{2}-\d{2})\b`);
const exempt = /<!--\s*not measured:[^>]*-->/;

// The blocks of a Markdown file: paragraphs, list items (with the paragraph
// that introduces their list; an indented paragraph under an item belongs to
// it), tables (with the paragraph or item right above them, their caption) and
// fenced code; each with the headings it stands under. Code spans are blanked,
// as their numbers are code.
function blocks(text) {
  const found = [];
  const headings = []; // [level, text] of the headings above, outermost first
  let fence = null;
  let current = null;
  let previous = null; // the block closed last, unless a heading came since
  let intro = "";
  const under = () => headings.map(([, heading]) => heading);
  const close = () => {
    if (current) {
      current.headings = under();
      found.push(current);
      previous = current;
    }
    current = null;
  };
  text.forEach((raw, index) => {
    const line = raw.replace(/`[^`]*`/g, (span) => " ".repeat(span.length));
    const opening = raw.match(/^\s*(`{3,}|~{3,})/);
    if (fence) {
      if (opening && raw.trim().startsWith(fence)) {
        fence = null;
        close();
        previous = null;
      } else {
        current.text += raw + "\n";
      }
      return;
    }
    if (opening) {
      close();
      fence = opening[1];
      current = { kind: "code", line: index + 2, text: "", context: "" };
      return;
    }
    if (line.trim() === "") {
      close();
      return;
    }
    const heading = line.match(/^(#{1,6})\s+(.*)$/);
    if (heading) {
      close();
      previous = null;
      while (headings.length > 0 && headings[headings.length - 1][0] >= heading[1].length) headings.pop();
      headings.push([heading[1].length, heading[2].trim()]);
      return;
    }
    if (line.trim().startsWith("|")) {
      if (!current || current.kind !== "table") {
        close();
        const caption = previous && previous.kind !== "table" && previous.kind !== "code" ?
          previous.context + "\n" + previous.text : "";
        current = { kind: "table", line: index + 1, text: "", context: caption, rows: [], item: previous?.item };
      }
      current.text += line + "\n";
      current.rows.push({ line: index + 1, text: line });
      return;
    }
    const item = line.match(/^\s*(?:[-*+]|\d+\.)\s/);
    if (item) {
      if (!current || current.kind !== "item") {
        intro = previous && previous.kind === "paragraph" && current?.kind !== "item" ? previous.text : intro;
      }
      close();
      current = { kind: "item", line: index + 1, text: line + "\n", context: intro, item: true };
      return;
    }
    if (current && current.kind === "item" && /^\s+\S/.test(line)) {
      current.text += line + "\n";
      return;
    }
    if (!current && previous?.item && /^\s+\S/.test(line)) {
      // A paragraph of the item above: the item is its context.
      current = { kind: "item", line: index + 1, text: line + "\n", context: previous.context + "\n" + previous.text,
                  item: true };
      return;
    }
    if (!current || current.kind !== "paragraph") {
      close();
      intro = "";
      current = { kind: "paragraph", line: index + 1, text: "", context: "" };
    }
    current.text += line + "\n";
  });
  close();
  return found;
}

// The figures of a text, as written, and the line (within it) of the first.
function figures(text, pattern = figurePattern) {
  return [...text.matchAll(pattern)].map((match) => ({
    figure: match[0],
    offset: text.slice(0, match.index).split("\n").length - 1,
  }));
}

const elsewhere = "link to its place in docs/performance.md (which scripts/bench.sh --report writes) instead of " +
  "typing it; a figure of the past goes to CHANGELOG.md or a \"What was tried\" section, with its CPU, date and " +
  "build; a number that is not a measurement takes <!-- not measured: WHY --> in its block";
const documents = tracked("*.md");
for (const file of documents) {
  const text = lines(file);
  if (file === report) {
    if (!text.slice(0, 5).some((line) => line.startsWith(reportStamp))) {
      fail(file, 1, `does not open with "${reportStamp} ...": it is written by that command alone, so run it ` +
        "instead of editing the file");
    }
    continue;
  }
  for (const block of blocks(text)) {
    if (exempt.test(block.text) || exempt.test(block.context)) continue;
    const past = history(file, block.headings);
    const found = figures(block.text, block.kind === "code" ? codeTimePattern : figurePattern);
    if (found.length === 0 || (block.kind === "code" && past)) continue;
    const first = block.kind === "table" ? block.rows.find((row) => figures(row.text).length > 0) : null;
    const line = first ? first.line : block.line + found[0].offset;
    const figure = first ? figures(first.text)[0].figure : found[0].figure;
    if (!past) {
      fail(file, line, `${figure}, a measured figure outside the report and the history: ${elsewhere}`);
      continue;
    }
    const whole = block.context + "\n" + block.text;
    // A table that names several CPUs or dates names them row by row.
    if (cpuPattern.test(whole) && datePattern.test(whole)) continue;
    const missing = [cpuPattern.test(whole) ? null : "CPU", datePattern.test(whole) ? null : "date"]
      .filter(Boolean).join(" and ");
    const where = block.kind === "table" ? "table (in a row, or in the paragraph right above it)" :
      block.kind === "item" ? "list item (or the paragraph that introduces its list)" : "paragraph";
    fail(file, line, `${figure}, a figure of the past whose ${where} names no ${missing}: name the CPU and the ` +
      "date it was measured on, and its build, there");
  }
}

if (failures.length > 0) {
  for (const failure of failures) console.error(failure);
  console.error(`check-drift: ${failures.length} found (what each check holds: node scripts/check-drift.mjs's header)`);
  process.exit(1);
}
console.log(`check-drift: the ${scripts.length} scripts' headers name what they read, ${development}'s tables ` +
  `match the scripts, and of the ${documents.length} documents only the report and the history hold figures`);

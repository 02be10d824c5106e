// node scripts/check-links.mjs FILE.md...: checks that every relative link
// and image in the Markdown FILEs leads somewhere in this repository: to a
// file or folder that exists and that git does not ignore (so a fresh clone
// has it too), inside the repository, and for a link with #anchor into a
// Markdown file, to a heading of that file with that anchor as GitHub makes
// it. Links with a scheme (https:, mailto:) are left alone: nothing here goes
// to the network. Reads inline links and images, reference definitions and
// the src and href of HTML tags; skips fenced code blocks and code spans.
// Prints one line per broken link, FILE:LINE: what is wrong, and exits 1 if
// there is any; otherwise prints how many links it checked.
// scripts/lint.sh runs it over every Markdown file of the tree.

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, extname, join, relative, resolve, sep } from "node:path";

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error("usage: node scripts/check-links.mjs FILE.md...");
  process.exit(2);
}

const root = execFileSync("git", ["rev-parse", "--show-toplevel"], { encoding: "utf8" }).trim();

// The lines of a Markdown file outside fenced code blocks: each one's number,
// its text, and its text with code spans blanked out (same length), where
// nothing inside a code span reads as a link.
function proseLines(text) {
  const lines = [];
  let fence = null;
  text.split("\n").forEach((line, index) => {
    const opening = line.match(/^ {0,3}(`{3,}|~{3,})/);
    if (fence) {
      if (opening && opening[1][0] === fence[0] && opening[1].length >= fence.length &&
          line.trim() === opening[1]) {
        fence = null;
      }
      return;
    }
    if (opening) {
      fence = opening[1];
      return;
    }
    const prose = line.replace(/(`+)(.+?)\1/g, (span) => "x".repeat(span.length));
    lines.push({ number: index + 1, text: line, prose });
  });
  return lines;
}

// GitHub's anchor for a heading: its text as shown (no markup), lower case,
// every character but letters, marks, digits, underscores, hyphens and
// spaces left out, each space a hyphen; a repeated anchor gets -1, -2, ...
function headingAnchors(text) {
  const anchors = new Set();
  const seen = new Map();
  for (const { text: line } of proseLines(text)) {
    const heading = line.match(/^ {0,3}#{1,6}[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/);
    if (!heading) continue;
    const shown = heading[1]
      .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
      .replace(/<[^>]+>/g, "")
      .replace(/[`*]/g, "");
    const base = shown.toLowerCase().replace(/[^\p{L}\p{M}\p{N}\p{Pc} -]/gu, "").replace(/ /g, "-");
    const count = seen.get(base) ?? 0;
    seen.set(base, count + 1);
    anchors.add(count === 0 ? base : `${base}-${count}`);
  }
  return anchors;
}

const anchorsOf = new Map();
function anchorsIn(path) {
  if (!anchorsOf.has(path)) anchorsOf.set(path, headingAnchors(readFileSync(path, "utf8")));
  return anchorsOf.get(path);
}

function ignoredByGit(path) {
  try {
    execFileSync("git", ["check-ignore", "-q", path], { cwd: root });
    return true;
  } catch {
    return false;
  }
}

// What is wrong with TARGET, linked from FILE, or null when nothing is.
function problem(file, target) {
  const hash = target.indexOf("#");
  const pathPart = hash < 0 ? target : target.slice(0, hash);
  const anchor = hash < 0 ? null : target.slice(hash + 1);
  let decoded;
  try {
    decoded = decodeURIComponent(pathPart);
  } catch {
    return "not a well-formed address";
  }
  // As on GitHub: a leading / is the repository's root.
  const path = decoded === "" ? resolve(file)
    : decoded.startsWith("/") ? join(root, decoded) : resolve(dirname(file), decoded);
  const inTree = relative(root, path);
  if (inTree.startsWith("..") || inTree.startsWith(sep)) return "leads out of the repository";
  if (!existsSync(path)) return `${inTree || "."} does not exist`;
  if (inTree !== "" && ignoredByGit(path)) return `${inTree} is ignored by git: a clone does not have it`;
  if (anchor === null) return null;
  if (anchor === "") return "ends in an empty #";
  if (extname(path).toLowerCase() !== ".md") {
    return `has an anchor into ${inTree}, which is not Markdown (line anchors go stale as the file changes)`;
  }
  if (!anchorsIn(path).has(anchor)) return `${inTree} has no heading with the anchor #${anchor}`;
  return null;
}

// The link targets on one prose line.
function targetsOn(text) {
  const targets = [];
  // Inline links and images: [text](target "title") and ![alt](target).
  for (const match of text.matchAll(/\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+("[^"]*"|'[^']*'))?\s*\)/g)) {
    targets.push(match[1].replace(/^<(.*)>$/, "$1"));
  }
  // Reference definitions: [name]: target.
  const definition = text.match(/^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)/);
  if (definition) targets.push(definition[1].replace(/^<(.*)>$/, "$1"));
  // HTML: <img src="..."> and <a href="...">.
  for (const match of text.matchAll(/<[a-zA-Z][^>]*?\s(?:src|href)\s*=\s*("([^"]*)"|'([^']*)')/g)) {
    targets.push(match[2] ?? match[3]);
  }
  return targets;
}

let checked = 0;
let broken = 0;
for (const file of files) {
  const shown = relative(process.cwd(), resolve(file)) || file;
  for (const line of proseLines(readFileSync(file, "utf8"))) {
    for (const target of targetsOn(line.prose)) {
      if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(target) || target.startsWith("//")) continue;
      checked += 1;
      const wrong = problem(resolve(file), target);
      if (wrong) {
        broken += 1;
        console.error(`${shown}:${line.number}: broken link ${target}: ${wrong}`);
      }
    }
  }
}
if (broken > 0) {
  console.error(`check-links: ${broken} of ${checked} relative links in ${files.length} Markdown files are broken`);
  process.exit(1);
}
console.log(`check-links: all ${checked} relative links in ${files.length} Markdown files lead to what they name`);

// node scripts/check-links.mjs MODULES FILE.md...: checks that every relative
// link and image in the Markdown FILEs leads somewhere in this repository.
// remark parses the Markdown and remark-validate-links checks that each
// target exists, and a #anchor a heading of its file as GitHub makes the
// anchor, in the versions that scripts/links/package-lock.json pins, installed
// in MODULES (lib/deps.sh's npm_modules; scripts/lint.sh installs and runs it).
// What those leave to us is below, in localTargets: that a target is a file git
// does not ignore (so a fresh clone has it too), inside the repository, and
// that a link from the root (/docs/...) leads to something. An anchor into a
// file that is not Markdown (a line, which goes stale as the file changes)
// finds no heading there. Links with a scheme (https:, mailto:) are left
// alone: nothing here goes to the network. Prints one line per broken link,
// FILE:LINE:COLUMN: what is wrong, and exits 1 if there is any.

import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, relative, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const [modules, ...files] = process.argv.slice(2);
if (!modules || files.length === 0) {
  console.error("usage: node scripts/check-links.mjs MODULES FILE.md...");
  process.exit(2);
}
const fromModules = createRequire(join(resolve(modules), "package.json"));
const load = async (name) => (await import(pathToFileURL(fromModules.resolve(name)).href)).default;
const { engine } = await import(pathToFileURL(fromModules.resolve("unified-engine")).href);
const { remark } = await import(pathToFileURL(fromModules.resolve("remark")).href);
const validateLinks = await load("remark-validate-links");

const root = execFileSync("git", ["rev-parse", "--show-toplevel"], { encoding: "utf8" }).trim();

// The nodes of a Markdown tree that lead somewhere: links, images and
// reference definitions.
function* targets(node) {
  if (["link", "image", "definition"].includes(node.type)) yield node;
  for (const child of node.children ?? []) yield* targets(child);
}

// The part of the check that the library leaves to us.
function localTargets() {
  return (tree, file) => {
    const checked = [];
    for (const node of targets(tree)) {
      const url = node.url;
      if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(url) || url.startsWith("//") || url.startsWith("#")) continue;
      const hash = url.indexOf("#");
      let decoded;
      try {
        decoded = decodeURIComponent(hash < 0 ? url : url.slice(0, hash));
      } catch {
        file.message(`\`${url}\` is not a well-formed address`, node);
        continue;
      }
      if (decoded === "") continue;
      const path = decoded.startsWith("/") ? join(root, decoded) : resolve(dirname(file.path), decoded);
      const inTree = relative(root, path);
      if (inTree.startsWith("..") || inTree.startsWith(sep)) {
        file.message(`\`${url}\` leads out of the repository`, node);
      } else if (decoded.startsWith("/") && !existsSync(path)) {
        file.message(`Cannot find file \`${inTree}\` (\`${url}\`)`, node);
      } else if (existsSync(path) && inTree !== "") {
        checked.push({ node, url, inTree });
      }
    }
    if (checked.length === 0) return;
    // git check-ignore prints those of its paths that git ignores.
    let ignored = "";
    try {
      ignored = execFileSync("git", ["check-ignore", "--stdin"], {
        cwd: root, encoding: "utf8", input: checked.map((target) => target.inTree).join("\n"),
      });
    } catch (error) {
      if (error.status !== 1) throw error;
    }
    const ignoredPaths = new Set(ignored.split("\n"));
    for (const { node, url, inTree } of checked) {
      if (ignoredPaths.has(inTree)) {
        file.message(`\`${url}\` is ignored by git: a clone does not have it`, node);
      }
    }
  };
}

// FILE:LINE:COLUMN: message, one line each.
function report(vfiles) {
  return vfiles
    .flatMap((vfile) => [...vfile.messages].sort((a, b) => a.line - b.line || a.column - b.column).map((message) =>
      `${relative(process.cwd(), vfile.path)}:${message.line ?? 1}:${message.column ?? 1}: ${message.reason}`))
    .join("\n");
}

engine(
  {
    processor: remark,
    files,
    cwd: process.cwd(),
    plugins: [[validateLinks, { repository: false, root }], localTargets],
    // Only the files named; no configuration or ignore file of the tree.
    detectConfig: false,
    detectIgnore: false,
    out: false,
    output: false,
    frail: true,
    reporter: report,
  },
  (error, status, context) => {
    if (error) {
      console.error(`check-links: ${error.message}`);
      process.exit(2);
    }
    const broken = context.files.reduce((sum, vfile) => sum + vfile.messages.length, 0);
    if (status !== 0) {
      console.error(`check-links: ${broken} broken links in ${files.length} Markdown files`);
      process.exit(1);
    }
    console.log(`check-links: every relative link in the ${files.length} Markdown files leads to what it names`);
  },
);

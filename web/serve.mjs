// node web/serve.mjs DIR [PORT] [--plain]: serves the page in DIR (index.html,
// glowpond.js, glowpond.wasm, its icon and the licence) on 127.0.0.1 only, and
// nothing else. Prints the page's address once it listens; PORT 0, the
// default, takes a free one.
//
// The page is cross-origin isolated (the COOP and COEP headers), which gives
// it the browser's fine timer: Chromium's performance.now() steps by 100 µs
// in a page that is not, and by 5 µs in one that is; Firefox's by 1 ms and
// 20 µs. The printed frame times need the fine steps. With --plain it sends
// neither header, as a static host that knows nothing of them does.

import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { join } from "node:path";

const args = process.argv.slice(2);
const plain = args.includes("--plain");
const [dir, port = "0"] = args.filter((arg) => arg !== "--plain");
if (!dir) {
  console.error("usage: node web/serve.mjs DIR [PORT] [--plain]");
  process.exit(2);
}

const kFiles = {
  "/": ["index.html", "text/html; charset=utf-8"],
  "/index.html": ["index.html", "text/html; charset=utf-8"],
  "/glowpond.js": ["glowpond.js", "text/javascript"],
  "/glowpond.wasm": ["glowpond.wasm", "application/wasm"],
  "/glowpond.png": ["glowpond.png", "image/png"],
  "/LICENSE.txt": ["LICENSE.txt", "text/plain; charset=utf-8"],
};

const server = createServer(async (request, response) => {
  const file = kFiles[new URL(request.url, "http://127.0.0.1").pathname];
  const isolation = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
  };
  const headers = { ...(plain ? {} : isolation), "Cache-Control": "no-store" };
  if (!file || (request.method !== "GET" && request.method !== "HEAD")) {
    response.writeHead(404, headers).end();
    return;
  }
  try {
    const body = await readFile(join(dir, file[0]));
    response.writeHead(200, { ...headers, "Content-Type": file[1] });
    response.end(request.method === "HEAD" ? undefined : body);
  } catch (error) {
    response.writeHead(500, headers).end(String(error));
  }
});
server.listen(Number(port), "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

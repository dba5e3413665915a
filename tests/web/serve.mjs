// Serves a built page folder over HTTP, gzipped when the browser accepts it (as a real host
// would), and counts the bytes sent. Used by scripts/web (to play) and the browser test.
//
//   node tests/web/serve.mjs ROOT [--host 127.0.0.1] [--port 8080]
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

/// Starts serving `root`; resolves to { server, url, sent } once listening. `sent` holds the
/// bytes sent per path.
export function serve(root, host = "127.0.0.1", port = 0) {
  const base = resolve(root);
  const sent = new Map();
  const gzipped = new Map();
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      if (path === "/") path = "/orchard.html";
      const file = resolve(join(base, path));
      // Only files inside the served folder.
      if (file !== base && !file.startsWith(base + sep)) throw new Error("outside");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      let body = await readFile(file);
      const headers = { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        const key = file + ":" + body.length;
        if (!gzipped.has(key)) gzipped.set(key, gzipSync(body, { level: 9 }));
        body = gzipped.get(key);
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(body);
      sent.set(path, (sent.get(path) || 0) + body.length);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
    }
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => {
      const address = server.address();
      const shown = address.address.includes(":") ? `[${address.address}]` : address.address;
      done({ server, url: `http://${shown}:${address.port}/`, sent });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = args[0];
  if (!root) {
    console.error("usage: node tests/web/serve.mjs ROOT [--host ADDRESS] [--port PORT]");
    process.exit(2);
  }
  const { url } = await serve(root, option("--host", "127.0.0.1"), Number(option("--port", "8080")));
  console.log(`serving ${root} at ${url} (Ctrl-C stops)`);
}

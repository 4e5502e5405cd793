// A small static server for the page: the precompressed copies beside the files that compress
// (FILE.br, FILE.gz, made by web/package.mjs) sent as they are with their Content-Encoding, brotli
// first, gzip made here for a file without one; the right types for wasm and the manifest; no
// caching by the browser beyond revalidation (the service worker keeps the offline copy).
// Listens on 127.0.0.1 unless told otherwise.
//   node web/serve.mjs DIR [--port N] [--host ADDR]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png", ".webp": "image/webp",
  ".ogg": "audio/ogg", ".wav": "audio/wav",
};
const COMPRESS = new Set([".html", ".js", ".css", ".json", ".webmanifest", ".wasm", ".data"]);

export function serve(root, { port = 0, host = "127.0.0.1" } = {}) {
  root = path.resolve(root);
  const gzipped = new Map();  // path -> {mtime, body}
  const stats = { bytes: 0, files: [] };  // what was sent, for the benchmark
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, "http://x").pathname); } catch { res.writeHead(400).end(); return; }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, { "Content-Type": "text/plain" }).end("not found"); return; }
      const ext = path.extname(file);
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const headers = { "Content-Type": TYPES[ext] || "application/octet-stream", "Cache-Control": "no-cache", ETag: etag };
      if (req.headers["if-none-match"] === etag) { res.writeHead(304, headers).end(); return; }
      let body = fs.readFileSync(file);
      if (COMPRESS.has(ext)) {
        headers["Vary"] = "Accept-Encoding";
        const accepts = (name) => new RegExp(`(^|[,\\s])${name}(?!;q=0(\\.0*)?(,|$))`).test(req.headers["accept-encoding"] || "");
        const fresh = (f) => { try { return fs.statSync(f).mtimeMs >= st.mtimeMs; } catch { return false; } };
        if (accepts("br") && fresh(file + ".br")) {
          body = fs.readFileSync(file + ".br");
          headers["Content-Encoding"] = "br";
        } else if (accepts("gzip")) {
          if (fresh(file + ".gz")) {
            body = fs.readFileSync(file + ".gz");
          } else {
            let g = gzipped.get(file);
            if (!g || g.mtime !== st.mtimeMs) gzipped.set(file, (g = { mtime: st.mtimeMs, body: zlib.gzipSync(body, { level: 9 }) }));
            body = g.body;
          }
          headers["Content-Encoding"] = "gzip";
        }
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      if (req.method !== "HEAD") stats.bytes += body.length;
      stats.files.push({ path: rel, bytes: req.method === "HEAD" ? 0 : body.length, encoding: headers["Content-Encoding"] || "" });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve({ server, stats, url: `http://${host}:${server.address().port}/` }));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2];
  if (!dir) { console.error("usage: node web/serve.mjs DIR [--port N] [--host ADDR]"); process.exit(2); }
  const opt = { port: 8080, host: "127.0.0.1" };
  for (let i = 3; i + 1 < process.argv.length; i += 2) {
    if (process.argv[i] === "--port") opt.port = Number(process.argv[i + 1]);
    else if (process.argv[i] === "--host") opt.host = process.argv[i + 1];
  }
  const { url } = await serve(dir, opt);
  console.log(`cubefall: serving ${dir} at ${url}`);
  if (opt.host === "127.0.0.1") {
    console.log(`  On a phone on the same network: run ./play web --host 0.0.0.0 --port ${opt.port} and open ` +
      `http://<this computer's address>:${opt.port}/ (over plain http the phone plays online only; offline play needs https or localhost).`);
  }
}

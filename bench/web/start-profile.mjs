// Where the page's start goes, in Chromium (SwiftShader) on the benchmark's phone: the page's
// own marks, and timed wrappers (an init script) around what the browser does for it: the WebGL
// context, shader compiles, texture uploads, the first draw, and the game's main() itself.
//   node bench/web/start-profile.mjs     RUNS=N (default 5): medians of N cold starts
import { launch, phone, startServer, waitFirstFrame } from "../../tests/web/harness.mjs";

const RUNS = Number(process.env.RUNS || 5);
const site = await startServer();
const browser = await launch();

function wrap() {
  const spans = (window.__spans = []);
  const timed = (proto, name, label) => {
    const f = proto[name];
    proto[name] = function (...a) {
      const t0 = performance.now();
      try { return f.apply(this, a); } finally { spans.push([label || name, t0, performance.now()]); }
    };
  };
  timed(HTMLCanvasElement.prototype, "getContext");
  const gl = WebGLRenderingContext.prototype;
  for (const n of ["texImage2D", "texSubImage2D", "compileShader", "linkProgram", "getProgramParameter", "getShaderParameter", "drawElements", "drawArrays", "clear", "readPixels"]) timed(gl, n);
  timed(window, "createImageBitmap");
  // The runtime's dependencies (code, data, the page's own) as they are met.
  let module;
  Object.defineProperty(window, "Module", { configurable: true, get: () => module, set: (m) => {
    module = m;
    m.monitorRunDependencies = (left) => { const t = performance.now(); spans.push([`run dependencies left: ${left}`, t, t]); };
  } });
}

const rows = [];
for (let i = 0; i < RUNS; i++) {
  const ctx = await phone(browser);
  const page = await ctx.newPage();
  await page.addInitScript(wrap);
  await page.goto(site.url + "?no-sw");
  await waitFirstFrame(page);
  rows.push(await page.evaluate(() => {
    const r = {};
    for (const m of performance.getEntriesByType("mark")) r["mark " + m.name.replace("cubefall:", "")] = m.startTime;
    for (const e of performance.getEntriesByType("resource")) r["arrived " + e.name.split("/").pop()] = e.responseEnd;
    const nav = performance.getEntriesByType("navigation")[0];
    r["html arrived"] = nav.responseEnd;
    r["dom content loaded"] = nav.domContentLoadedEventEnd;
    const sums = {};
    for (const [n, t0, t1] of window.__spans) {
      sums[n] = sums[n] || { n: 0, ms: 0, first: t0, last: t1 };
      sums[n].n++; sums[n].ms += t1 - t0; sums[n].last = t1;
    }
    for (const [n, s] of Object.entries(sums)) { r[`${n} x${s.n} total`] = s.ms; r[`${n} first at`] = s.first; }
    r["first frame"] = Cubefall.firstFrameMs;
    return r;
  }));
  await ctx.close();
}
await browser.close();
site.server.close();
const keys = [...new Set(rows.flatMap((r) => Object.keys(r)))];
const med = (a) => { const s = a.filter((x) => x !== undefined).sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
for (const k of keys.sort((a, b) => med(rows.map((r) => r[a])) - med(rows.map((r) => r[b])))) {
  const v = med(rows.map((r) => r[k]));
  console.log(`${k.padEnd(44)} ${v.toFixed(1).padStart(8)} ms`);
}

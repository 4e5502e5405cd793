// Where the page's start goes, in Chromium (SwiftShader) on the benchmark's phone: the page's
// own marks, and timed wrappers (an init script) around what the browser does for it: the WebGL
// context, shader compiles, texture uploads, the first draw, the runtime's dependencies.
//   node bench/web/start-profile.mjs     RUNS=N (default 5): medians of N cold starts
// With CPU=1 it also prints the main thread's time by function under the game's main(), the
// textures' upload and the first frames (a sampled profile; names need a build with them:
//   cmake -S . -B build-web/wasm-prof ... -DCUBEFALL_WEB_PROFILING=ON -DCUBEFALL_SITE_DIR=$PWD/build-web/site-prof
// as tools/web.sh configures build-web/wasm, then CUBEFALL_SITE=build-web/site-prof).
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

const CPU = process.env.CPU === "1";
const DEPTH = Number(process.env.DEPTH || 2);  // how deep below each root the functions go
const tree = {};  // "depth|function" -> ms, summed over the runs
function addProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = (profile.endTime - profile.startTime) / profile.samples.length / 1000;
  const count = new Map();
  for (const s of profile.samples) count.set(s, (count.get(s) || 0) + 1);
  const total = (n) => (count.get(n.id) || 0) * dt + (n.children || []).reduce((a, c) => a + total(byId.get(c)), 0);
  const name = (n) => (n.callFrame.functionName || "(anonymous)").replace(/std::__2::|nlohmann::json_abi_v3_11_2::/g, "").slice(0, 90);
  const walk = (n, depth, path) => {
    const here = depth >= 0 ? path + "\u0001" + name(n) : "";
    if (depth >= 0) tree[here] = (tree[here] || 0) + total(n);
    if (depth < DEPTH) for (const c of n.children || []) walk(byId.get(c), depth + 1, here);
  };
  const roots = [];
  const find = (n) => { if (/^(main|\(anonymous namespace\)::(TakePictures|Tick))\b/.test(name(n))) roots.push(n); else for (const c of n.children || []) find(byId.get(c)); };
  find(profile.nodes[0]);
  for (const r of roots) walk(r, -1, name(r));
}

const rows = [];
for (let i = 0; i < RUNS; i++) {
  const ctx = await phone(browser);
  const page = await ctx.newPage();
  await page.addInitScript(wrap);
  const cdp = CPU ? await ctx.newCDPSession(page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    await cdp.send("Profiler.start");
  }
  await page.goto(site.url + "?no-sw");
  await waitFirstFrame(page);
  if (cdp) addProfile((await cdp.send("Profiler.stop")).profile);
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
if (CPU) {
  console.log("\nmain thread by function (mean of the runs), below main(), the textures' upload and the first frames:");
  for (const [k, v] of Object.entries(tree).sort((a, b) => (a[0] < b[0] ? -1 : 1))) {
    if (v / RUNS < 1) continue;
    const parts = k.split("\u0001");
    console.log(`${(v / RUNS).toFixed(1).padStart(7)} ms ${"  ".repeat(parts.length - 2)}${parts.length > 2 ? parts[parts.length - 1] : parts[0] + " > " + parts[1]}`);
  }
}

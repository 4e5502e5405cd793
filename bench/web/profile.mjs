// Where the page's main thread spends a throttled clear: the DevTools protocol's sampling
// profiler over the frames of the 30-block lightning clear (or the 8-block one) on a CPU slowed
// 4 times, the functions with the most time of their own, best first. Build with function names
// kept to read them (a build with --profiling-funcs, served from CUBEFALL_SITE).
//   node bench/web/profile.mjs          CLEAR=normal|lightning (default lightning), TOP=N (30)
import { launch, phone, startServer } from "../../tests/web/harness.mjs";
import { boards, levelOn, tapCell } from "./clears.mjs";

const CLEAR = process.env.CLEAR || "lightning";
const TOP = Number(process.env.TOP || 30);
const rows = CLEAR === "normal" ? boards.normal : boards.lightning;

const site = await startServer();
const browser = await launch();
const ctx = await phone(browser, { deviceScaleFactor: Number(process.env.DPR || 3) });
const page = await ctx.newPage();
// Each animation frame's callback timed: how long the game's own frame holds the main thread.
await page.addInitScript(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.callbacks = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    cb(t);
    if (window.timing) window.callbacks.push([t0, performance.now()]);
  });
});
const cdp = await ctx.newCDPSession(page);
await levelOn(page, site.url, rows);
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
await cdp.send("Profiler.start");
await page.evaluate(() => { window.timing = true; });
await tapCell(page, rows, [0, 4]);
await page.waitForTimeout(2500);
const { profile } = await cdp.send("Profiler.stop");
const callbacks = await page.evaluate(() => window.callbacks);
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });

// Self time per function, from the samples' time deltas.
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const self = new Map();
let total = 0;
profile.samples.forEach((id, i) => {
  const dt = profile.timeDeltas[i] || 0;
  const f = byId.get(id).callFrame;
  const name = f.functionName || `(anonymous ${f.url.split("/").pop()}:${f.lineNumber})`;
  self.set(name, (self.get(name) || 0) + dt);
  total += dt;
});
const idle = (self.get("(idle)") || 0) + (self.get("(program)") || 0);
console.log(`${CLEAR} clear, CPU slowed 4x: ${(total / 1e3).toFixed(0)} ms sampled, ${((total - idle) / 1e3).toFixed(0)} ms busy`);
const spans = callbacks.map(([a, b]) => b - a).sort((x, y) => x - y);
const gaps = callbacks.slice(1).map(([a], i) => a - callbacks[i][0]).sort((x, y) => x - y);
const at = (a, p) => a[Math.min(a.length - 1, Math.ceil(p / 100 * a.length) - 1)].toFixed(1);
console.log(`${callbacks.length} animation frames: the game's callback p50 ${at(spans, 50)} ms, p95 ${at(spans, 95)} ms, longest ${at(spans, 100)} ms; ` +
  `gaps between them p50 ${at(gaps, 50)} ms, p95 ${at(gaps, 95)} ms, longest ${at(gaps, 100)} ms`);
for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP))
  console.log(`${(us / 1e3).toFixed(1).padStart(8)} ms ${(100 * us / total).toFixed(1).padStart(5)} %  ${name}`);

// The long frames: stretches of samples with no idle between them (one long task each), the
// longest LONG (3) in time order, with the functions that held them, counting callers too.
const LONG = Number(process.env.LONG || 3);
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const nameOf = (f) => f.functionName || `(anonymous ${f.url.split("/").pop()}:${f.lineNumber})`;
const stretches = [];
let cur = null, clock = profile.startTime;
profile.samples.forEach((id, i) => {
  const dt = profile.timeDeltas[i] || 0;
  clock += dt;
  const leaf = nameOf(byId.get(id).callFrame);
  if (leaf === "(idle)" || leaf === "(program)") { cur = null; return; }
  if (!cur) stretches.push((cur = { start: clock, us: 0, within: new Map() }));
  cur.us += dt;
  const seen = new Set();
  for (let n = id; n !== undefined; n = parent.get(n)) seen.add(nameOf(byId.get(n).callFrame));
  for (const name of seen) cur.within.set(name, (cur.within.get(name) || 0) + dt);
});
const longest = [...stretches].sort((a, b) => b.us - a.us).slice(0, LONG).sort((a, b) => a.start - b.start);
const short = (name) => name.replace(/std::__2::|nlohmann::json_abi_v3_11_2::|fw::/g, "").replace(/basic_json<[^]*?>/g, "json").slice(0, 110);
for (const s of longest) {
  console.log(`long task ${(s.us / 1e3).toFixed(1)} ms at ${((s.start - profile.startTime) / 1e6).toFixed(2)} s into the profile; within it (callers included):`);
  for (const [name, us] of [...s.within].sort((a, b) => b[1] - a[1]).filter(([n]) => n !== "(root)").slice(0, TOP))
    console.log(`  ${(us / 1e3).toFixed(1).padStart(7)} ms  ${short(name)}`);
}
await browser.close();
site.server.close();

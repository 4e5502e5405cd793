// The floor canvas of bench/web/run.mjs (a WebGL canvas the phone's size, cleared every
// animation frame) made with other context attributes, on a CPU slowed 4 times: whether keeping
// the drawing buffer, scissoring the clear or a desynchronized canvas changes the pace the page
// can keep at all. Prints the gaps between frames for each, in the order given.
//   node bench/web/context-floor.mjs    V=plain,preserve,preserve-scissor,preserve-desync (default)
import { launch, phone } from "../../tests/web/harness.mjs";

const browser = await launch();
const pct = (a, q) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.ceil((q / 100) * s.length) - 1)]; };
for (const variant of (process.env.V || "plain,preserve,preserve-scissor,preserve-desync").split(",")) {
  const ctx = await phone(browser, { deviceScaleFactor: 3 });
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await page.setContent(`<html><head><meta name="viewport" content="width=device-width, initial-scale=1"><style>html,body{margin:0;height:100%;overflow:hidden}canvas{width:100vw;height:100vh;display:block}</style></head><body><canvas id="c"></canvas><script>
const v = ${JSON.stringify(variant)};
const c = document.getElementById("c");
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext("webgl", { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: v.startsWith("preserve"), desynchronized: v.includes("desync") });
window.frameTimes = [];
function frame(t) {
  if (v.includes("scissor")) { gl.enable(gl.SCISSOR_TEST); gl.scissor(100, 100, 300, 300); }
  gl.clearColor((t / 1000) % 1, 0.1, 0.2, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  window.frameTimes.push(performance.now());
  if (window.frameTimes.length < 150) requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`);
  const t = await page.waitForFunction(() => window.frameTimes.length >= 150 && window.frameTimes, null, { timeout: 60000 }).then((h) => h.jsonValue());
  const g = t.slice(21).map((x, i) => x - t[i + 20]);
  console.log(`${variant.padEnd(20)} gaps p50 ${pct(g, 50).toFixed(1)} p95 ${pct(g, 95).toFixed(1)} max ${Math.max(...g).toFixed(1)}`);
  await ctx.close();
}
await browser.close();

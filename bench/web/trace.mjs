// Which thread makes a throttled clear's frames late: a Chromium trace (DevTools protocol
// Tracing) of the 30-block lightning clear (or the 8-block one) on a CPU slowed 4 times, and for
// the renderer's main thread, the compositor and the GPU process's threads, how busy each is
// over the clear and how long its longest tasks are, beside the gaps between the game's drawn
// frames. The page as built (`tools/web.sh`), or CUBEFALL_SITE.
//   node bench/web/trace.mjs     CLEAR=normal|lightning (default lightning), DPR=N (default 3),
//                                OUT=file.json keeps the whole trace
import fs from "node:fs";
import { launch, phone, startServer } from "../../tests/web/harness.mjs";
import { boards, levelOn, recordFrames, tapCell } from "./clears.mjs";

const CLEAR = process.env.CLEAR || "lightning";
const rows = CLEAR === "normal" ? boards.normal : boards.lightning;

const site = await startServer();
const browser = await launch();
const ctx = await phone(browser, { deviceScaleFactor: Number(process.env.DPR || 3) });
const page = await ctx.newPage();
const cdp = await ctx.newCDPSession(page);
await levelOn(page, site.url, rows);
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
await recordFrames(page);
await browser.startTracing(page, { categories: ["devtools.timeline", "disabled-by-default-devtools.timeline.frame", "toplevel", "gpu", "viz", "cc", "benchmark"] });
await tapCell(page, rows, [0, 4]);
await page.waitForTimeout(2500);
const buffer = await browser.stopTracing();
const frameTimes = await page.evaluate(() => window.frameTimes);
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
await browser.close();
site.server.close();
if (process.env.OUT) fs.writeFileSync(process.env.OUT, buffer);

const events = JSON.parse(buffer.toString()).traceEvents;
const names = new Map();  // "pid:tid" -> thread name
for (const e of events) if (e.ph === "M" && e.name === "thread_name") names.set(`${e.pid}:${e.tid}`, e.args.name);
const pct = (a, q) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.min(s.length - 1, Math.ceil((q / 100) * s.length) - 1)] : 0; };
const gaps = frameTimes.slice(1).map((t, i) => t - frameTimes[i]);
console.log(`${CLEAR} clear, CPU slowed 4x: ${frameTimes.length} frames drawn, gaps p50 ${pct(gaps, 50).toFixed(1)} ms, p95 ${pct(gaps, 95).toFixed(1)} ms, longest ${Math.max(...gaps).toFixed(1)} ms`);
// The span of the clear in trace time: from the first to the last top-level task of the renderer.
const tasks = events.filter((e) => e.ph === "X" && (e.name === "ThreadControllerImpl::RunTask" || e.name === "RunTask") && e.dur);
const byThread = new Map();
for (const e of tasks) {
  const key = `${e.pid}:${e.tid}`;
  if (!byThread.has(key)) byThread.set(key, []);
  byThread.get(key).push(e);
}
const wanted = /CrRendererMain|Compositor|VizCompositor|CrGpuMain|GpuMain|DrmThread|SwiftShader/i;
const t0 = Math.min(...tasks.map((e) => e.ts)), t1 = Math.max(...tasks.map((e) => e.ts + e.dur));
console.log(`trace ${((t1 - t0) / 1000).toFixed(0)} ms; top-level tasks per thread (busy share, p95 and longest task):`);
for (const [key, list] of byThread) {
  const name = names.get(key) || key;
  if (!wanted.test(name)) continue;
  // Nested RunTask events count once: only those not inside another on the same thread.
  list.sort((a, b) => a.ts - b.ts);
  const top = [];
  for (const e of list) if (!top.length || e.ts >= top[top.length - 1].ts + top[top.length - 1].dur) top.push(e);
  const durs = top.map((e) => e.dur / 1000);
  const busy = durs.reduce((a, b) => a + b, 0);
  console.log(`  ${name.padEnd(22)} ${(100 * busy / ((t1 - t0) / 1000)).toFixed(1).padStart(5)} % busy, ${top.length} tasks, p95 ${pct(durs, 95).toFixed(1)} ms, longest ${Math.max(...durs).toFixed(1)} ms`);
}
// The events that make a frame, by name: how long they take where they run.
const frameEvents = /^(FireAnimationFrame|FunctionCall|TimerFire|Commit|PaintImage|ProxyMain::BeginMainFrame|Scheduler::BeginFrame|Display::DrawAndSwap|DisplayScheduler::DrawAndSwap|SkiaOutputSurfaceImplOnGpu::SwapBuffers|GLES2DecoderImpl::DoSwapBuffers|SwapBuffers|CommandBufferStub::OnAsyncFlush|GLES2DecoderPassthroughImpl::DoSwapBuffers|DrawingBuffer::PrepareTransferableResource|WebGLRenderingContextBase::PrepareTransferableResource|Graphics.Pipeline)$/;
const seen = new Map();
for (const e of events) {
  if (e.ph !== "X" || !e.dur || !frameEvents.test(e.name)) continue;
  const key = `${e.name} on ${names.get(`${e.pid}:${e.tid}`) || e.tid}`;
  if (!seen.has(key)) seen.set(key, []);
  seen.get(key).push(e.dur / 1000);
}
for (const [key, durs] of [...seen].sort((a, b) => b[1].reduce((x, y) => x + y, 0) - a[1].reduce((x, y) => x + y, 0)))
  console.log(`  ${key.padEnd(70)} ${String(durs.length).padStart(4)} x, p50 ${pct(durs, 50).toFixed(2)} ms, p95 ${pct(durs, 95).toFixed(2)} ms, longest ${Math.max(...durs).toFixed(2)} ms`);

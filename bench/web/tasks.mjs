// The renderer's main thread during one cold start, task by task, from a browser trace (less
// distorted than the sampling profiler): when each task ran, how long, and what it was (the
// script, the callback, the event), up to the first frame.
//   node bench/web/tasks.mjs        RUNS=N (default 1), MIN=ms (default 1: shorter tasks summed)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, phone, startServer, waitFirstFrame } from "../../tests/web/harness.mjs";

const RUNS = Number(process.env.RUNS || 1), MIN = Number(process.env.MIN || 1);
const site = await startServer();
const browser = await launch();
const file = path.join(os.tmpdir(), `cubefall-trace-${process.pid}.json`);
for (let run = 0; run < RUNS; run++) {
  const ctx = await phone(browser);
  const page = await ctx.newPage();
  await browser.startTracing(page, { path: file, categories: ["devtools.timeline", "v8", "disabled-by-default-devtools.timeline", "blink.user_timing"] });
  await page.goto(site.url + "?no-sw");
  await waitFirstFrame(page);
  const first = await page.evaluate(() => Cubefall.firstFrameMs);
  await browser.stopTracing();
  const events = JSON.parse(fs.readFileSync(file, "utf8")).traceEvents;
  const main = events.find((e) => e.name === "thread_name" && e.args.name === "CrRendererMain" &&
    events.some((x) => x.pid === e.pid && x.name === "navigationStart"));
  const nav = events.filter((e) => e.name === "navigationStart" && e.pid === main.pid).pop();
  const t0 = nav.ts;
  const on = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.ts >= t0);
  const tasks = on.filter((e) => e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask");
  console.log(`run ${run + 1}: first frame ${first.toFixed(0)} ms`);
  let small = 0;
  // The page's own marks, between the tasks they fell in.
  const marks = events.filter((e) => e.pid === main.pid && /^cubefall:/.test(e.name) && e.ts >= t0).sort((a, b) => a.ts - b.ts);
  for (const t of tasks.sort((a, b) => a.ts - b.ts)) {
    const at = (t.ts - t0) / 1000, ms = t.dur / 1000;
    while (marks.length && marks[0].ts <= t.ts + t.dur) console.log(`${((marks[0].ts - t0) / 1000).toFixed(1).padStart(7)} ms   mark ${marks.shift().name.slice(9)}`);
    if (at > first + 5) break;
    if (ms < MIN) { small += ms; continue; }
    // What ran inside: the longest few events by name (scripts with their URL or function).
    const inside = on.filter((e) => e !== t && e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur && e.dur > 300 && e.name !== "v8.run" && e.name !== "v8.callFunction");
    const what = inside.sort((a, b) => b.dur - a.dur).slice(0, 5).map((e) => {
      const d = e.args && e.args.data || {};
      const detail = d.url ? d.url.split("/").pop() : d.functionName || d.type || d.name || "";
      return `${e.name}${detail ? "(" + detail + ")" : ""} ${(e.dur / 1000).toFixed(1)}`;
    }).join(", ");
    console.log(`${at.toFixed(1).padStart(7)} ms ${ms.toFixed(1).padStart(6)} ms  ${what}`);
  }
  console.log(`  tasks under ${MIN} ms: ${small.toFixed(1)} ms together`);
  await ctx.close();
}
fs.rmSync(file, { force: true });
await browser.close();
site.server.close();

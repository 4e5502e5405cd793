// The page's figures in headless Chromium (SwiftShader), on a 390 x 844 phone at DPR 3:
// first frame from navigation (beside an empty WebGL page), the download of a first visit,
// frames and main-thread time while the menu is still, and the frame rate of a 30-block
// lightning clear. Build the page first (`./play web --build-only`), then:
//   node bench/web.mjs            RUNS=N first-frame runs (default 9), DPR=N (default 3)
import os from "node:os";
import path from "node:path";
import fs from "node:fs";
import zlib from "node:zlib";
import { closeHowToPlay, command, launch, phone, settle, SITE, startServer, toPage, waitFirstFrame } from "../tests/web/harness.mjs";
import { serve } from "../web/serve.mjs";

const RUNS = Number(process.env.RUNS || 9);
const DPR = Number(process.env.DPR || 3);  // DPR=1 shows what the fill rate costs
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const kb = (n) => (n / 1024).toFixed(1) + " KB";

const site = await startServer();
const empty = await serve(path.join(path.dirname(new URL(import.meta.url).pathname), "web"), { port: 0 });
const browser = await launch();
const version = browser.version();

// --- first frame, interleaved with the empty page
const game = [], floor = [];
for (let i = 0; i < RUNS; i++) {
  for (const which of ["empty", "game"]) {
    const ctx = await phone(browser, { deviceScaleFactor: DPR });
    const page = await ctx.newPage();
    if (which === "empty") {
      await page.goto(empty.url + "empty.html");
      floor.push(await page.waitForFunction(() => window.firstFrameMs).then((h) => h.jsonValue()));
    } else {
      await page.goto(site.url + "?no-sw");
      await waitFirstFrame(page);
      game.push(await page.evaluate(() => Cubefall.firstFrameMs));
    }
    await ctx.close();
  }
}

// --- the download of a first visit: everything the page and its service worker fetch
site.stats.bytes = 0;
site.stats.files.length = 0;
{
  const ctx = await phone(browser, { deviceScaleFactor: DPR });
  const page = await ctx.newPage();
  await page.goto(site.url);
  await waitFirstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(1500);
  await ctx.close();
}
const firstVisit = site.stats.bytes;
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(SITE, f)), { level: 9 }).length;
const compressible = /\.(js|wasm|data|html|css|webmanifest)$/;
const sizes = JSON.parse(fs.readFileSync(path.join(SITE, "index.html"), "utf8").match(/CUBEFALL_BUILD = (\{.*\});/)[1]).sizes;
const files = [...Object.keys(sizes), "index.html", "sw.js"].map((f) => {
  const raw = fs.statSync(path.join(SITE, f)).size;
  return { f, raw, sent: compressible.test(f) ? gz(f) : raw };
});
const code = files.filter((x) => /^cubefall\.(js|wasm)$/.test(x.f)).reduce((n, x) => n + x.sent, 0);

// --- the still menu: frames drawn and main-thread time over 5 s, after 3 s to settle
const ctx = await phone(browser, { deviceScaleFactor: DPR });
const page = await ctx.newPage();
await page.goto(site.url + "?no-sw&seed=1");
await waitFirstFrame(page);
await closeHowToPlay(page);  // the menu alone, as a returning player sees it
await page.waitForTimeout(3000);
const cdp = await ctx.newCDPSession(page);
await cdp.send("Performance.enable");
const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
const f0 = await page.evaluate(() => Cubefall.framesDrawn), m0 = await metric(), t0 = Date.now();
await page.waitForTimeout(5000);
const f1 = await page.evaluate(() => Cubefall.framesDrawn), m1 = await metric(), t1 = Date.now();
const idleFrames = f1 - f0;
const idleCpu = (100 * (m1.TaskDuration - m0.TaskDuration)) / ((t1 - t0) / 1000);

// --- a 30-block lightning clear: three red rows under rows that join nothing
const colours = "YGBP";
const rows = [];
for (let k = 0; k < 7; k++) rows.push([...Array(10)].map((_, c) => colours[(c + k) % 4]).join(""));
for (let k = 0; k < 3; k++) rows.push("RRRRRRRRRR");
await command(page, "press MainMenuPanel NewGame");
await settle(page, (s) => s.flags.isGaming && !s.board.join("").includes("."));
const put = await command(page, "board " + rows.join("/"));
if (!put.ok) throw new Error(put.error);
await page.waitForTimeout(500);
await page.evaluate(() => {
  window.frameTimes = [];
  const drawn = Module.cubefall.drawn;
  window.frameActivity = [];
  Module.cubefall.drawn = (a) => { window.frameTimes.push(performance.now()); window.frameActivity.push(a); drawn(a); };
});
const p = await toPage(page, 70 * 4 - 315, 70 * 0 - 411);
const tapAt = await page.evaluate(() => performance.now());
await page.touchscreen.tap(p.x, p.y);
await settle(page, (s) => s.board.join("").split("R").length === 1, 20000);
const times = await page.evaluate(() => window.frameTimes);
const moving = (await page.evaluate(() => window.frameActivity)).every((a) => a === 2);
// From the first frame after the tap to the last frame of the clear's motion.
const gaps = times.slice(1).map((t, i) => t - times[i]);
const span = (times[times.length - 1] - times[0]) / 1000;
const fps = (times.length - 1) / span;
await ctx.close();

// The anchor of the frame rate: an empty WebGL canvas of the same size cleared every frame.
const spinCtx = await phone(browser, { deviceScaleFactor: DPR });
const spin = await spinCtx.newPage();
await spin.goto(empty.url + "spin.html");
const spinTimes = await spin.waitForFunction(() => window.frameTimes.length >= 90 && window.frameTimes, null, { timeout: 60000 }).then((h) => h.jsonValue());
const spinFps = (spinTimes.length - 1) / ((spinTimes[spinTimes.length - 1] - spinTimes[0]) / 1000);
await spinCtx.close();
await browser.close();
site.server.close();
empty.server.close();

const cpus = os.cpus();
console.log(`machine: ${cpus.length} x ${cpus[0].model.trim()}, ${(os.totalmem() / 2 ** 30).toFixed(0)} GB; Chromium ${version} headless, SwiftShader WebGL; phone 390x844 at DPR ${DPR}`);
console.log(`first frame from navigation (median of ${RUNS}): game ${median(game).toFixed(0)} ms, empty WebGL page ${median(floor).toFixed(0)} ms` +
  `   [game runs: ${game.map((x) => x.toFixed(0)).join(" ")}]`);
console.log(`first visit sent by the server (gzip where it helps, service worker included): ${kb(firstVisit)}; code (wasm + js, gzip): ${kb(code)}`);
for (const x of files.sort((a, b) => b.sent - a.sent)) console.log(`  ${x.f.padEnd(22)} ${kb(x.raw).padStart(10)} raw ${kb(x.sent).padStart(10)} sent`);
console.log(`still menu, 5 s: ${idleFrames} frames drawn, main thread busy ${idleCpu.toFixed(2)} %`);
console.log(`30-block lightning clear: ${times.length} frames in ${span.toFixed(2)} s = ${fps.toFixed(1)} fps; longest gap ${Math.max(...gaps).toFixed(1)} ms; first frame ${(times[0] - tapAt).toFixed(0)} ms after the tap` +
  `${moving ? "" : " (some frames were not counted as moving)"}; empty canvas cleared each frame: ${spinFps.toFixed(1)} fps`);

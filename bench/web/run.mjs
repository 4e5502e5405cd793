// The page's figures in Chromium (SwiftShader) on a 390 x 844 phone at DPR 3 with touch, each
// printed beside the floor page measured in the same run (bench/web/empty.html: a WebGL canvas
// of the same size drawing one frame; spin.html: the same canvas redrawn at a set rate):
//   start       first frame by the page's own hook, interleaved rounds, game / floor
//   network     a cold first visit on a throttled network (1.6 Mbit/s, 150 ms): menu on screen
//   download    the bodies a first visit is sent (service worker included), and the code
//   idle        renderer main-thread time over 10 s: still menu, a level with its hint pulsing,
//               beside a still canvas and a canvas redrawn 15 times a second
//   clears      frame gaps of the largest normal clear and a 30-block lightning clear on a CPU
//               slowed 4 times, CLEAR_ROUNDS=N rounds (1), each beside BEFORE's build when given
// Build the page first (`./play web --build-only`, `(cd tests/web && npm ci)`), then:
//   node bench/web/run.mjs        RUNS=N start rounds (default 9), DPR=N (default 3),
//                                 ONLY=start,network,download,idle,clears (default all)
//                                 BEFORE=DIR another build of the site (an older commit's), whose
//                                 start and clears are measured in the same interleaved rounds,
//                                 and its idle beside this one's
//                                 QUIET=ms a start round leaves the page alone (1500; 0: at once)
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { closeHowToPlay, command, launch, phone, settle, startServer, toPage, waitFirstFrame } from "../../tests/web/harness.mjs";
import { boards, levelOn, recordFrames, tapCell } from "./clears.mjs";
import { serve } from "../../web/serve.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const RUNS = Number(process.env.RUNS || 9);
const DPR = Number(process.env.DPR || 3);
const QUIET = Number(process.env.QUIET ?? 1500);  // ms a start round leaves the page alone
const ONLY = new Set((process.env.ONLY || "start,network,download,idle,clears").split(","));
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)]; };
const kb = (n) => (n / 1000).toFixed(1) + " kB";
const range = (a) => `${Math.min(...a).toFixed(0)}–${Math.max(...a).toFixed(0)}`;

const site = await startServer();
const beforeSite = process.env.BEFORE ? await serve(path.resolve(process.env.BEFORE), { port: 0 }) : null;
const floorSite = await serve(HERE, { port: 0 });
const browser = await launch();
const version = browser.version();
const out = [];
const say = (line) => { out.push(line); console.log(line); };

async function fresh() {
  const ctx = await phone(browser, { deviceScaleFactor: DPR });
  const page = await ctx.newPage();
  return { ctx, page, cdp: await ctx.newCDPSession(page) };
}

// --- start: the same hook (the first frame's time from navigation), interleaved
if (ONLY.has("start")) {
  const game = [], floor = [], marks = [], before = [];
  for (let i = 0; i < RUNS; i++) {
    for (const which of beforeSite ? ["floor", "before", "game"] : ["floor", "game"]) {
      const { ctx, page } = await fresh();
      // Nothing of the tool's own runs in the page while it starts (its waiting helper is a
      // script of about 12 ms put into the page, which would land inside the game's start): the
      // round waits outside the page first, then reads the page's own first-frame time.
      const untouched = () => page.waitForTimeout(QUIET);
      if (which === "floor") {
        await page.goto(floorSite.url + "empty.html", { waitUntil: "commit" });
        await untouched();
        floor.push(await page.waitForFunction(() => window.firstFrameMs).then((h) => h.jsonValue()));
      } else if (which === "before") {
        await page.goto(beforeSite.url + "?no-sw", { waitUntil: "commit" });
        await untouched();
        await waitFirstFrame(page);
        before.push(await page.evaluate(() => Cubefall.firstFrameMs));
      } else {
        await page.goto(site.url + "?no-sw", { waitUntil: "commit" });
        await untouched();
        await waitFirstFrame(page);
        game.push(await page.evaluate(() => Cubefall.firstFrameMs));
        marks.push(await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name.replace("cubefall:", ""), m.startTime])
          .concat(performance.getEntriesByType("resource").filter((r) => /cubefall\.wasm$/.test(r.name)).map((r) => ["wasm arrived", r.responseEnd])))));
      }
      await ctx.close();
    }
  }
  say(`start (first frame, median of ${RUNS} interleaved): game ${median(game).toFixed(0)} ms [${range(game)}], floor ${median(floor).toFixed(0)} ms [${range(floor)}], ratio ${(median(game) / median(floor)).toFixed(2)}`);
  if (beforeSite) say(`  the build in ${process.env.BEFORE}, same rounds: ${median(before).toFixed(0)} ms [${range(before)}], ratio ${(median(before) / median(floor)).toFixed(2)}`);
  // Where it goes: the page's own marks (code compiled, pictures decoded, the steps of the game's
  // main, the textures uploaded); bench/web/start-profile.mjs says more.
  const at = (k) => median(marks.map((m) => m[k]).filter((x) => x !== undefined)).toFixed(0);
  say(`  medians: wasm arrived ${at("wasm arrived")} ms, code compiled ${at("code")} ms, atlas decoded ${at("atlas")} ms, font ready ${at("font")} ms, ` +
    `in main: context ${at("context")} ms, tables ${at("tables")} ms, scene built ${at("scene")} ms; textures in ${at("textures")} ms, first frame ${median(game).toFixed(0)} ms`);
}

// --- a cold first visit on a slow network: until the menu is drawn
if (ONLY.has("network")) {
  const times = { game: [], floor: [] };
  for (let i = 0; i < 3; i++) {
    for (const which of ["floor", "game"]) {
      const { ctx, page, cdp } = await fresh();
      await cdp.send("Network.enable");
      await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
      await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      if (which === "floor") {
        await page.goto(floorSite.url + "empty.html");
        times.floor.push(await page.waitForFunction(() => window.firstFrameMs, null, { timeout: 60000 }).then((h) => h.jsonValue()));
      } else {
        await page.goto(site.url + "?no-sw");
        await page.waitForFunction(() => window.Cubefall && Cubefall.framesDrawn > 0, null, { timeout: 60000 });
        times.game.push(await page.evaluate(() => Cubefall.firstFrameMs));
      }
      await ctx.close();
    }
  }
  say(`network 1.6 Mbit/s, 150 ms (median of 3): menu on screen after ${(median(times.game) / 1000).toFixed(2)} s [${times.game.map((t) => (t / 1000).toFixed(2)).join(" ")}], floor ${(median(times.floor) / 1000).toFixed(2)} s`);
}

// --- download of a first visit, with the service worker's fetches
if (ONLY.has("download")) {
  site.stats.bytes = 0;
  site.stats.files.length = 0;
  const { ctx, page } = await fresh();
  await page.goto(site.url);
  await waitFirstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(3000);
  await ctx.close();
  const files = site.stats.files;
  const sent = files.reduce((n, f) => n + f.bytes, 0);
  const code = files.filter((f) => /cubefall\.(js|wasm)$/.test(f.path)).reduce((n, f) => n + f.bytes, 0);
  floorSite.stats.bytes = 0;
  const f = await fresh();
  await f.page.goto(floorSite.url + "empty.html");
  await f.page.waitForFunction(() => window.firstFrameMs);
  await f.ctx.close();
  say(`download, first visit: ${kb(sent)} in ${files.length} responses (code, wasm + js, ${kb(code)}); floor ${kb(floorSite.stats.bytes)}`);
  const by = {};
  for (const x of files) by[x.path] = (by[x.path] || 0) + x.bytes;
  for (const [p, n] of Object.entries(by).sort((a, b) => b[1] - a[1]).slice(0, 8)) say(`  ${p.padEnd(24)} ${kb(n).padStart(9)} ${files.find((x) => x.path === p).encoding}`);
}

// --- idle: renderer main thread over 10 s
const busy = async (cdp, page, seconds = 10) => {
  const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const m0 = await metric(), t0 = Date.now(), f0 = await page.evaluate(() => (window.Cubefall ? Cubefall.framesDrawn : 0));
  await page.waitForTimeout(seconds * 1000);
  const m1 = await metric(), t1 = Date.now(), f1 = await page.evaluate(() => (window.Cubefall ? Cubefall.framesDrawn : 0));
  return { cpu: (100 * (m1.TaskDuration - m0.TaskDuration)) / ((t1 - t0) / 1000), frames: f1 - f0 };
};
async function idle(url) {
  const { ctx, page, cdp } = await fresh();
  await cdp.send("Performance.enable");
  await page.goto(url + "?no-sw&seed=1");
  await waitFirstFrame(page);
  await closeHowToPlay(page);
  await page.waitForTimeout(2000);
  const menu = await busy(cdp, page);
  await command(page, "press MainMenuPanel NewGame");
  await settle(page, (s) => s.flags.isGaming && !s.board.join("").includes("."));
  await page.waitForTimeout(5000);  // the hint starts 4 s after the last move
  const level = await busy(cdp, page);
  await ctx.close();
  return `menu ${menu.cpu.toFixed(2)} % (${menu.frames} frames), level with the hint pulsing ${level.cpu.toFixed(2)} % (${level.frames} frames)`;
}
if (ONLY.has("idle")) {
  const game = await idle(site.url);
  const before = beforeSite ? await idle(beforeSite.url) : null;
  const anchors = {};
  for (const [name, file] of [["still canvas", "empty.html"], ["canvas redrawn 15/s", "spin.html?fps=15"]]) {
    const f = await fresh();
    await f.cdp.send("Performance.enable");
    await f.page.goto(floorSite.url + file);
    await f.page.waitForFunction(() => window.firstFrameMs);
    await f.page.waitForTimeout(1000);
    anchors[name] = await busy(f.cdp, f.page);
    await f.ctx.close();
  }
  say(`idle, renderer main thread over 10 s: ${game}; ` + Object.entries(anchors).map(([n, a]) => `${n} ${a.cpu.toFixed(2)} %`).join(", "));
  if (before) say(`  the build in ${process.env.BEFORE}: ${before}`);
}

// --- clears on a CPU slowed 4 times: the gaps between drawn frames from the tap to the end,
// in CLEAR_ROUNDS rounds (1), each clear on the build in BEFORE (when given) and then on this one
async function clearFrames(url, rows, cell) {
  const { ctx, page, cdp } = await fresh();
  await levelOn(page, url, rows);
  const buffer = await page.evaluate(() => { const c = document.getElementById("canvas"); return `${c.width} x ${c.height}`; });
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await recordFrames(page);
  await tapCell(page, rows, cell);
  await page.waitForTimeout(2500);  // the effects fly out
  const times = await page.evaluate(() => window.frameTimes);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  await ctx.close();
  return { buffer, gaps: times.slice(1).map((t, i) => t - times[i]) };
}
if (ONLY.has("clears")) {
  const spinGaps = async () => {
    const f = await fresh();
    await f.cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await f.page.goto(floorSite.url + "spin.html");
    const t = await f.page.waitForFunction(() => window.frameTimes.length >= 90 && window.frameTimes, null, { timeout: 60000 }).then((h) => h.jsonValue());
    await f.ctx.close();
    return t.slice(1).map((x, i) => x - t[i]);
  };
  const builds = (beforeSite ? [["before", beforeSite.url]] : []).concat([["game", site.url]]);
  const rounds = Number(process.env.CLEAR_ROUNDS || 1);
  const line = (g) => `gap p95 ${pct(g, 95).toFixed(1)} ms, longest ${Math.max(...g).toFixed(1)} ms, over 50 ms: ${g.filter((x) => x > 50).length} of ${g.length}`;
  const pooled = {};
  for (let r = 0; r < rounds; r++) {
    const floor = await spinGaps();
    (pooled.floor = pooled.floor || []).push(...floor);
    say(`clears round ${r + 1}, CPU slowed 4x; floor canvas redrawn every frame: p95 ${pct(floor, 95).toFixed(1)} ms`);
    for (const [name, rows, cell] of [["8-block clear", boards.normal, [0, 4]], ["30-block lightning clear", boards.lightning, [0, 4]]]) {
      for (const [which, url] of builds) {
        const { buffer, gaps } = await clearFrames(url, rows, cell);
        const key = `${name}, ${which === "before" ? process.env.BEFORE : which}`;
        (pooled[key] = pooled[key] || []).push(...gaps);
        say(`  ${name}, ${which === "before" ? "the build in BEFORE" : which} (buffer ${buffer}): ${line(gaps)}`);
      }
    }
  }
  if (rounds > 1) for (const [key, g] of Object.entries(pooled)) say(`all ${rounds} rounds, ${key}: ${line(g)}`);
}

await browser.close();
site.server.close();
floorSite.server.close();
if (beforeSite) beforeSite.server.close();
const cpus = os.cpus();
say(`machine: ${cpus.length} x ${cpus[0].model.trim()}, ${(os.totalmem() / 2 ** 30).toFixed(0)} GB, ${os.type()} ${os.release()}; Chromium ${version} headless, SwiftShader WebGL; phone 390x844 at DPR ${DPR}`);

// The same driven sessions photographed on two builds of the page (Chromium, the 390 x 844 phone
// at DPR 3 with touch): every screen must come out pixel for pixel alike.
//   node bench/web/screens-compare.mjs BEFORE_DIR [AFTER_DIR]   (AFTER_DIR: build-web/site)
// Writes each pair to build-web/screens-compare/ and prints how many pixels differ per screen.
import fs from "node:fs";
import path from "node:path";
import { ROOT, command, launch, phone, waitFirstFrame } from "../../tests/web/harness.mjs";
import { decodePng } from "../../tests/web/png.mjs";
import { serve } from "../../web/serve.mjs";

const [before, after = path.join(ROOT, "build-web/site")] = process.argv.slice(2);
if (!before) { console.error("usage: node bench/web/screens-compare.mjs BEFORE_DIR [AFTER_DIR]"); process.exit(2); }
const OUT = path.join(ROOT, "build-web/screens-compare");
fs.mkdirSync(OUT, { recursive: true });
// A new player's start, then the screens one after the other, each after the driver's frames.
const STEPS = [
  ["how-to-play", ["advance 1"]],
  ["how-to-play-2", ["press HowToPlayPopup NextPage", "advance 1"]],
  ["menu", ["press HowToPlayPopup Close", "advance 2"]],
  ["level", ["press MainMenuPanel NewGame", "advance 4"]],
  ["cleared", ["tap 0 4", "advance 3"]],
  ["pause", ["press MainGamePanel Pause", "advance 2"]],
  ["english", ["press PausePopup ChangeLanguage", "advance 2"]],
  ["menu-again", ["press PausePopup BackToMenu", "advance 3"]],
];

const browser = await launch();
const shots = {};
for (const [label, dir] of [["before", before], ["after", after]]) {
  const site = await serve(path.resolve(dir), { port: 0, host: "127.0.0.1" });
  const ctx = await phone(browser);
  const page = await ctx.newPage();
  await page.goto(site.url + "?driven&seed=7&no-sw&lang=zh");
  await waitFirstFrame(page);
  for (const [name, lines] of STEPS) {
    for (const line of lines) {
      const r = await command(page, line);
      if (!r.ok) throw new Error(`${label} ${name}: ${line}: ${JSON.stringify(r)}`);
    }
    const drawn = await page.evaluate(() => Cubefall.framesDrawn);
    await page.waitForFunction((n) => Cubefall.framesDrawn > n, drawn, { timeout: 2000 }).catch(() => {});
    await page.waitForTimeout(100);
    const file = path.join(OUT, `${name}-${label}.png`);
    shots[name] = shots[name] || {};
    shots[name][label] = decodePng(await page.screenshot({ path: file }));
  }
  await ctx.close();
  site.server.close();
}
await browser.close();
let all = 0;
for (const [name] of STEPS) {
  const a = shots[name].before, b = shots[name].after;
  let differ = 0;
  if (a.width !== b.width || a.height !== b.height) differ = Infinity;
  else for (let y = 0; y < a.height; y++) for (let x = 0; x < a.width; x++)
    if (a.pixel(x, y).some((v, k) => v !== b.pixel(x, y)[k])) differ++;
  all += differ;
  console.log(`${name.padEnd(14)} ${a.width} x ${a.height}: ${differ} pixels differ`);
}
console.log(all === 0 ? "every screen alike" : "screens differ (see build-web/screens-compare/)");
process.exit(all === 0 ? 0 : 1);

// The same driven sessions photographed on two builds of the page (Chromium, the 390 x 844 phone
// at DPR 3 with touch): every screen must come out pixel for pixel alike.
//   node bench/web/screens-compare.mjs BEFORE_DIR [AFTER_DIR]   (AFTER_DIR: build-web/site)
// Then a player's start on each: its first frame and, once all is in, the atlas's texture.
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
const shots = {}, raw = {};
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
  // A player's start (not driven: the atlas's parts its first frame draws go up first, the rest
  // after it): its first frame as drawn, read off the canvas at once, and the atlas's texture
  // once the rest is in, read back through a framebuffer.
  const player = await (await phone(browser)).newPage();
  await player.addInitScript(() => {
    const proto = WebGLRenderingContext.prototype, texImage2D = proto.texImage2D;
    proto.texImage2D = function (...a) {
      // The atlas: the first RGBA texture of 1024 or more a side with no pixels given.
      if (!window.__atlasTexture && a.length === 9 && a[8] === null && a[3] >= 1024 && a[6] === this.RGBA)
        window.__atlasTexture = { gl: this, texture: this.getParameter(this.TEXTURE_BINDING_2D), w: a[3], h: a[4] };
      return texImage2D.apply(this, a);
    };
    const read = (gl, w, h) => { const px = new Uint8Array(w * h * 4); gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px); return px; };
    const hash = (px) => { let h = 2166136261; for (let i = 0; i < px.length; i++) h = Math.imul(h ^ px[i], 16777619) >>> 0; return h; };
    Object.defineProperty(window, "Module", { configurable: true, get: () => window.__module, set: (m) => {
      const drawn = m.cubefall.drawn;
      m.cubefall.drawn = (activity) => {
        if (!window.__firstFrame) {
          const gl = window.__atlasTexture.gl;
          window.__firstFrame = hash(read(gl, gl.drawingBufferWidth, gl.drawingBufferHeight));
        }
        return drawn(activity);
      };
      window.__module = m;
    } });
    window.__readAtlas = () => {
      const { gl, texture, w, h } = window.__atlasTexture;
      const fb = gl.createFramebuffer(), was = gl.getParameter(gl.FRAMEBUFFER_BINDING);
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      const px = read(gl, w, h);
      gl.bindFramebuffer(gl.FRAMEBUFFER, was);
      gl.deleteFramebuffer(fb);
      return hash(px);
    };
  });
  await player.goto(site.url + "?seed=7&no-sw&lang=zh");
  await waitFirstFrame(player);
  await player.waitForTimeout(1000);
  raw[label] = await player.evaluate(() => ({ firstFrame: window.__firstFrame, atlas: window.__readAtlas() }));
  await player.context().close();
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
for (const what of ["firstFrame", "atlas"]) {
  const same = raw.before[what] === raw.after[what];
  if (!same) all++;
  console.log(`player's ${what === "atlas" ? "atlas texture " : "first frame  "} ${same ? "alike" : "differs"} (${raw.before[what]} / ${raw.after[what]})`);
}
console.log(all === 0 ? "every screen alike" : "screens differ (see build-web/screens-compare/)");
process.exit(all === 0 ? 0 : 1);

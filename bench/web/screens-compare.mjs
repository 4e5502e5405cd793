// The same driven sessions photographed on two builds of the page (Chromium, the 390 x 844 phone
// at DPR 3 with touch, as the phone shows them: the drawing buffer as the browser laid it on the
// screen): every screen must come out pixel for pixel alike, or with MIN_SSIM=X each at an SSIM
// of X or more (bench/web/ssim.mjs; for a change meant to show, such as a different buffer size).
//   node bench/web/screens-compare.mjs BEFORE_DIR [AFTER_DIR]   (AFTER_DIR: build-web/site)
// Then a player's start on each: its first frame and, once all is in, the atlas's texture.
// Writes each pair to build-web/screens-compare/, with NAME-crop.png (before left, after right,
// twice enlarged: the screen's least alike tile and the text and blocks around it), and prints
// how many pixels differ per screen and the SSIM.
import fs from "node:fs";
import path from "node:path";
import { ROOT, command, launch, phone, waitFirstFrame } from "../../tests/web/harness.mjs";
import { decodePng, encodePng } from "../../tests/web/png.mjs";
import { ssim } from "./ssim.mjs";
import { serve } from "../../web/serve.mjs";

const [before, after = path.join(ROOT, "build-web/site")] = process.argv.slice(2);
if (!before) { console.error("usage: node bench/web/screens-compare.mjs BEFORE_DIR [AFTER_DIR]"); process.exit(2); }
const OUT = path.join(ROOT, "build-web/screens-compare");
const MIN_SSIM = process.env.MIN_SSIM ? Number(process.env.MIN_SSIM) : null;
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
    shots[name][label].buffer = await page.evaluate(() => { const c = document.getElementById("canvas"); return `${c.width} x ${c.height}`; });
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
// Before left, after right, twice enlarged: the 96 x 96 tile at `at` and what is around it.
function crop(a, b, [tx, ty], file) {
  const S = 320, Z = 2, x0 = Math.max(0, Math.min(a.width - S, tx + 48 - S / 2)), y0 = Math.max(0, Math.min(a.height - S, ty + 48 - S / 2));
  const W = 2 * S * Z + 8, H = S * Z, px = Buffer.alloc(W * H * 4, 255);
  [a, b].forEach((img, k) => {
    for (let y = 0; y < H; y++) for (let x = 0; x < S * Z; x++) {
      const o = ((y0 + Math.floor(y / Z)) * img.width + x0 + Math.floor(x / Z)) * 4, d = (y * W + k * (S * Z + 8) + x) * 4;
      img.px.copy(px, d, o, o + 4);
    }
  });
  fs.writeFileSync(file, encodePng(W, H, px));
}
let all = 0, below = 0;
for (const [name] of STEPS) {
  const a = shots[name].before, b = shots[name].after;
  let differ = 0;
  if (a.width !== b.width || a.height !== b.height) differ = Infinity;
  else for (let i = 0; i < a.px.length; i++) if (i % 4 !== 3 && a.px[i] !== b.px[i]) { differ++; i += 3 - (i % 4); }
  all += differ;
  let line = `${name.padEnd(14)} ${a.width} x ${a.height}: ${differ} pixels differ`;
  if (differ && differ !== Infinity) {
    const r = ssim(a, b);
    if (MIN_SSIM !== null && r.worst < MIN_SSIM) below++;
    line += `, SSIM ${r.mean.toFixed(4)}, worst tile ${r.worst.toFixed(4)} at ${r.worstAt.join(", ")} (buffers ${a.buffer} / ${b.buffer})`;
    crop(a, b, r.worstAt, path.join(OUT, `${name}-crop.png`));
  }
  console.log(line);
}
const sameBuffers = STEPS.every(([name]) => shots[name].before.buffer === shots[name].after.buffer);
for (const what of ["firstFrame", "atlas"]) {
  const same = raw.before[what] === raw.after[what];
  // A first frame drawn into a buffer of another size cannot be the same bytes.
  if (!same && (what === "atlas" || sameBuffers)) all++;
  console.log(`player's ${what === "atlas" ? "atlas texture " : "first frame  "} ${same ? "alike" : "differs"} (${raw.before[what]} / ${raw.after[what]})`);
}
if (MIN_SSIM !== null) {
  const ok = below === 0 && raw.before.atlas === raw.after.atlas && STEPS.every(([name]) => shots[name].before.width === shots[name].after.width);
  console.log(ok ? `every screen's worst tile at SSIM ${MIN_SSIM} or more` : "screens below the bar (see build-web/screens-compare/)");
  process.exit(ok ? 0 : 1);
}
console.log(all === 0 ? "every screen alike" : "screens differ (see build-web/screens-compare/)");
process.exit(all === 0 ? 0 : 1);

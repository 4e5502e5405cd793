// Packages the page: the emscripten output, our HTML and host script, the atlas as WebP parts
// (lossy where the eye cannot tell, colours kept under transparent pixels) and the font texture
// as lossy WebP, the clips as Ogg Vorbis decoded by the browser, icons drawn from the game's
// blocks, the web app manifest and the service worker with this build's file list. The raw
// atlas copy never ships.
//   node web/package.mjs --code DIR --gen DIR --page DIR --out DIR
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const k of ["code", "gen", "page", "out"]) {
  if (!args[k]) throw new Error(`package.mjs: --${k} is missing`);
}
const out = args.out;
const work = path.join(out, "..", "site-work");  // converted files kept between builds
fs.mkdirSync(out, { recursive: true });
fs.mkdirSync(work, { recursive: true });
fs.mkdirSync(path.join(out, "Audios"), { recursive: true });

// Runs `make(to)` only when `from` (or this recipe) is newer than the kept result.
const recipe = fs.statSync(new URL(import.meta.url)).mtimeMs;
function converted(from, name, make) {
  const to = path.join(work, name);
  if (!fs.existsSync(to) || fs.statSync(to).mtimeMs < Math.max(recipe, fs.statSync(from).mtimeMs)) {
    make(to + ".part");
    fs.renameSync(to + ".part", to);
  }
  return to;
}
const copy = (from, name) => fs.copyFileSync(from, path.join(out, name));

// --- code and preloaded data
for (const f of ["cubefall.wasm", "cubefall.data"]) copy(path.join(args.code, f), f);
// The runtime's functions nearly all run during the start: the browser is told so (Chromium's
// compile hint, a comment to others), and compiles them while the script streams in instead of
// one by one on the main thread when first called.
fs.writeFileSync(path.join(out, "cubefall.js"), "//# allFunctionsCalledOnLoad\n" + fs.readFileSync(path.join(args.code, "cubefall.js"), "utf8"));

// --- pictures as pixels: PAM (RGBA) through the WebP tools, which read PNG
function readPam(file) {
  const b = fs.readFileSync(file);
  const end = b.indexOf("ENDHDR\n", 0, "latin1") + 7;
  const head = b.toString("latin1", 0, end);
  const w = Number(/WIDTH (\d+)/.exec(head)[1]), h = Number(/HEIGHT (\d+)/.exec(head)[1]);
  return { w, h, px: Buffer.from(b.subarray(end)) };
}
function writePam(file, { w, h, px }) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P7\nWIDTH ${w}\nHEIGHT ${h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`, "latin1"), px]));
}
function decodeToPam(from, to) {
  if (from.endsWith(".webp")) return execFileSync("dwebp", ["-quiet", from, "-pam", "-o", to]);
  execFileSync("cwebp", ["-quiet", "-lossless", "-exact", "-z", "0", from, "-o", to + ".webp"]);
  execFileSync("dwebp", ["-quiet", to + ".webp", "-pam", "-o", to]);
  fs.unlinkSync(to + ".webp");
}

// SSIM of a sprite as it is seen: both pictures laid over the page's dark backdrop and over white,
// on luma, in 8 x 8 windows; the worse of the two.
function ssim(a, b, r) {
  let worst = 1;
  for (const bg of [[20, 26, 51], [255, 255, 255]]) {
    const luma = (img, x, y) => {
      const o = (y * img.w + x) * 4, al = img.px[o + 3] / 255;
      const c = (k) => img.px[o + k] * al + bg[k] * (1 - al);
      return 0.299 * c(0) + 0.587 * c(1) + 0.114 * c(2);
    };
    let sum = 0, n = 0;
    for (let y0 = r.y; y0 + 8 <= r.y + r.h; y0 += 4) {
      for (let x0 = r.x; x0 + 8 <= r.x + r.w; x0 += 4) {
        let ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
        for (let y = y0; y < y0 + 8; y++) for (let x = x0; x < x0 + 8; x++) { ma += luma(a, x, y); mb += luma(b, x, y); }
        ma /= 64; mb /= 64;
        for (let y = y0; y < y0 + 8; y++) for (let x = x0; x < x0 + 8; x++) {
          const da = luma(a, x, y) - ma, db = luma(b, x, y) - mb;
          va += da * da; vb += db * db; cov += da * db;
        }
        va /= 63; vb /= 63; cov /= 63;
        const c1 = (0.01 * 255) ** 2, c2 = (0.03 * 255) ** 2;
        sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
        n++;
      }
    }
    if (n) worst = Math.min(worst, sum / n);
  }
  return worst;
}

// --- atlas: the pictures lossy where the eye cannot tell, the rest lossless, shipped as parts the
// browser decodes side by side (one 1024 x 2048 picture takes a core 50-60 ms; eight bands of it
// decode at once). A sprite goes lossy when its SSIM against the lossless picture, as its bands
// decode, stays at or above the bar. The lossy bands hold those sprites (each with its padding),
// a band with none of them is left out (the texture starts empty); every other sprite is a
// lossless part of its own laid over them. The parts travel in one file, `atlas.pack`: the WebP
// files one after the other, where each starts and ends in the build's table (web/page.js).
const LOSSY_QUALITY = 85, SSIM_BAR = 0.99, PADDING = 2, BAND = 256;
const atlasPng = path.join(args.gen, "atlas.png");
const atlasTable = JSON.parse(fs.readFileSync(path.join(args.gen, "atlas.json"), "utf8"));
const lossyArgs = ["-quiet", "-q", String(LOSSY_QUALITY), "-m", "6", "-sharp_yuv", "-alpha_q", "100", "-exact"];
function cut(img, r) {
  const px = Buffer.alloc(r.w * r.h * 4);
  for (let y = 0; y < r.h; y++) img.px.copy(px, y * r.w * 4, ((r.y + y) * img.w + r.x) * 4, ((r.y + y) * img.w + r.x + r.w) * 4);
  return { w: r.w, h: r.h, px };
}
function paste(img, part, x, y) {
  for (let k = 0; k < part.h; k++) part.px.copy(img.px, ((y + k) * img.w + x) * 4, k * part.w * 4, (k + 1) * part.w * 4);
}
// Bands of `img` encoded lossy, decoded back and put together: what the page's texture holds.
function lossyBands(img, prefix) {
  const back = { w: img.w, h: img.h, px: Buffer.alloc(img.px.length) }, bands = [];
  for (let y = 0; y < img.h; y += BAND) {
    const r = { x: 0, y, w: img.w, h: Math.min(BAND, img.h - y) };
    const band = cut(img, r);
    if (!band.px.some((v, i) => i % 4 === 3 && v !== 0)) continue;  // nothing drawn there
    const pam = `${prefix}-${y}.pam`, webp = `${prefix}-${y}.webp`;
    writePam(pam, band);
    execFileSync("cwebp", [...lossyArgs, pam, "-o", webp]);
    decodeToPam(webp, pam);
    paste(back, readPam(pam), 0, y);
    fs.unlinkSync(pam);
    bands.push({ ...r, file: webp });
  }
  return { back, bands };
}
const atlasParts = converted(atlasPng, "atlas-parts.json", (to) => {
  const orig = path.join(work, "atlas.pam");
  decodeToPam(atlasPng, orig);
  const a = readPam(orig);
  fs.unlinkSync(orig);
  const trial = lossyBands(a, path.join(work, "atlas-trial"));
  for (const band of trial.bands) fs.unlinkSync(band.file);
  const lossy = [], kept = [];
  for (const [name, r] of Object.entries(atlasTable.sprites).sort(([x], [y]) => (x < y ? -1 : 1))) {
    const score = ssim(a, trial.back, r);
    const piece = { name, x: Math.max(0, r.x - PADDING), y: Math.max(0, r.y - PADDING), ssim: score };
    piece.w = Math.min(a.w, r.x + r.w + PADDING) - piece.x;
    piece.h = Math.min(a.h, r.y + r.h + PADDING) - piece.y;
    (score >= SSIM_BAR ? lossy : kept).push(piece);
  }
  // The bands with only the lossy sprites (the kept ones cleared), then each kept sprite.
  const base = { w: a.w, h: a.h, px: Buffer.alloc(a.px.length) };
  for (const p of lossy) paste(base, cut(a, p), p.x, p.y);
  const parts = lossyBands(base, path.join(work, "atlas-band")).bands;
  for (const p of kept) {
    const pam = path.join(work, `atlas-sharp-${p.name}.pam`), webp = path.join(work, `atlas-sharp-${p.name}.webp`);
    writePam(pam, cut(a, p));
    execFileSync("cwebp", ["-quiet", "-lossless", "-exact", "-z", "9", pam, "-o", webp]);
    fs.unlinkSync(pam);
    parts.push({ x: p.x, y: p.y, w: p.w, h: p.h, file: webp });
  }
  // One after the other in one file; each part's place in it.
  const bodies = parts.map((p) => fs.readFileSync(p.file));
  fs.writeFileSync(path.join(work, "atlas.pack"), Buffer.concat(bodies));
  let at = 0;
  const table = parts.map((p, i) => { const e = { x: p.x, y: p.y, w: p.w, h: p.h, at, size: bodies[i].length }; at += bodies[i].length; return e; });
  for (const p of parts) fs.unlinkSync(p.file);
  // What the eye gets, for the documentation: every sprite's SSIM.
  fs.writeFileSync(path.join(work, "atlas-ssim.txt"), lossy.concat(kept)
    .map((p) => `${p.name.padEnd(20)} ${p.w}x${p.h} SSIM ${p.ssim.toFixed(4)} ${lossy.includes(p) ? "lossy" : "kept lossless"}`).join("\n") + "\n");
  fs.writeFileSync(to, JSON.stringify({ width: a.w, height: a.h, parts: table }));
});
const atlasBuild = JSON.parse(fs.readFileSync(atlasParts, "utf8"));
const atlasFiles = ["atlas.pack"];
copy(path.join(work, "atlas.pack"), "atlas.pack");

// --- the font's distance field, a grey picture: lossy (a distance field is smooth, and the
// text's edge is where it crosses one value); the page moves the grey into the one-channel
// texture the renderer takes.
const fontPng = path.join(args.gen, "font.png");
copy(converted(fontPng, "font.webp", (to) =>
  execFileSync("cwebp", ["-quiet", "-q", "85", "-m", "6", fontPng, "-o", to])), "font.webp");

// --- clips: the generator's .ogg when it makes one, else ours from its WAV. Lengths come from
// the WAV (its exact sample count), so the game's timing is the desktop's and the music's loop
// point is exact whatever padding the encoder adds.
function wavInfo(file) {
  const b = fs.readFileSync(file);
  if (b.toString("latin1", 0, 4) !== "RIFF" || b.toString("latin1", 8, 12) !== "WAVE") throw new Error(`${file}: not a WAV`);
  let channels = 0, rate = 0, bits = 0;
  for (let at = 12; at + 8 <= b.length;) {
    const id = b.toString("latin1", at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === "fmt ") { channels = b.readUInt16LE(at + 10); rate = b.readUInt32LE(at + 12); bits = b.readUInt16LE(at + 22); }
    if (id === "data") return { rate, samples: size / (channels * bits / 8) };
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data chunk`);
}
function oggInfo(file) {
  // The rate from the identification header, the length from the last page's granule.
  const b = fs.readFileSync(file);
  const rate = b.readUInt32LE(b.indexOf("vorbis", 0, "latin1") + 11);
  const last = b.lastIndexOf("OggS", b.length, "latin1");
  return { rate, samples: Number(b.readBigUInt64LE(last + 6)) };
}
const clips = {};
const audios = path.join(args.gen, "Audios");
const names = new Set(fs.readdirSync(audios).filter((f) => /\.(wav|ogg)$/.test(f)).map((f) => f.replace(/\.\w+$/, "")));
for (const name of [...names].sort()) {
  const wav = path.join(audios, name + ".wav"), givenOgg = path.join(audios, name + ".ogg");
  let ogg, info;
  if (fs.existsSync(givenOgg)) {
    ogg = givenOgg;
    info = fs.existsSync(wav) ? wavInfo(wav) : oggInfo(givenOgg);
  } else {
    ogg = converted(wav, name + ".ogg", (to) => execFileSync("oggenc", ["-Q", "-q", "3", wav, "-o", to]));
    info = wavInfo(wav);
  }
  copy(ogg, `Audios/${name}.ogg`);
  clips[`Audios/${name}`] = { file: `Audios/${name}.ogg`, samples: info.samples, rate: info.rate, length: info.samples / info.rate };
}

// --- icons: four of the game's blocks on a rounded dark plate, cut from the atlas.
function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function encodePng(w, h, rgba) {
  // Every row Paeth-filtered: the icons' smooth shading compresses several times better.
  const stride = w * 4, raw = Buffer.alloc((stride + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (stride + 1)] = 4;
    for (let i = 0; i < stride; i++) {
      const at = y * stride + i;
      const a = i >= 4 ? rgba[at - 4] : 0, b = y > 0 ? rgba[at - stride] : 0, c = i >= 4 && y > 0 ? rgba[at - stride - 4] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      raw[y * (stride + 1) + 1 + i] = (rgba[at] - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 255;
    }
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 6;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr),
    chunk("IDAT", zlib.deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}
function sprite(name) {
  const table = JSON.parse(fs.readFileSync(path.join(args.gen, "atlas.json"), "utf8"));
  const r = table.sprites[name];
  if (!r) throw new Error(`atlas.json has no sprite ${name}`);
  const pam = converted(atlasPng, `${name}.pam`, (to) => {
    const cut = to + ".webp";
    execFileSync("cwebp", ["-quiet", "-lossless", "-exact", "-crop", `${r.x}`, `${r.y}`, `${r.w}`, `${r.h}`, atlasPng, "-o", cut]);
    execFileSync("dwebp", ["-quiet", cut, "-pam", "-o", to]);
    fs.unlinkSync(cut);
  });
  const b = fs.readFileSync(pam);
  const end = b.indexOf("ENDHDR\n", 0, "latin1") + 7;
  return { w: r.w, h: r.h, px: b.subarray(end) };
}
function icon(size) {
  const img = Buffer.alloc(size * size * 4);
  const radius = size * 0.18, pad = size * 0.1, cell = (size - 2 * pad) / 2;
  const blocks = ["cube1", "cube3", "cube4", "cube2"].map(sprite);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      // The plate: a rounded square, its edge smoothed over one pixel.
      const dx = Math.max(radius - x - 0.5, x + 0.5 - (size - radius), 0);
      const dy = Math.max(radius - y - 0.5, y + 0.5 - (size - radius), 0);
      const plate = Math.min(1, Math.max(0, radius - Math.hypot(dx, dy) + 0.5));
      let r = 38, g = 44, b = 92, a = plate;
      const cx = Math.floor((x - pad) / cell), cy = Math.floor((y - pad) / cell);
      if (cx >= 0 && cx < 2 && cy >= 0 && cy < 2) {
        const s = blocks[cy * 2 + cx];
        // Bilinear sample of the block, scaled to its cell.
        const u = (((x - pad) % cell) / cell) * s.w - 0.5, v = (((y - pad) % cell) / cell) * s.h - 0.5;
        const u0 = Math.max(0, Math.floor(u)), v0 = Math.max(0, Math.floor(v));
        const u1 = Math.min(s.w - 1, u0 + 1), v1 = Math.min(s.h - 1, v0 + 1);
        const fu = Math.min(1, Math.max(0, u - u0)), fv = Math.min(1, Math.max(0, v - v0));
        const at = (px, py, c) => s.px[(py * s.w + px) * 4 + c];
        const mix = (c) => (at(u0, v0, c) * (1 - fu) + at(u1, v0, c) * fu) * (1 - fv) + (at(u0, v1, c) * (1 - fu) + at(u1, v1, c) * fu) * fv;
        const sa = mix(3) / 255;
        r = r * (1 - sa) + mix(0) * sa; g = g * (1 - sa) + mix(1) * sa; b = b * (1 - sa) + mix(2) * sa;
      }
      const o = (y * size + x) * 4;
      img[o] = Math.round(r); img[o + 1] = Math.round(g); img[o + 2] = Math.round(b); img[o + 3] = Math.round(a * 255);
    }
  }
  return img;
}
// The small ones as PNG (what every browser and home screen takes for a page's icon); the big
// one, which only an install fetches, as lossy WebP: a fifth of the PNG's bytes.
fs.writeFileSync(path.join(out, "icon-192.png"), encodePng(192, 192, icon(192)));
fs.writeFileSync(path.join(out, "icon-32.png"), encodePng(32, 32, icon(32)));  // the tab's, fetched at every start
{
  const pam = path.join(work, "icon-512.pam");
  writePam(pam, { w: 512, h: 512, px: icon(512) });
  execFileSync("cwebp", ["-quiet", "-q", "90", "-m", "6", "-alpha_q", "100", pam, "-o", path.join(out, "icon-512.webp")]);
  fs.unlinkSync(pam);
}

// --- manifest
fs.writeFileSync(path.join(out, "manifest.webmanifest"), JSON.stringify({
  name: "Cubefall", short_name: "Cubefall", start_url: "./", scope: "./", display: "standalone",
  orientation: "portrait", background_color: "#141a33", theme_color: "#141a33",
  icons: [{ src: "icon-192.png", sizes: "192x192", type: "image/png", purpose: "any" },
    { src: "icon-512.webp", sizes: "512x512", type: "image/webp", purpose: "any" }],
}, null, 2) + "\n");

// --- page, host script, service worker: stamped with this build's version and file list
copy(path.join(args.page, "page.js"), "page.js");
copy(path.join(args.page, "page.css"), "page.css");
const shipped = ["cubefall.js", "cubefall.wasm", "cubefall.data", ...atlasFiles, "font.webp", "page.js", "page.css",
  "manifest.webmanifest", "icon-32.png", "icon-192.png", "icon-512.webp", ...Object.values(clips).map((c) => c.file)];
const hash = createHash("sha256");
const sizes = {};
for (const f of shipped) {
  const b = fs.readFileSync(path.join(out, f));
  hash.update(f).update(b);
  sizes[f] = b.length;
}
const html = fs.readFileSync(path.join(args.page, "index.html"), "utf8");
hash.update(html).update(fs.readFileSync(path.join(args.page, "sw.js")));
const version = hash.digest("hex").slice(0, 16);
const build = { version, sizes, clips, atlas: atlasBuild };
fs.writeFileSync(path.join(out, "index.html"), html.replace("__CUBEFALL_BUILD__", JSON.stringify(build)));
fs.writeFileSync(path.join(out, "sw.js"), fs.readFileSync(path.join(args.page, "sw.js"), "utf8")
  .replace("__CUBEFALL_VERSION__", version)
  .replace("__CUBEFALL_FILES__", JSON.stringify(["./", ...shipped])));
// Precompressed beside each file that compresses: brotli and gzip at their best, so a server sends
// them as they are (web/serve.mjs; docs/web.md says what another host needs).
const COMPRESSIBLE = /\.(html|js|css|json|webmanifest|wasm|data)$/;
const precompressed = [];
for (const f of [...shipped, "index.html", "sw.js"].filter((f) => COMPRESSIBLE.test(f))) {
  const b = fs.readFileSync(path.join(out, f));
  fs.writeFileSync(path.join(out, f + ".br"), zlib.brotliCompressSync(b, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } }));
  fs.writeFileSync(path.join(out, f + ".gz"), zlib.gzipSync(b, { level: 9 }));
  precompressed.push(f + ".br", f + ".gz");
}
// What a previous build left that this one no longer ships.
const keep = new Set([...shipped, "index.html", "sw.js", ...precompressed]);
for (const f of fs.readdirSync(out)) if (!keep.has(f) && fs.statSync(path.join(out, f)).isFile()) fs.unlinkSync(path.join(out, f));
for (const f of fs.readdirSync(path.join(out, "Audios"))) if (!keep.has(`Audios/${f}`)) fs.unlinkSync(path.join(out, "Audios", f));
console.log(`cubefall: page ${version}, ${Object.values(sizes).reduce((a, b) => a + b, 0)} bytes in ${shipped.length + 2} files`);

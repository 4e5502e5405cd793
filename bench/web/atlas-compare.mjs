// The atlas as the page ships it beside the lossless picture, for the eye: a few sprites, the
// lossless one left and the shipped one right, enlarged 3 times (each pixel a 3 x 3 square), with
// each sprite's SSIM as web/package.mjs computed it. Build the page first, then:
//   node bench/web/atlas-compare.mjs [NAME...]     writes build-web/atlas-compare.png
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const SITE = process.env.CUBEFALL_SITE || path.join(ROOT, "build-web/site");
const GEN = process.env.CUBEFALL_GEN || path.join(ROOT, "build-web/native/assets");
const names = process.argv.length > 2 ? process.argv.slice(2) : ["cube3", "cube5", "menu_logo", "bg_game", "btn_green", "ui_panel"];
const tmp = fs.mkdtempSync(path.join(ROOT, "build-web/compare-"));

function pam(file) {
  const b = fs.readFileSync(file);
  const end = b.indexOf("ENDHDR\n", 0, "latin1") + 7;
  const head = b.toString("latin1", 0, end);
  return { w: Number(/WIDTH (\d+)/.exec(head)[1]), h: Number(/HEIGHT (\d+)/.exec(head)[1]), px: b.subarray(end) };
}
function decode(file) {
  const out = path.join(tmp, path.basename(file) + ".pam");
  if (file.endsWith(".png")) {
    execFileSync("cwebp", ["-quiet", "-lossless", "-exact", "-z", "0", file, "-o", out + ".webp"]);
    execFileSync("dwebp", ["-quiet", out + ".webp", "-pam", "-o", out]);
  } else execFileSync("dwebp", ["-quiet", file, "-pam", "-o", out]);
  return pam(out);
}
const table = JSON.parse(fs.readFileSync(path.join(GEN, "atlas.json"), "utf8")).sprites;
const build = JSON.parse(fs.readFileSync(path.join(SITE, "index.html"), "utf8").match(/CUBEFALL_BUILD = (\{.*\});/)[1]);
const lossless = decode(path.join(GEN, "atlas.png"));
// The parts laid into an empty picture where they stand, as the page lays them into its texture.
const pack = fs.readFileSync(path.join(SITE, "atlas.pack"));
const shipped = { w: build.atlas.width, h: build.atlas.height, px: Buffer.alloc(build.atlas.width * build.atlas.height * 4) };
build.atlas.parts.forEach((p, i) => {
  const file = path.join(tmp, `part-${i}.webp`);
  fs.writeFileSync(file, pack.subarray(p.at, p.at + p.size));
  const part = decode(file);
  for (let y = 0; y < p.h; y++) part.px.copy(shipped.px, ((p.y + y) * shipped.w + p.x) * 4, y * p.w * 4, (y + 1) * p.w * 4);
});
const Z = 3, GAP = 12, BG = [20, 26, 51];
const rows = names.map((n) => { if (!table[n]) throw new Error("no sprite " + n); return table[n]; });
const W = Math.max(...rows.map((r) => r.w)) * Z * 2 + GAP * 3, H = rows.reduce((n, r) => n + r.h * Z + GAP, GAP);
const img = Buffer.alloc(W * H * 4);
for (let i = 0; i < W * H; i++) img.set([...BG, 255], i * 4);
let top = GAP;
for (const r of rows) {
  for (const [k, src] of [[0, lossless], [1, shipped]]) {
    const left = GAP + k * (r.w * Z + GAP);
    for (let y = 0; y < r.h * Z; y++) for (let x = 0; x < r.w * Z; x++) {
      const o = ((r.y + Math.floor(y / Z)) * src.w + r.x + Math.floor(x / Z)) * 4, a = src.px[o + 3] / 255;
      const d = ((top + y) * W + left + x) * 4;
      for (let c = 0; c < 3; c++) img[d + c] = Math.round(src.px[o + c] * a + BG[c] * (1 - a));
    }
  }
  top += r.h * Z + GAP;
}
const raw = Buffer.alloc((W * 4 + 1) * H);
for (let y = 0; y < H; y++) img.copy(raw, y * (W * 4 + 1) + 1, y * W * 4, (y + 1) * W * 4);
const crcTable = [...Array(256)].map((_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
const crc = (b) => { let c = 0xffffffff; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
const chunk = (type, data) => {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const c = Buffer.alloc(4); c.writeUInt32BE(crc(td));
  return Buffer.concat([len, td, c]);
};
const ihdr = Buffer.alloc(13); ihdr.writeUInt32BE(W, 0); ihdr.writeUInt32BE(H, 4); ihdr[8] = 8; ihdr[9] = 6;
const outFile = path.join(ROOT, "build-web/atlas-compare.png");
fs.writeFileSync(outFile, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr),
  chunk("IDAT", zlib.deflateSync(raw, { level: 6 })), chunk("IEND", Buffer.alloc(0))]));
fs.rmSync(tmp, { recursive: true, force: true });
const ssim = fs.existsSync(path.join(SITE, "../site-work/atlas-ssim.txt")) ? fs.readFileSync(path.join(SITE, "../site-work/atlas-ssim.txt"), "utf8") : "";
for (const n of names) console.log(ssim.split("\n").find((l) => l.startsWith(n + " ")) || n);
console.log(`lossless left, shipped right, x${Z}: ${outFile}`);

// SSIM of two pictures of the same size as the eye takes them: on luma, in 8 x 8 windows every 4
// pixels (as web/package.mjs measures the atlas's sprites), the mean over the picture and the
// worst 96 x 96 tile (small text or an edge that went soft shows there, where the mean hides it).
//   node bench/web/ssim.mjs A.png B.png
import fs from "node:fs";
import { decodePng } from "../../tests/web/png.mjs";

const WIN = 8, STEP = 4, TILE = 96;

// Summed-area table of f over the picture: (w + 1) x (h + 1).
function integral(w, h, f) {
  const t = new Float64Array((w + 1) * (h + 1));
  for (let y = 0; y < h; y++) {
    let row = 0;
    for (let x = 0; x < w; x++) {
      row += f(y * w + x);
      t[(y + 1) * (w + 1) + x + 1] = t[y * (w + 1) + x + 1] + row;
    }
  }
  return t;
}

// `a`, `b`: { width, height, px } (RGBA rows, as decodePng gives them).
export function ssim(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width} x ${a.height} and ${b.width} x ${b.height}`);
  const w = a.width, h = a.height;
  const luma = (img) => { const l = new Float64Array(w * h); for (let i = 0; i < w * h; i++) l[i] = 0.299 * img.px[4 * i] + 0.587 * img.px[4 * i + 1] + 0.114 * img.px[4 * i + 2]; return l; };
  const la = luma(a), lb = luma(b);
  const sa = integral(w, h, (i) => la[i]), sb = integral(w, h, (i) => lb[i]);
  const saa = integral(w, h, (i) => la[i] * la[i]), sbb = integral(w, h, (i) => lb[i] * lb[i]), sab = integral(w, h, (i) => la[i] * lb[i]);
  const box = (t, x, y) => t[(y + WIN) * (w + 1) + x + WIN] - t[y * (w + 1) + x + WIN] - t[(y + WIN) * (w + 1) + x] + t[y * (w + 1) + x];
  const n = WIN * WIN, c1 = (0.01 * 255) ** 2, c2 = (0.03 * 255) ** 2;
  const tw = Math.ceil(w / TILE), tiles = new Float64Array(tw * Math.ceil(h / TILE)), counts = new Float64Array(tiles.length);
  let sum = 0, count = 0;
  for (let y = 0; y + WIN <= h; y += STEP) {
    for (let x = 0; x + WIN <= w; x += STEP) {
      const ma = box(sa, x, y) / n, mb = box(sb, x, y) / n;
      const va = (box(saa, x, y) - n * ma * ma) / (n - 1), vb = (box(sbb, x, y) - n * mb * mb) / (n - 1);
      const cov = (box(sab, x, y) - n * ma * mb) / (n - 1);
      const s = ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      sum += s;
      count++;
      const k = Math.floor(y / TILE) * tw + Math.floor(x / TILE);
      tiles[k] += s;
      counts[k]++;
    }
  }
  let worst = 1, worstAt = [0, 0];
  for (let k = 0; k < tiles.length; k++) {
    if (!counts[k]) continue;
    const s = tiles[k] / counts[k];
    if (s < worst) { worst = s; worstAt = [(k % tw) * TILE, Math.floor(k / tw) * TILE]; }
  }
  return { mean: sum / count, worst, worstAt };
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split("/").pop())) {
  const [fa, fb] = process.argv.slice(2);
  if (!fb) { console.error("usage: node bench/web/ssim.mjs A.png B.png"); process.exit(2); }
  const r = ssim(decodePng(fs.readFileSync(fa)), decodePng(fs.readFileSync(fb)));
  console.log(`SSIM ${r.mean.toFixed(4)}, worst ${TILE} x ${TILE} tile ${r.worst.toFixed(4)} at ${r.worstAt.join(", ")}`);
}

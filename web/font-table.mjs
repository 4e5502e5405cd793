// The font table in the form the page reads without parsing text: font.json's numbers as
// little-endian 32-bit values (platform/gles2/BakedFont.cpp, LoadCompact, reads it back).
//   node web/font-table.mjs font.json font.bin
// Layout: "CFT1", glyph count, kerning count (u32); size, lineHeight, ascent, descent, width,
// height, sdf padding, onedge, scale (f32); per glyph its code point (u32) and x, y, w, h,
// xoff, yoff, advance (f32); per kerning pair both code points (u32) and the adjustment (f32).
// Each number is rounded to float once, from the double the text denotes, as the JSON reader does.
import fs from "node:fs";

export function compactFont(font) {
  const glyphs = Object.entries(font.glyphs || {});
  const kerning = Object.entries(font.kerning || {});
  const view = new DataView(new ArrayBuffer(12 + 9 * 4 + glyphs.length * 32 + kerning.length * 12));
  let at = 0;
  const u32 = (v) => {
    if (!Number.isInteger(v) || v < 0 || v > 0xffffffff) throw new Error(`font table: ${v} is no code point or count`);
    view.setUint32(at, v, true); at += 4;
  };
  const f32 = (v, what) => {
    if (typeof v !== "number" || !Number.isFinite(v)) throw new Error(`font table: ${what} needs a number`);
    view.setFloat32(at, v, true); at += 4;
  };
  const code = (text) => { if (!/^\d+$/.test(text)) throw new Error(`font table: "${text}" is no decimal code point`); return Number(text); };
  for (const c of "CFT1") view.setUint8(at++, c.charCodeAt(0));
  u32(glyphs.length);
  u32(kerning.length);
  for (const k of ["size", "lineHeight", "ascent", "descent", "width", "height"]) f32(font[k], k);
  for (const k of ["padding", "onedge", "scale"]) f32((font.sdf || {})[k], "sdf " + k);
  for (const [key, g] of glyphs) {
    u32(code(key));
    for (const k of ["x", "y", "w", "h", "xoff", "yoff", "advance"]) f32(g[k], `glyph ${key} ${k}`);
  }
  for (const [key, adj] of kerning) {
    const [a, b, more] = key.split(",");
    if (b === undefined || more !== undefined) throw new Error(`font table: kerning ${key} needs "first,second"`);
    u32(code(a));
    u32(code(b));
    f32(adj, `kerning ${key}`);
  }
  return new Uint8Array(view.buffer);
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const [from, to] = process.argv.slice(2);
  if (!from || !to) { console.error("usage: node web/font-table.mjs font.json font.bin"); process.exit(2); }
  fs.writeFileSync(to, compactFont(JSON.parse(fs.readFileSync(from, "utf8"))));
}

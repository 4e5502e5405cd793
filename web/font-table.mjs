// The font table in the form the page reads without parsing text: font.json's numbers as
// little-endian 32-bit values (platform/gles2/BakedFont.cpp, LoadCompact, reads it back).
//   node web/font-table.mjs font.json font.bin
// Layout: "CFT1", glyph count, kerning count (u32); size, lineHeight, ascent, descent, width,
// height, sdf padding, onedge, scale (f32); per glyph its code point (u32) and x, y, w, h,
// xoff, yoff, advance (f32); per kerning pair both code points (u32) and the adjustment (f32).
// Each number is rounded to float once, from the double the text denotes, as the JSON reader does.
import { TableWriter, runAsTool } from "./table-bytes.mjs";

export function compactFont(font) {
  const glyphs = Object.entries(font.glyphs || {});
  const kerning = Object.entries(font.kerning || {});
  const out = new TableWriter("CFT1");
  const u32 = (v) => {
    if (!Number.isInteger(v) || v < 0 || v > 0xffffffff) throw new Error(`font table: ${v} is no code point or count`);
    out.u32(v);
  };
  const f32 = (v, what) => {
    if (typeof v !== "number" || !Number.isFinite(v)) throw new Error(`font table: ${what} needs a number`);
    out.f32(v);
  };
  const code = (text) => { if (!/^\d+$/.test(text)) throw new Error(`font table: "${text}" is no decimal code point`); return Number(text); };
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
  return out.bytes();
}

runAsTool(import.meta, "node web/font-table.mjs font.json font.bin", compactFont);

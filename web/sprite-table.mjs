// The sprite list (assets/sprites.json) in the form the page reads without parsing text: the
// names, natural sizes and symbol-font glyphs the game looks up (platform/core/SpriteCatalog.cpp,
// LoadCompact, reads it back).
//   node web/sprite-table.mjs sprites.json sprites.bin
// Layout: "CSL1", sprite count, glyph count (u32); per sprite its name (u16 length in bytes, then
// UTF-8), width, height (u16, whole pixels 1..2048); per glyph its name and its sprite's name.
import { TableWriter, runAsTool } from "./table-bytes.mjs";

export function compactSprites(list) {
  if (!list || typeof list.sprites !== "object" || list.sprites === null) throw new Error('sprite table: needs an object "sprites"');
  const sprites = Object.entries(list.sprites), glyphs = Object.entries(list.glyphs || {});
  const text = (s, what) => {
    const b = Buffer.from(String(s), "utf8");
    if (b.length === 0 || b.length > 0xffff) throw new Error(`sprite table: ${what} "${s}" is empty or too long`);
    return b;
  };
  const out = new TableWriter("CSL1");
  const name = (s, what) => out.name(text(s, what));
  out.u32(sprites.length);
  out.u32(glyphs.length);
  for (const [n, size] of sprites) {
    if (!Array.isArray(size) || size.length !== 2 || !size.every((v) => Number.isInteger(v) && v >= 1 && v <= 2048))
      throw new Error(`sprite table: sprite ${n} needs [width, height] in whole pixels, 1..2048`);
    name(n, "sprite");
    out.u16(size[0]);
    out.u16(size[1]);
  }
  for (const [g, sprite] of glyphs) {
    if (typeof sprite !== "string" || !(sprite in list.sprites)) throw new Error(`sprite table: glyph ${g} names no listed sprite`);
    name(g, "glyph");
    name(sprite, "sprite");
  }
  return out.bytes();
}

runAsTool(import.meta, "node web/sprite-table.mjs sprites.json sprites.bin", compactSprites);

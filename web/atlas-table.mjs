// The atlas table in the form the page reads without parsing text: atlas.json's sprites as
// little-endian values (platform/gles2/AtlasTableCompact.cpp reads it back).
//   node web/atlas-table.mjs atlas.json atlas.bin
// Layout: "CAT1", width, height, sprite count (u32); per sprite its name's length in bytes (u16),
// the name (UTF-8), x, y, w, h (f32, each rounded to float once, as the JSON reader rounds it)
// and whether it is opaque (u8, 0 or 1).
import { TableWriter, runAsTool } from "./table-bytes.mjs";

export function compactAtlas(atlas) {
  const size = (v, what) => {
    if (!Number.isInteger(v) || v <= 0 || v > 0xffffffff) throw new Error(`atlas table: ${what} must be a positive whole number`);
    return v;
  };
  const width = size(atlas.width, "width"), height = size(atlas.height, "height");
  if (!atlas.sprites || typeof atlas.sprites !== "object") throw new Error("atlas table: no sprites");
  const sprites = Object.entries(atlas.sprites).map(([name, r]) => {
    const bytes = Buffer.from(name, "utf8");
    if (bytes.length === 0 || bytes.length > 0xffff) throw new Error(`atlas table: sprite name "${name}" is empty or too long`);
    for (const k of ["x", "y", "w", "h"])
      if (typeof r[k] !== "number" || !Number.isFinite(r[k])) throw new Error(`atlas table: sprite ${name} ${k} needs a number`);
    if (r.opaque !== undefined && typeof r.opaque !== "boolean") throw new Error(`atlas table: sprite ${name} opaque must be true or false`);
    return { bytes, r };
  });
  const out = new TableWriter("CAT1");
  for (const v of [width, height, sprites.length]) out.u32(v);
  for (const { bytes, r } of sprites) {
    out.name(bytes);
    for (const k of ["x", "y", "w", "h"]) out.f32(r[k]);
    out.u8(r.opaque ? 1 : 0);
  }
  return out.bytes();
}

runAsTool(import.meta, "node web/atlas-table.mjs atlas.json atlas.bin", compactAtlas);

// The atlas table in the form the page reads without parsing text: atlas.json's sprites as
// little-endian values (platform/gles2/AtlasTableCompact.cpp reads it back).
//   node web/atlas-table.mjs atlas.json atlas.bin
// Layout: "CAT1", width, height, sprite count (u32); per sprite its name's length in bytes (u16),
// the name (UTF-8), x, y, w, h (f32, each rounded to float once, as the JSON reader rounds it)
// and whether it is opaque (u8, 0 or 1).
import fs from "node:fs";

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
  const view = new DataView(new ArrayBuffer(16 + sprites.reduce((n, s) => n + 2 + s.bytes.length + 17, 0)));
  let at = 0;
  for (const c of "CAT1") view.setUint8(at++, c.charCodeAt(0));
  for (const v of [width, height, sprites.length]) { view.setUint32(at, v, true); at += 4; }
  for (const { bytes, r } of sprites) {
    view.setUint16(at, bytes.length, true); at += 2;
    new Uint8Array(view.buffer, at, bytes.length).set(bytes); at += bytes.length;
    for (const k of ["x", "y", "w", "h"]) { view.setFloat32(at, r[k], true); at += 4; }
    view.setUint8(at++, r.opaque ? 1 : 0);
  }
  return new Uint8Array(view.buffer);
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) {
  const [from, to] = process.argv.slice(2);
  if (!from || !to) { console.error("usage: node web/atlas-table.mjs atlas.json atlas.bin"); process.exit(2); }
  fs.writeFileSync(to, compactAtlas(JSON.parse(fs.readFileSync(from, "utf8"))));
}

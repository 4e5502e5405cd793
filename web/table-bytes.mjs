// What the build's table makers share: little-endian tables as the page's code reads them back
// (platform/core/Bytes.h), and running one as `node web/NAME-table.mjs FROM.json TO.bin`.
import fs from "node:fs";

export class TableWriter {
  constructor(magic) { this.parts = [Buffer.from(magic, "latin1")]; }
  u8(v) { this.parts.push(Buffer.of(v)); }
  u16(v) { const b = Buffer.alloc(2); b.writeUInt16LE(v); this.parts.push(b); }
  u32(v) { const b = Buffer.alloc(4); b.writeUInt32LE(v); this.parts.push(b); }
  // Rounded to float once, from the double the JSON denotes, as the game's JSON reader rounds it.
  f32(v) { const b = Buffer.alloc(4); b.writeFloatLE(v); this.parts.push(b); }
  // A name: its length in bytes (u16), then its UTF-8 bytes.
  name(bytes) { this.u16(bytes.length); this.parts.push(bytes); }
  bytes() { return new Uint8Array(Buffer.concat(this.parts)); }
}

// Converts FROM.json into TO.bin with `convert` when `meta`'s file is the one node was run with.
export function runAsTool(meta, usage, convert) {
  if (!process.argv[1] || meta.url !== new URL(`file://${process.argv[1]}`).href) return;
  const [from, to] = process.argv.slice(2);
  if (!from || !to) { console.error("usage: " + usage); process.exit(2); }
  fs.writeFileSync(to, convert(JSON.parse(fs.readFileSync(from, "utf8"))));
}

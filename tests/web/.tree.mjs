import { launch, phone, startServer, waitFirstFrame } from "./harness.mjs";
const site = await startServer();
const browser = await launch();
const ctx = await phone(browser);
const page = await ctx.newPage();
const cdp = await ctx.newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 50 });
await cdp.send("Profiler.start");
await page.goto(site.url + "?no-sw");
await waitFirstFrame(page);
const { profile } = await cdp.send("Profiler.stop");
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const dt = (profile.endTime - profile.startTime) / profile.samples.length / 1000;
const count = new Map();
for (const s of profile.samples) count.set(s, (count.get(s) || 0) + 1);
const total = (n) => (count.get(n.id) || 0) * dt + (n.children || []).reduce((a, c) => a + total(byId.get(c)), 0);
const name = (n) => (n.callFrame.functionName || "(anon)").replace(/std::__2::|nlohmann::json_abi_v3_11_2::|basic_string<char, char_traits<char>, allocator<char> >/g, "").slice(0, 100);
const show = (n, depth, max) => {
  const t = total(n);
  if (t < 1.5) return;
  console.log(" ".repeat(depth * 2) + t.toFixed(1) + " " + name(n));
  if (depth < max) for (const c of (n.children || []).map((c) => byId.get(c)).sort((a, b) => total(b) - total(a))) show(c, depth + 1, max);
};
const find = (n, f) => { if (f(n)) return n; for (const c of n.children || []) { const r = find(byId.get(c), f); if (r) return r; } };
for (const fn of (process.env.FNS || "ReadFile,LoadTemplate,RunStarts").split(",")) { const n = find(profile.nodes[0], (x) => name(x).startsWith(fn) || name(x).includes(fn)); if (n) show(n, 0, Number(process.env.DEPTH || 3)); }
const m = find(profile.nodes[0], (x) => name(x) === "main"); if (m) show(m, 0, 1);
await browser.close(); site.server.close();

import { launch, phone, startServer, waitFirstFrame } from "./harness.mjs";
const site = await startServer();
const browser = await launch();
const agg = {}, self = {};
for (let run = 0; run < 3; run++) {
const ctx = await phone(browser);
const page = await ctx.newPage();
const cdp = await ctx.newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
await cdp.send("Profiler.start");
await page.goto(site.url + "?no-sw");
await waitFirstFrame(page);
const { profile } = await cdp.send("Profiler.stop");
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const dt = (profile.endTime - profile.startTime) / profile.samples.length / 1000;
const count = new Map();
for (const s of profile.samples) count.set(s, (count.get(s) || 0) + 1);
const incl = (n, stack) => {
  let t = (count.get(n.id) || 0) * dt;
  const name = n.callFrame.functionName || "(anon " + n.callFrame.url.split("/").pop() + ":" + n.callFrame.lineNumber + ")";
  self[name] = (self[name] || 0) + t;
  const inner = new Set(stack); 
  for (const c of n.children || []) t += incl(byId.get(c), [...stack, name]);
  if (!stack.includes(name)) agg[name] = (agg[name] || 0) + t;
  return t;
};
incl(profile.nodes[0], []);
await ctx.close();
}
const top = (o, n) => Object.entries(o).sort((a, b) => b[1] - a[1]).slice(0, n).map(([k, v]) => `${(v / 3).toFixed(1).padStart(7)} ms  ${k.slice(0, 110)}`).join("\n");
console.log("INCLUSIVE\n" + top(agg, 70));
console.log("SELF\n" + top(self, 40));
await browser.close(); site.server.close();

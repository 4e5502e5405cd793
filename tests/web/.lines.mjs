import { launch, phone, startServer, waitFirstFrame } from "./harness.mjs";
const site = await startServer();
const browser = await launch();
const lines = {};
for (let run = 0; run < 3; run++) {
const ctx = await phone(browser);
const page = await ctx.newPage();
const cdp = await ctx.newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 50 });
await cdp.send("Profiler.start");
await page.goto(site.url + "?no-sw");
await waitFirstFrame(page);
const { profile } = await cdp.send("Profiler.stop");
const dt = (profile.endTime - profile.startTime) / profile.samples.length / 1000;
for (const n of profile.nodes) {
  if (!/page\.js|cubefall\.js/.test(n.callFrame.url)) continue;
  for (const t of n.positionTicks || []) { const k = n.callFrame.url.split("/").pop() + ":" + t.line + " " + n.callFrame.functionName; lines[k] = (lines[k] || 0) + t.ticks * dt; }
}
await ctx.close();
}
console.log(Object.entries(lines).sort((a, b) => b[1] - a[1]).slice(0, 25).map(([k, v]) => (v / 3).toFixed(1).padStart(6) + " " + k).join("\n"));
await browser.close(); site.server.close();

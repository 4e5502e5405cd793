// Shared by the browser tests and the benchmark: the page served on 127.0.0.1, Debian's
// chromium through playwright-core (headless, WebGL on SwiftShader), or with CUBEFALL_BROWSER=firefox
// Debian's firefox-esr through puppeteer-core (tests/web/firefox.mjs), a phone-sized context.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const SITE = process.env.CUBEFALL_SITE || path.join(ROOT, "build-web/site");

export async function startServer() {
  return serve(SITE, { port: 0, host: "127.0.0.1" });
}

export const FIREFOX = process.env.CUBEFALL_BROWSER === "firefox";

export async function launch() {
  if (FIREFOX) return (await import("./firefox.mjs")).launchFirefox();
  return chromium.launch({
    executablePath: process.env.CUBEFALL_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--autoplay-policy=user-gesture-required", "--disable-dev-shm-usage"],
  });
}

// A phone: 390 x 844 CSS pixels at devicePixelRatio 3, touch.
export async function phone(browser, extra = {}) {
  return browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true, ...extra });
}

// Opens the page and waits for its first drawn frame; the console is kept on `page.logs`. A new
// player's how-to-play pages are closed unless `keepHowToPlay` (a driven page runs frames only
// for its script's commands).
export async function open(context, url, { keepHowToPlay = false } = {}) {
  const page = await context.newPage();
  page.logs = [];
  page.on("console", (m) => page.logs.push(m.text()));
  page.on("pageerror", (e) => page.logs.push("pageerror: " + e.message));
  await page.goto(url);
  await waitFirstFrame(page);
  if (!keepHowToPlay) await closeHowToPlay(page);
  return page;
}

// A new player first sees how to play over the menu; it is closed as a player would, so every
// test starts from the menu.
export async function closeHowToPlay(page) {
  if (!(await command(page, "state")).screens.includes("HowToPlayPopup")) return;
  await popupOpen(page, "HowToPlayPopup");
  await touchButton(page, "HowToPlayPopup", "Close");
  await settle(page, (s) => !s.screens.includes("HowToPlayPopup"));
}

export async function waitFirstFrame(page) {
  await page.waitForFunction(() => window.Cubefall && window.Cubefall.framesDrawn > 0 ||
    !document.getElementById("failure").hidden, null, { timeout: 30000 });
  const failure = await page.evaluate(() => document.getElementById("failure").hidden ? "" : document.getElementById("failure").textContent);
  if (failure) throw new Error(failure + "\n" + page.logs.join("\n"));
}

export const command = (page, line) => page.evaluate((l) => window.Cubefall.command(l), line);

// Canvas units (720 x 1280, origin at the centre, y up) to CSS pixels of the page, letterboxed.
export async function toPage(page, x, y) {
  const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
  const s = Math.min(w / 720, h / 1280);
  return { x: w / 2 + x * s, y: h / 2 - y * s };
}

// A finger on the shown button of that screen and handler (and argument).
export async function touchButton(page, screen, handler, arg) {
  const where = await command(page, `where ${screen} ${handler}${arg ? " " + arg : ""}`);
  if (!where.ok) throw new Error(where.error);
  const p = await toPage(page, where.x, where.y);
  await page.touchscreen.tap(p.x, p.y);
}

// A block rests at (70 column, 70 row) in the board layer, whose origin is (-315, -411).
export async function touchCell(page, row, column) {
  const p = await toPage(page, 70 * column - 315, 70 * row - 411);
  await page.touchscreen.tap(p.x, p.y);
}

// Waits until the game is still: no blocks moving and the condition on the state holds.
export async function settle(page, until = () => true, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await command(page, "state");
    if (!s.flags.cubeIsMoving && until(s)) return s;
    if (Date.now() > end) throw new Error("the game did not settle: " + JSON.stringify(s.flags) + " screens " + JSON.stringify(s.screens));
    await page.waitForTimeout(100);
  }
}

// Waits for the popup of that name to have opened (its opening animation is over), as a
// person would before touching its buttons.
export async function popupOpen(page, name) {
  const s = await settle(page, (t) => t.screens.includes(name));
  await page.waitForTimeout(700);
  return s;
}

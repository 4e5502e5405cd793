// The page in a real browser, played with a finger on a phone-sized screen (390 x 844 CSS
// pixels at devicePixelRatio 3): what a player does, checked against the game's own state
// (the page's driver entry) and, for clears, against the native headless driver.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import os from "node:os";
import { after, before, test } from "node:test";
import { FIREFOX, ROOT, SITE, closeHowToPlay, command, launch, open, phone, popupOpen, settle, startServer, toPage, touchButton, touchCell, waitFirstFrame } from "./harness.mjs";
import { decodePng } from "./png.mjs";
import { serve } from "../../web/serve.mjs";

// The phone's drawing buffer (see the buffer tests below).
const PHONE_BUFFER = [780, 1688];  // 390 x 844 at DPR 3: 1.08 pixels per canvas unit instead of 1.63
const NATIVE = process.env.CUBEFALL_BINARY || path.join(ROOT, "build/cubefall");
const SHOTS = path.join(ROOT, "build-web/screenshots");
let server, url, browser;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
  fs.mkdirSync(SHOTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A phone context for one test, closed whatever happens.
async function withPhone(fn) {
  const context = await phone(browser);
  try { await fn(context); } finally { await context.close(); }
}

// After the first touch the sound is on. Firefox under Xvfb has no audio device to open, so there
// its context, made at the touch, stays suspended; it is only checked to be there.
async function assertSoundStarts(page) {
  if (FIREFOX) await page.waitForFunction(() => !!Cubefall.audio.ctx);
  else await page.waitForFunction(() => Cubefall.audio.ctx && Cubefall.audio.ctx.state === "running");
}

// The bytes as sent, undecoded.
function rawGet(address, headers) {
  return new Promise((resolve, reject) => {
    http.get(address, { headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on("error", reject);
  });
}

const full = (s) => s.flags.isGaming && s.board.every((r) => !r.includes("."));

// A cell of a group of two or more, as [row, column] (state rows are top row first).
function groupCell(board) {
  const at = (r, c) => (r >= 0 && r < 10 && c >= 0 && c < 10 ? board[9 - r][c] : ".");
  for (let r = 0; r < 10; r++)
    for (let c = 0; c < 10; c++)
      if (at(r, c) !== "." && (at(r, c) === at(r + 1, c) || at(r, c) === at(r, c + 1))) return [r, c];
  return null;
}

// What the native driver makes of this board after a tap on that cell.
function nativeAfterTap(board, [r, c]) {
  const answers = execFileSync(NATIVE, ["--headless", "--seed", "1"], {
    input: `board ${board.join("/")}\ntap ${r} ${c}\nadvance 4\nstate\nquit\n`, encoding: "utf8",
  }).trim().split("\n").map((l) => JSON.parse(l));
  for (const a of answers) assert.notEqual(a.ok, false, a.error);
  return answers[3].board;
}

// The screenshot's colour at each block against the game's board: the hue at a point of the
// block's face away from its emblem and its gloss.
const HUES = { R: 355, Y: 50, G: 95, B: 198, P: 290 };
async function assertPictureShows(page, board, name) {
  const png = await page.screenshot({ path: path.join(SHOTS, name) });
  const img = decodePng(png);
  const dpr = await page.evaluate(() => devicePixelRatio);
  const wrong = [];
  for (let r = 0; r < 10; r++) {
    for (let c = 0; c < 10; c++) {
      const want = board[9 - r][c];
      if (want === ".") continue;
      const p = await toPage(page, 70 * c - 315 + 22, 70 * r - 411);
      const [R, G, B] = img.pixel(Math.round(p.x * dpr), Math.round(p.y * dpr));
      const max = Math.max(R, G, B), min = Math.min(R, G, B);
      let hue = 0;
      if (max === min) hue = -1000;
      else if (max === R) hue = (60 * (G - B)) / (max - min);
      else if (max === G) hue = 120 + (60 * (B - R)) / (max - min);
      else hue = 240 + (60 * (R - G)) / (max - min);
      hue = (hue + 360) % 360;
      const diff = Math.min(Math.abs(hue - HUES[want]), 360 - Math.abs(hue - HUES[want]));
      if (diff > 22 || max - min < 90) wrong.push(`${r},${c} ${want} drawn as rgb(${R},${G},${B})`);
    }
  }
  assert.deepEqual(wrong, [], `${name}: blocks drawn in the wrong colour`);
}

// The label on a button is drawn as text: beside the button's centre some, not all, pixels
// are the text's white (no text, or boxes where the glyphs should be, fail).
async function assertTextDrawn(page, screen, handler, name) {
  const where = await command(page, `where ${screen} ${handler}`);
  const img = decodePng(await page.screenshot({ path: path.join(SHOTS, name) }));
  const { w, h, dpr } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight, dpr: devicePixelRatio }));
  const s = Math.min(w / 720, h / 1280);
  let white = 0, all = 0;
  for (let dx = 0; dx <= 130; dx += 2) {
    for (let dy = -18; dy <= 18; dy += 2) {
      const x = (w / 2 + (where.x + dx) * s) * dpr, y = (h / 2 - (where.y + dy) * s) * dpr;
      const [R, G, B] = img.pixel(Math.round(x), Math.round(y));
      all++;
      if (R > 230 && G > 230 && B > 230) white++;
    }
  }
  assert.ok(white / all > 0.03 && white / all < 0.45, `${name}: ${(100 * white / all).toFixed(0)} % of the label's box is white`);
}

test("a driver script gives the same answers in the page as natively", async () => {
  const script = ["press MainMenuPanel NewGame", "advance 3", "state", "tap 0 0", "tap 1 4", "tap 2 7", "advance 2", "state",
    "press MainGamePanel Pause", "advance 1", "press PausePopup ChangeSetting sound", "advance 1", "text PausePopup sound",
    "press PausePopup BackToMenu", "advance 2", "save", "state", "key back", "frames 2", "state"];
  const native = execFileSync(NATIVE, ["--headless", "--seed", "9"], { input: script.join("\n") + "\n", encoding: "utf8" })
    .trim().split("\n").map((l) => JSON.parse(l));
  const { runInPage } = await import("./driver.mjs");
  const inPage = await runInPage(script, 9);
  assert.equal(inPage.length, script.length);
  for (let k = 0; k < script.length; k++) assert.deepEqual(inPage[k], native[k], `answer to "${script[k]}"`);
});

test("a new game by touch; clears change the board as the native driver says; the picture shows it", () => withPhone(async (context) => {
  const page = await open(context, url + "?seed=11&no-sw");
  assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), PHONE_BUFFER, "the buffer no finer than the art");
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await assertPictureShows(page, s.board, "new-game.png");
  for (let k = 0; k < 3; k++) {
    const cell = groupCell(s.board);
    const want = nativeAfterTap(s.board, cell);
    await touchCell(page, ...cell);
    s = await settle(page, (t) => t.board.join() !== s.board.join());
    assert.deepEqual(s.board, want, `clear ${k + 1} at ${cell}`);
  }
  await page.waitForTimeout(2500);  // the clears' effects have flown
  await assertPictureShows(page, s.board, "after-clears.png");
  assert.ok(s.score > 0 || (await settle(page, (t) => t.score > 0)).score > 0, "the stars bring the score");
  assert.deepEqual(page.logs.filter((l) => /pageerror|cubefall: .*fail/i.test(l)), []);
}));

test("pause and the sound switches; hiding the page saves without stopping; reload and Continue restore the board", () => withPhone(async (context) => {
  let page = await open(context, url + "?seed=5&no-sw");
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await touchCell(page, ...groupCell(s.board));
  s = await settle(page, (t) => t.board.join() !== s.board.join());
  await assertSoundStarts(page);

  await touchButton(page, "MainGamePanel", "Pause");
  await popupOpen(page, "PausePopup");
  await touchButton(page, "PausePopup", "ChangeSetting", "sound");
  await touchButton(page, "PausePopup", "ChangeSetting", "music");
  await settle(page, (t) => !t.sound && !t.music);
  const bgm = await page.evaluate(() => Object.values(Cubefall.audio.voices).filter((v) => v.loop).map((v) => ({ muted: v.muted, path: v.path })));
  assert.deepEqual(bgm, [{ muted: true, path: "Audios/bgm" }], "the music plays on, muted");
  // The compressed music decodes to the clip's exact length and loops at it: no gap.
  const loop = await page.evaluate(() => {
    const v = Object.values(Cubefall.audio.voices).find((x) => x.loop), c = Cubefall.build.clips["Audios/bgm"];
    return { decoded: v.src.buffer.duration, loopEnd: v.src.loopEnd, loopStart: v.src.loopStart, clip: c.samples / c.rate };
  });
  assert.ok(Math.abs(loop.decoded - loop.clip) < 0.001 && loop.loopEnd === loop.clip && loop.loopStart === 0, JSON.stringify(loop));
  await assertTextDrawn(page, "PausePopup", "BackToMenu", "pause.png");
  await touchButton(page, "PausePopup", "Close");
  s = await settle(page, (t) => !t.screens.includes("PausePopup"));

  // Hidden: the destroy-handling save runs, the game goes on as it was, the sound stops.
  const before = await page.evaluate(() => localStorage.getItem("cubefall:savedata"));
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  assert.notEqual(await page.evaluate(() => localStorage.getItem("cubefall:savedata")), before, "hiding saved the board");
  // Suspending is asynchronous: a context that was running (Firefox's, when it finds a device)
  // reports it a moment later.
  await page.waitForFunction(() => Cubefall.audio.ctx.state === "suspended", null, { timeout: 5000 });
  const still = await command(page, "state");
  assert.deepEqual([still.board, still.flags.isGaming, still.score], [s.board, true, s.score]);
  await page.evaluate(() => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  if (!FIREFOX) await page.waitForFunction(() => Cubefall.audio.ctx.state === "running");  // shown: sound again

  await page.reload();
  await waitFirstFrame(page);
  await touchButton(page, "MainMenuPanel", "LoadGame");
  const back = await settle(page, (t) => t.flags.isGaming && t.board.join("").replace(/\./g, "").length > 0);
  assert.deepEqual(back.board, s.board, "Continue rebuilds the board exactly");
  assert.deepEqual([back.sound, back.music], [false, false], "the switches were saved");
}));

test("a reward video from the page host grants its reward", () => withPhone(async (context) => {
  const page = await open(context, url + "?no-sw");
  const items = (await command(page, "state")).items;
  await touchButton(page, "MainMenuPanel", "PlayAD");
  await popupOpen(page, "AdPopup");
  await touchButton(page, "AdPopup", "PlayAD");
  await page.waitForFunction(() => !document.getElementById("video").hidden);
  await page.screenshot({ path: path.join(SHOTS, "reward-video.png") });
  await page.keyboard.press("Escape");  // the video has the keys: the popup below stays for its reward
  const s = await settle(page, (t) => t.items[0] === items[0] + 1, 8000);
  assert.deepEqual(s.items, items.map((n) => n + 1));
  assert.ok(await page.evaluate(() => document.getElementById("video").hidden), "the overlay closes");
  assert.ok((await page.evaluate(() => Cubefall.hostCalls)).includes("PlayRewardVideo(true)"));
}));

test("a damaged stored record still starts the game and is kept aside", () => withPhone(async (context) => {
  await context.addInitScript(() => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("cubefall:savedata", "this is no saved record");
      localStorage.setItem("someone-else", "kept");
    }
  });
  const page = await open(context, url + "?no-sw");
  assert.ok((await command(page, "state")).screens.includes("MainMenuPanel"));
  assert.equal(await page.evaluate(() => localStorage.getItem("cubefall:savedata.damaged")), "this is no saved record");
  await touchButton(page, "MainMenuPanel", "NewGame");
  await settle(page, full);
  // Clearing the stored data removes only the game's own keys.
  await page.goto(url + "?no-sw&clear-data");
  await waitFirstFrame(page);
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem("cubefall:savedata.damaged"), localStorage.getItem("someone-else")]),
    [null, "kept"]);
}));

// A refused write is shown as the desktop's save notice, in the player's language; the game goes
// on with the record in memory and stores it at the next save point once storage has room.
test("a full localStorage keeps the game playing, shows the save notice, and stores at the next save point", () => withPhone(async (context) => {
  await context.addInitScript(() => {
    const real = Storage.prototype.setItem;
    window.storageFull = true;
    Storage.prototype.setItem = function (...a) {
      if (window.storageFull) throw new DOMException("the quota is used up", "QuotaExceededError");
      return real.apply(this, a);
    };
  });
  const page = await open(context, url + "?seed=2&no-sw");
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await touchCell(page, ...groupCell(s.board));
  s = await settle(page, (t) => t.board.join() !== s.board.join());
  await touchButton(page, "MainGamePanel", "Pause");
  await popupOpen(page, "PausePopup");
  await touchButton(page, "PausePopup", "BackToMenu");  // a save point
  await popupOpen(page, "MainMenuPanel");
  // The first refusal is said (closing how to play already tried to store that it was seen).
  assert.ok(page.logs.some((l) => /refused to store "(savedata|howtoplay)" \(QuotaExceededError\)/.test(l)), page.logs.join("\n"));
  assert.equal((await command(page, "state")).notice, "Progress can't be saved: the save could not be written");
  // Nothing is lost for this visit: Continue finds the board in memory.
  await popupOpen(page, "GiftPopup");  // the menu offers a gift on every return
  await touchButton(page, "GiftPopup", "Close");
  await settle(page, (t) => !t.screens.includes("GiftPopup"));
  await touchButton(page, "MainMenuPanel", "LoadGame");
  const back = await settle(page, (t) => t.flags.isGaming && t.board.join("").replace(/\./g, "").length > 0);
  assert.deepEqual(back.board, s.board);
  // Room again: the next save point stores everything, and says so.
  await page.evaluate(() => { window.storageFull = false; });
  await touchButton(page, "MainGamePanel", "Pause");
  await popupOpen(page, "PausePopup");
  await touchButton(page, "PausePopup", "BackToMenu");
  await popupOpen(page, "MainMenuPanel");
  assert.ok(await page.evaluate(() => localStorage.getItem("cubefall:savedata")));
  assert.ok(page.logs.includes("settings: stored again"), page.logs.join("\n"));
  assert.equal((await command(page, "state")).notice, "Saving works again; progress saved");
}));

test("with storage blocked the game starts, says it cannot save, in the player's language, and plays on", () => withPhone(async (context) => {
  await context.addInitScript(() => {
    Object.defineProperty(window, "localStorage", { configurable: true, get() { throw new DOMException("storage is off", "SecurityError"); } });
  });
  const page = await open(context, url + "?seed=3&no-sw&lang=zh");
  assert.equal((await command(page, "state")).notice, "进度无法保存：存档写入失败");
  assert.ok(page.logs.some((l) => /storage cannot be read \(SecurityError\)/.test(l)), page.logs.join("\n"));
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await touchCell(page, ...groupCell(s.board));
  s = await settle(page, (t) => t.board.join() !== s.board.join() && t.score > 0);
  assert.ok(s.flags.isGaming);
}));

// One odd value that some other script of the site stored must not cost the player the record.
test("a lone UTF-16 half in one stored value keeps every other value, and says which", () => withPhone(async (context) => {
  let page = await open(context, url + "?seed=4&no-sw");
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await touchCell(page, ...groupCell(s.board));
  s = await settle(page, (t) => t.board.join() !== s.board.join());
  await touchButton(page, "MainGamePanel", "Pause");
  await popupOpen(page, "PausePopup");
  await touchButton(page, "PausePopup", "BackToMenu");
  await popupOpen(page, "MainMenuPanel");
  const record = await page.evaluate(() => localStorage.getItem("cubefall:savedata"));
  assert.ok(record);
  await page.evaluate(() => localStorage.setItem("cubefall:note", "one \ud800 lone half"));
  await page.close();
  page = await open(context, url + "?seed=4&no-sw");
  assert.ok(page.logs.some((l) => l.includes('the stored "note" held a lone UTF-16 half')), page.logs.join("\n"));
  assert.ok((await command(page, "state")).screens.includes("MainMenuPanel"));
  await touchButton(page, "MainMenuPanel", "LoadGame");
  const back = await settle(page, (t) => t.flags.isGaming && t.board.join("").replace(/\./g, "").length > 0);
  assert.deepEqual(back.board, s.board, "the record was read, not replaced by a new player's");
  assert.equal(await page.evaluate(() => localStorage.getItem("cubefall:note")), "one \ud800 lone half", "the odd value is left as it was");
}));

// The page's options get the desktop's checks and words; a bad one stops the start with the reason.
const badOptions = [
  ["test-level=-6", "?test-level= takes a whole number from 1 to 9999, not '-6'"],
  ["test-level=-1", "?test-level= takes a whole number from 1 to 9999, not '-1'"],
  ["test-level=2147483647", "?test-level= takes a whole number from 1 to 9999, not '2147483647'"],
  ["test-level=10000", "?test-level= takes a whole number from 1 to 9999, not '10000'"],
  ["test-level=3x", "?test-level= takes a whole number from 1 to 9999, not '3x'"],
  ["test-level=", "?test-level= takes a whole number from 1 to 9999, not ''"],
  ["seed=-1", "?seed= takes a whole number from 0 to 4294967295, not '-1'"],
  ["channel=99999999", "?channel= takes a whole number from 0 to 1000000, not '99999999'"],
  ["lang=fr", "?lang= takes zh or en, not 'fr'"],
];
test("page options are checked as the desktop checks them", () => withPhone(async (context) => {
  const page = await context.newPage();
  for (const [option, message] of badOptions) {
    await page.goto(url + "?no-sw&" + option);
    await page.waitForFunction(() => !document.getElementById("failure").hidden);
    assert.equal(await page.textContent("#failure"), "Cubefall cannot start: " + message, option);
  }
  await page.close();
  // A good one still works: the new game starts at that level.
  const good = await open(context, url + "?no-sw&seed=1&test-level=7");
  await touchButton(good, "MainMenuPanel", "NewGame");
  assert.equal((await settle(good, full)).level, 7);
}));

// Two tabs of the same game: the first keeps the record; the second plays without storing and
// offers to take over; taking over stores the first tab's game, which then stores nothing.
test("a second tab never overwrites the first tab's record; taking over moves the game", () => withPhone(async (context) => {
  const first = await open(context, url + "?seed=6&no-sw");
  await touchButton(first, "MainMenuPanel", "NewGame");
  let s = await settle(first, full);
  await touchCell(first, ...groupCell(s.board));
  s = await settle(first, (t) => t.board.join() !== s.board.join());

  const second = await context.newPage();
  second.logs = [];
  second.on("console", (m) => second.logs.push(m.text()));
  await second.goto(url + "?seed=6&no-sw");
  await waitFirstFrame(second);
  await second.waitForSelector("#tab:not([hidden])");
  assert.match(await second.textContent("#tab-text"), /open in another tab/);
  assert.equal((await command(second, "state")).notice, "Another game is using the save; this game's progress won't be kept");
  // Whatever the second tab does, the first tab's record stays.
  const before = await first.evaluate(() => localStorage.getItem("cubefall:savedata"));
  await second.evaluate(() => Cubefall.save());
  assert.equal(await first.evaluate(() => localStorage.getItem("cubefall:savedata")), before);

  // The second tab takes over: the first stores its game and says it moved.
  await second.click("#tab-here");
  await first.waitForSelector("#tab:not([hidden])");
  assert.match(await first.textContent("#tab-text"), /goes on in another tab/);
  await waitFirstFrame(second);
  await second.waitForFunction(() => Cubefall.saveLock && Cubefall.saveLock.owner() && Cubefall.ready);
  await closeHowToPlay(second);
  await touchButton(second, "MainMenuPanel", "LoadGame");
  const moved = await settle(second, (t) => t.flags.isGaming && t.board.join("").replace(/\./g, "").length > 0);
  assert.deepEqual(moved.board, s.board, "the second tab continues the first tab's game");
  // The first tab stores nothing now.
  const kept = await first.evaluate(() => localStorage.getItem("cubefall:savedata"));
  await first.evaluate(() => Cubefall.save());
  assert.equal(await first.evaluate(() => localStorage.getItem("cubefall:savedata")), kept);
}));

// The phone's back button and a keyboard's Escape are both the game's back key: on the menu it
// asks first, and the popup's Quit is the host's Quit, which goes back past the game.
for (const [how, press] of [["the phone's back button", (page) => page.goBack()], ["Escape", (page) => page.keyboard.press("Escape")]]) {
  test(`${how} on the menu asks before quitting; Quit leaves the page`, () => withPhone(async (context) => {
    const page = await context.newPage();
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    await page.goto(url + "no-such-page");
    await page.goto(url + "?no-sw");
    await waitFirstFrame(page);
    await closeHowToPlay(page);
    await page.touchscreen.tap(20, 20);  // the first touch arms the back button
    await press(page);
    await popupOpen(page, "QuitPopup");
    assert.ok(!logs.includes("cubefall: host: Quit"), "nothing quits before the player says so");
    await touchButton(page, "QuitPopup", "Quit");
    await page.waitForURL(/no-such-page/, { timeout: 10000 });
    assert.ok(logs.includes("cubefall: host: Quit"), logs.join("\n"));
  }));
}

// Keys on a keyboard reach the game as natively: the cursor shows, Enter clears the group under
// it; a key the menu has no use for (its buttons take the arrows, Tab and Enter) is left to the page.
test("the keyboard plays in the page: arrows walk the cursor, Enter clears as a tap there would", () => withPhone(async (context) => {
  const page = await open(context, url + "?seed=11&no-sw");
  // Seen after the game's own listener: whether the game kept the key from the page.
  await page.evaluate(() => { window.keysSeen = []; addEventListener("keydown", (e) => keysSeen.push([e.key, e.defaultPrevented])); });
  await page.keyboard.press("1");
  await touchButton(page, "MainMenuPanel", "NewGame");
  let s = await settle(page, full);
  await page.keyboard.press("ArrowRight");  // the first key shows the cursor
  s = await settle(page, (t) => t.cursor !== null);
  assert.deepEqual(s.cursor, [0, 0]);
  const [r, c] = groupCell(s.board);
  for (let k = 0; k < r; k++) await page.keyboard.press("ArrowUp");
  for (let k = 0; k < c; k++) await page.keyboard.press("ArrowRight");
  s = await settle(page, (t) => t.cursor[0] === r && t.cursor[1] === c);
  const want = nativeAfterTap(s.board, [r, c]);
  await page.keyboard.press("Enter");
  s = await settle(page, (t) => t.board.join() !== s.board.join());
  assert.deepEqual(s.board, want);
  const seen = await page.evaluate(() => keysSeen);
  assert.deepEqual(seen[0], ["1", false], "the menu leaves a key it does not use to the page");
  assert.deepEqual(seen[1], ["ArrowRight", true], "a level takes the arrows");
}));

test("a page whose pictures cannot be had says so", () => withPhone(async (context) => {
  await context.route("**/atlas.pack", (route) => route.fulfill({ status: 404, body: "gone" }));
  const page = await context.newPage();
  await page.goto(url + "?no-sw");
  await page.waitForFunction(() => !document.getElementById("failure").hidden);
  assert.match(await page.textContent("#failure"), /cannot start: the pictures did not load \(Error: atlas\.pack: HTTP 404\)/);
}));

// The page's worker decodes the pictures; where none can be made, or it breaks, the main thread
// does, and the first frame comes out the same. A cut atlas is refused by either.
test("the pictures decode alike with the page's worker, without one, and with a broken one; a cut atlas is refused", async () => {
  const cases = [
    { how: "the worker" },
    { how: "no worker", init: () => { window.Worker = undefined; } },
    { how: "a broken worker", init: () => {
      window.Worker = function () {  // takes the jobs and fails them
        const w = new EventTarget();
        w.terminate = () => {};
        w.postMessage = () => setTimeout(() => w.onerror({ message: "broken", preventDefault() {} }), 0);
        return w;
      };
    } },
    { how: "a worker that fails to start", init: () => {
      window.Worker = function () {  // its script never runs: one error, and silence after it
        const w = new EventTarget();
        w.terminate = () => {};
        w.postMessage = () => {};
        setTimeout(() => w.onerror({ message: "did not start", preventDefault() {} }), 0);
        return w;
      };
    } },
  ];
  const sums = [];
  for (const c of cases) {
    await withPhone(async (context) => {
      if (c.init) await context.addInitScript(c.init);
      const page = await open(context, url + "?no-sw&driven&seed=3", { keepHowToPlay: true });
      // The first frame's pixels, summed in the page (the drawing buffer is kept).
      sums.push(await page.evaluate(() => {
        const gl = document.getElementById("canvas").getContext("webgl");
        const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, px = new Uint8Array(w * h * 4);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
        let sum = 0;
        for (let i = 0; i < px.length; i++) sum = (sum * 31 + px[i]) >>> 0;
        return sum;
      }));
      if (c.how === "a broken worker") assert.ok(page.logs.includes("cubefall: atlas on the main thread (broken)"), page.logs.join(" | "));
    });
  }
  assert.deepEqual(sums, cases.map(() => sums[0]), "the first frame is the same whoever decodes");

  const atlas = fs.readFileSync(path.join(SITE, "atlas.pack"));
  for (const c of cases.slice(0, 2)) {
    await withPhone(async (context) => {
      if (c.init) await context.addInitScript(c.init);
      await context.route("**/atlas.pack", (route) => route.fulfill({ status: 200, body: atlas.subarray(0, atlas.length >> 1), contentType: "application/octet-stream" }));
      const page = await context.newPage();
      await page.goto(url + "?no-sw");
      await page.waitForFunction(() => !document.getElementById("failure").hidden);
      assert.match(await page.textContent("#failure"), /the pictures did not load \(Error: atlas\.pack: cut short\)/, c.how);
    });
  }
});

// The how-to-play page dots are a finger wide: a touch beside a dot, outside the dot itself,
// still turns to its page (44 CSS px on this phone).
test("a how-to-play page dot takes a touch a finger wide", () => withPhone(async (context) => {
  const page = await open(context, url + "?no-sw&lang=en", { keepHowToPlay: true });
  await popupOpen(page, "HowToPlayPopup");
  for (const [dot, dx, dy] of [["3", 19, -19], ["2", -19, 19], ["4", 19, 19]]) {
    const where = await command(page, `where HowToPlayPopup ShowPage ${dot}`);
    const p = await toPage(page, where.x, where.y);
    await page.touchscreen.tap(p.x + dx, p.y + dy);
    await page.waitForTimeout(400);  // the page turns
    assert.equal((await command(page, `text HowToPlayPopup dot${dot}`)).text, "help_dot_on", `dot ${dot} touched ${dx}, ${dy} CSS px off its centre`);
  }
}));

// A static host that does not name the code's type still starts the game (compiled from the
// whole body instead of as it streams in).
test("code sent without its wasm type still starts", () => withPhone(async (context) => {
  const wasm = fs.readFileSync(path.join(SITE, "cubefall.wasm"));
  await context.route("**/cubefall.wasm", (route) => route.fulfill({ status: 200, body: wasm, contentType: "application/octet-stream" }));
  const page = await open(context, url + "?no-sw");
  assert.ok((await command(page, "state")).screens.includes("MainMenuPanel"));
}));

// A phone held sideways is asked to be turned, the game standing still under the request; a
// tablet's wide screen letterboxes the canvas as before.
test("a phone held sideways asks to be turned and the game waits; a tablet letterboxes", async () => {
  await withPhone(async (context) => {
    const page = await open(context, url + "?no-sw");
    assert.ok(await page.evaluate(() => document.getElementById("turn").hidden));
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForSelector("#turn:not([hidden])");
    assert.equal(await page.textContent("#turn-text"), "Turn your phone upright to play");
    await page.screenshot({ path: path.join(SHOTS, "phone-sideways.png") });
    const t0 = (await command(page, "state")).time;
    await page.waitForTimeout(600);
    assert.equal((await command(page, "state")).time, t0, "the game stands still under the request");
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForSelector("#turn", { state: "hidden" });
    await page.waitForTimeout(600);
    assert.ok((await command(page, "state")).time > t0 + 0.3, "upright again: the game goes on");
  });
  const tablet = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  try {
    const page = await open(tablet, url + "?no-sw");
    await page.waitForFunction(() => canvas.width === 2048 && canvas.height === 1536);
    assert.ok(await page.evaluate(() => document.getElementById("turn").hidden));
    await page.screenshot({ path: path.join(SHOTS, "tablet-landscape.png") });
    // The menu's button is where the letterboxed canvas puts it: a finger there starts a game.
    await touchButton(page, "MainMenuPanel", "NewGame");
    await settle(page, full);
  } finally { await tablet.close(); }
});

// The drawing buffer is the CSS size times devicePixelRatio up to a ratio of 2 (computers,
// tablets and most phones unchanged); above it, no finer than one pixel per unit of the
// letterboxed 720 x 1280 canvas (the art holds no more), but never under a ratio of 2. The page
// sizes it before the game starts and the game keeps it (one size set, no second), and the game
// re-lays it on rotation by the same rule.
const BUFFERS = [
  // CSS size, DPR, phone (touch), buffer
  [[390, 844], 1, true, [390, 844]],
  [[390, 844], 2, true, [780, 1688]],
  [[390, 844], 3, true, PHONE_BUFFER],
  [[412, 915], 2.625, true, [824, 1830]],
  [[360, 740], 4, true, [720, 1480]],      // one unit = 0.5 CSS px: exactly one pixel at the ratio 2
  [[1280, 800], 2, false, [2560, 1600]],   // a computer's window letterboxes, unchanged
  [[844, 390], 3, true, [2532, 1170]],     // sideways the canvas is small: 0.91 pixels per unit at DPR 3
];
for (const [[w, h], dpr, touch, want] of BUFFERS) {
  test(`a ${w} x ${h} screen at DPR ${dpr} gets a ${want.join(" x ")} drawing buffer`, async () => {
    const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch });
    try {
      await context.addInitScript(() => {
        window.bufferSets = [];
        const proto = HTMLCanvasElement.prototype;
        for (const k of ["width", "height"]) {
          const d = Object.getOwnPropertyDescriptor(proto, k);
          Object.defineProperty(proto, k, { configurable: true, get: d.get, set(v) { if (this.id === "canvas") window.bufferSets.push(`${k} ${v}`); d.set.call(this, v); } });
        }
      });
      const page = await open(context, url + "?no-sw", { keepHowToPlay: true });
      assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), want);
      assert.deepEqual(await page.evaluate(() => bufferSets), [`width ${want[0]}`, `height ${want[1]}`], "sized once, by the page");
    } finally { await context.close(); }
  });
}

test("turned sideways and back, the buffer follows the same rule and a touch lands where the picture is", () => withPhone(async (context) => {
  const page = await open(context, url + "?no-sw");
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => canvas.width === 2532 && canvas.height === 1170);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(([w, h]) => canvas.width === w && canvas.height === h, PHONE_BUFFER);
  await page.waitForSelector("#turn", { state: "hidden" });
  await touchButton(page, "MainMenuPanel", "NewGame");
  const s = await settle(page, full);
  await assertPictureShows(page, s.board, "turned-back.png");
  // The hint's pulse repaints only its blocks into the kept buffer: the rest stays as drawn.
  await page.waitForTimeout(5500);
  await assertPictureShows(page, s.board, "hint-pulsing.png");
}));

// Browsers warn of an AudioContext made before a gesture: it is made at the first touch, the clips
// fetched meanwhile and decoded then.
test("no AudioContext before the first touch; sound after it", () => withPhone(async (context) => {
  const page = await open(context, url + "?no-sw", { keepHowToPlay: true });
  await page.waitForFunction(() => Object.keys(Cubefall.audio.bytes).length > 0);
  assert.equal(await page.evaluate(() => Cubefall.audio.ctx), null);
  await closeHowToPlay(page);
  await assertSoundStarts(page);
  await page.waitForFunction(() => Object.keys(Cubefall.audio.buffers).length === Object.keys(Cubefall.build.clips).length);
  assert.deepEqual(page.logs.filter((l) => /AudioContext/.test(l)), []);
}));

test("a still menu draws no frames", () => withPhone(async (context) => {
  const page = await open(context, url + "?no-sw");
  await page.waitForTimeout(2500);
  const n = await page.evaluate(() => Cubefall.framesDrawn);
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => Cubefall.framesDrawn), n);
  const s1 = (await command(page, "state")).time;
  await page.waitForTimeout(500);
  assert.ok((await command(page, "state")).time > s1 + 0.3, "the timers still tick");
}));

test("after the first visit the game starts offline, also from a deep link, icons included", () => withPhone(async (context) => {
  const page = await open(context, url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);  // claimed: everything is kept
  await context.setOffline(true);
  await page.reload();
  await waitFirstFrame(page);
  assert.ok((await command(page, "state")).screens.includes("MainMenuPanel"));
  const failed = [];
  page.on("requestfailed", (r) => failed.push(r.url()));
  await page.goto(url + "some/deep/path?from=shortcut");
  await waitFirstFrame(page);
  assert.ok((await command(page, "state")).screens.includes("MainMenuPanel"), "a deep link starts offline");
  await page.waitForTimeout(500);
  assert.deepEqual(failed, [], "every file, the icons too, comes from the offline copy");
  assert.ok(await page.evaluate(async () => !!(await caches.match("icon-192.png")) && !!(await caches.match("icon-512.webp"))));
}));

// What a first visit costs a phone: every body the server sent, the service worker's included, and
// the code; the compressible files go out precompressed with the encoding the browser asked for.
test("a first visit stays within 1 MB and the code within 200 KB, sent precompressed", async () => {
  const own = await serve(SITE, { port: 0 });
  const context = await phone(browser);
  try {
    const page = await open(context, own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.waitForFunction(() => Object.keys(Cubefall.audio.bytes).length + Object.keys(Cubefall.audio.buffers).length ===
      Object.keys(Cubefall.build.clips).length, null, { timeout: 20000 });
    await page.waitForTimeout(500);
    const sent = own.stats.files.reduce((n, f) => n + f.bytes, 0);
    const code = own.stats.files.filter((f) => /cubefall\.(js|wasm)$/.test(f.path)).reduce((n, f) => n + f.bytes, 0);
    assert.ok(sent <= 1_000_000, `first visit ${sent} bytes: ` + JSON.stringify(own.stats.files));
    assert.ok(code <= 200_000, `code ${code} bytes`);
    assert.ok(own.stats.files.filter((f) => /\.(wasm|js|data)$/.test(f.path)).every((f) => f.encoding === "br"), JSON.stringify(own.stats.files));
  } finally {
    await context.close();
    own.server.close();
  }
  // Each encoding as asked, and the bytes the same once decoded.
  const zlib = await import("node:zlib");
  const raw = fs.readFileSync(path.join(SITE, "cubefall.wasm"));
  for (const [accept, encoding, decode] of [["gzip, deflate, br", "br", zlib.brotliDecompressSync], ["gzip", "gzip", zlib.gunzipSync],
    ["br;q=0, gzip", "gzip", zlib.gunzipSync], ["identity", null, (b) => b]]) {
    const r = await rawGet(url + "cubefall.wasm", { "Accept-Encoding": accept });
    assert.equal(r.headers["content-encoding"], encoding || undefined, accept);
    assert.equal(r.headers["content-type"], "application/wasm");
    assert.ok(decode(r.body).equals(raw), accept);
  }
});

test("a new build served replaces the offline copy", () => withPhone(async (context) => {
  // A copy of the page, so that it can become a "new build": another version and a changed file.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "cubefall-site-"));
  fs.cpSync(SITE, dir, { recursive: true });
  const copy = await serve(dir, { port: 0 });
  try {
    const page = await open(context, copy.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const first = await page.evaluate(() => caches.keys());
    assert.equal(first.length, 1);
    const sw = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
    const old = first[0].replace("cubefall-", "");
    fs.writeFileSync(path.join(dir, "sw.js"), sw.replace(old, "f".repeat(old.length)));
    fs.appendFileSync(path.join(dir, "page.js"), "\n// the new build\n");
    await page.reload();
    await waitFirstFrame(page);
    for (let end = Date.now() + 15000; ;) {
      const keys = await page.evaluate(() => caches.keys());
      if (keys.join() === "cubefall-" + "f".repeat(old.length)) break;
      assert.ok(Date.now() < end, "the old copy is still kept: " + keys.join());
      await page.waitForTimeout(200);
    }
    const cached = await page.evaluate(async () => (await (await caches.match("page.js")).text()).slice(-40));
    assert.ok(cached.includes("// the new build"), "the new build's files are what is kept");
  } finally {
    copy.server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}));

test("the game speaks the browser's language, the player's choice wins and is kept across a reload", async () => {
  const labelsOf = async (page, screen) => (await command(page, "labels")).labels[screen] || [];
  const chinese = await phone(browser, { locale: "zh-CN" });
  try {
    const page = await open(chinese, url + "?no-sw");
    assert.equal((await command(page, "state")).lang, "zh");
    assert.ok((await labelsOf(page, "MainMenuPanel")).includes("新游戏"));
    assert.equal(await page.evaluate(() => document.documentElement.lang), "zh");
  } finally { await chinese.close(); }
  await withPhone(async (context) => {  // an English browser
    let page = await open(context, url + "?no-sw");
    assert.equal((await command(page, "state")).lang, "en");
    assert.ok((await labelsOf(page, "MainMenuPanel")).includes("New game"));
    await touchButton(page, "MainMenuPanel", "NewGame");
    await settle(page, full);
    await touchButton(page, "MainGamePanel", "Pause");
    await popupOpen(page, "PausePopup");
    await touchButton(page, "PausePopup", "ChangeLanguage");
    await settle(page, (t) => t.lang === "zh");
    assert.ok((await labelsOf(page, "PausePopup")).includes("继续游戏"));
    await page.evaluate(() => Module.cubefall.host.PlayRewardVideo(false));
    assert.equal(await page.textContent("#video .label"), "广告", "the page's own words follow the switch at once");
    await page.click("#video-close");
    await page.reload();
    await waitFirstFrame(page);
    assert.equal((await command(page, "state")).lang, "zh", "the choice outlives the page");
    await page.close();
    page = await open(context, url + "?no-sw&lang=en");
    assert.equal((await command(page, "state")).lang, "en", "?lang= shows that language whatever is stored");
  });
});

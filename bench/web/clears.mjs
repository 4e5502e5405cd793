// What the clear benchmarks share: their two boards, a new game standing on one, the tap, the
// drawn frames' times.
import { closeHowToPlay, command, settle, toPage, waitFirstFrame } from "../../tests/web/harness.mjs";

const colours = "YGBP";
const stripes = [...Array(10)].map((_, k) => [...Array(10)].map((_, c) => colours[(c + k) % 4]).join(""));
// Eight reds (the most a normal clear takes) in the bottom row's middle; thirty for lightning.
export const boards = {
  normal: stripes.slice(0, 9).concat(["YRRRRRRRRB"]),
  lightning: stripes.slice(0, 7).concat(["RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR"]),
};

// A new game on the site at `url` with `rows` put on, left 1.5 s: the pools filled, as in play.
export async function levelOn(page, url, rows) {
  await page.goto(url + "?no-sw&seed=1");
  await waitFirstFrame(page);
  await closeHowToPlay(page);
  await command(page, "press MainMenuPanel NewGame");
  await settle(page, (s) => s.flags.isGaming && !s.board.join("").includes("."));
  const put = await command(page, "board " + rows.join("/"));
  if (!put.ok) throw new Error(put.error);
  await page.waitForTimeout(1500);
}

// Taps the cell [row from the bottom, column], then waits until the board has changed.
export async function tapCell(page, rows, [row, col]) {
  const p = await toPage(page, 70 * col - 315, 70 * row - 411);
  await page.touchscreen.tap(p.x, p.y);
  await settle(page, (s) => s.board.join("") !== rows.join(""), 30000);
}

// From now on the page keeps when each frame is drawn, in window.frameTimes.
export async function recordFrames(page) {
  await page.evaluate(() => {
    window.frameTimes = [];
    const drawn = Module.cubefall.drawn;
    Module.cubefall.drawn = (a) => { window.frameTimes.push(performance.now()); drawn(a); };
  });
}

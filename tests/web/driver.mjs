// The headless driver through the page: reads driver commands on standard input, answers each
// with one JSON line, like `cubefall --headless`; the page runs frames only for the commands
// (?driven), so the same script gives the same answers natively and in the browser.
//   node tests/web/driver.mjs [--seed N] < commands
import readline from "node:readline";
import { command, launch, open, phone, startServer } from "./harness.mjs";

export async function runInPage(lines, seed = 1) {
  const { server, url } = await startServer();
  const browser = await launch();
  try {
    const context = await phone(browser);
    const page = await open(context, `${url}?no-sw&driven&seed=${seed}`, { keepHowToPlay: true });  // as natively
    const answers = [];
    for (const line of lines) {
      if (line.trim() === "quit") break;  // a page cannot quit; the run ends here
      if (line.trim()) answers.push(await command(page, line));
    }
    return answers;
  } finally {
    await browser.close();
    server.close();
  }
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split("/").pop())) {
  const i = process.argv.indexOf("--seed");
  const lines = [];
  for await (const line of readline.createInterface({ input: process.stdin })) lines.push(line);
  for (const a of await runInPage(lines, i > 0 ? Number(process.argv[i + 1]) : 1)) console.log(JSON.stringify(a));
}

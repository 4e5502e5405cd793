// Debian's firefox-esr for the browser tests, driven by puppeteer-core over WebDriver BiDi, behind
// the few Playwright calls the tests make (contexts, init scripts, routes, offline, touch). It
// runs with a window (under Xvfb): headless Firefox here has no WebGL. Firefox cannot pretend to
// be a phone over BiDi (no coarse pointer): a context made with hasTouch answers the page's
// "(pointer: coarse)" question as a phone would, through an init script, and one made with a
// locale gives it as the browser's languages.
import puppeteer from "puppeteer-core";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.CUBEFALL_FIREFOX || "/usr/bin/firefox-esr",
    headless: false,
    protocol: "webDriverBiDi",
    args: ["--width=1280", "--height=1000"],
    extraPrefsFirefox: {
      "dom.w3c_touch_events.enabled": 1,  // touches reach the page as touch events, as on a phone
      "media.autoplay.default": 0,        // sound after the first touch, as Chromium allows it
      "media.autoplay.block-webaudio": false,
    },
  });
  return new Browser(browser);
}

class Browser {
  constructor(raw) { this.raw = raw; this.name = "firefox"; }
  version() { return this.versionText || "firefox"; }
  async newContext(options = {}) { return new Context(await this.raw.createBrowserContext(), options); }
  async close() { await this.raw.close(); }
}

function globToRegExp(glob) {
  return new RegExp("^" + glob.replace(/[.+?^${}()|[\]\\]/g, "\\$&").split("**").map((part) => part.replace(/\*/g, "[^/]*")).join(".*") + "$");
}

class Context {
  constructor(raw, options) {
    this.raw = raw;
    this.options = options;
    this.inits = [];
    this.routes = [];
    this.offline = false;
    this.pages = [];
    if (options.locale) {  // what the page reads of the browser's languages
      const locale = options.locale;
      this.inits.push(new Function(`Object.defineProperty(Navigator.prototype, "languages", { get: () => [${JSON.stringify(locale)}] });
        Object.defineProperty(Navigator.prototype, "language", { get: () => ${JSON.stringify(locale)} });`));
    }
    if (options.hasTouch) {
      this.inits.push(() => {
        const real = window.matchMedia.bind(window);
        const phone = (q) => ({ matches: true, media: q, onchange: null, addEventListener() {}, removeEventListener() {},
          addListener() {}, removeListener() {}, dispatchEvent: () => false });
        window.matchMedia = (q) => (/pointer:\s*coarse/.test(q) ? phone(q) : real(q));
      });
    }
  }
  viewport() {
    const v = this.options.viewport || { width: 1280, height: 720 };
    return { width: v.width, height: v.height, deviceScaleFactor: this.options.deviceScaleFactor || 1 };
  }
  async addInitScript(fn) {
    this.inits.push(fn);
    for (const p of this.pages) await p.raw.evaluateOnNewDocument(fn);
  }
  async route(pattern, handler) {
    this.routes.push({ re: globToRegExp(pattern), handler });
    for (const p of this.pages) await p.intercept();
  }
  async setOffline(on) {
    this.offline = on;
    for (const p of this.pages) await p.raw.setOfflineMode(on);
  }
  async newPage() {
    const raw = await this.raw.newPage();
    await raw.setViewport(this.viewport());
    for (const fn of this.inits) await raw.evaluateOnNewDocument(fn);
    const page = new Page(raw, this);
    if (this.routes.length) await page.intercept();
    if (this.offline) await raw.setOfflineMode(true);
    this.pages.push(page);
    return page;
  }
  async close() { await this.raw.close(); }
}

class Page {
  constructor(raw, context) {
    this.raw = raw;
    this.context = context;
    this.touchscreen = { tap: (x, y) => raw.touchscreen.tap(x, y) };
    this.keyboard = { press: (key) => raw.keyboard.press(key) };
    this.intercepting = false;
  }
  async intercept() {
    if (this.intercepting) return;
    this.intercepting = true;
    await this.raw.setRequestInterception(true);
    this.raw.on("request", (req) => {
      const route = this.context.routes.find((r) => r.re.test(req.url()));
      if (!route) { req.continue(); return; }
      route.handler({ fulfill: ({ status, body, contentType }) => req.respond({ status, body, contentType: contentType || "text/plain" }) });
    });
  }
  on(event, fn) {
    if (event === "console") this.raw.on("console", (m) => fn({ text: () => m.text() }));
    else if (event === "pageerror") this.raw.on("pageerror", fn);
    else if (event === "requestfailed") this.raw.on("requestfailed", (r) => fn({ url: () => r.url() }));
    else throw new Error("firefox.mjs: no event " + event);
  }
  goto(url) { return this.raw.goto(url, { waitUntil: "load" }); }
  reload() { return this.raw.reload({ waitUntil: "load" }); }
  goBack() { return this.raw.goBack(); }
  close() { return this.raw.close(); }
  url() { return this.raw.url(); }
  evaluate(fn, arg) { return this.raw.evaluate(fn, arg); }
  waitForFunction(fn, arg, options = {}) {
    return this.raw.waitForFunction(fn, { timeout: options.timeout ?? 30000, polling: 100 }, arg);
  }
  waitForTimeout(ms) { return sleep(ms); }
  async screenshot(options = {}) { return Buffer.from(await this.raw.screenshot(options)); }
  textContent(selector) { return this.raw.$eval(selector, (e) => e.textContent); }
  click(selector) { return this.raw.click(selector); }
  waitForSelector(selector, options = {}) {
    return this.raw.waitForSelector(selector, options.state === "hidden" ? { hidden: true } : {});
  }
  setViewportSize({ width, height }) { return this.raw.setViewport({ ...this.context.viewport(), width, height }); }
  async waitForURL(re, options = {}) {
    const end = Date.now() + (options.timeout ?? 30000);
    // The document's own address: a traversal of the history is not always seen by puppeteer's.
    const where = () => this.raw.evaluate(() => location.href).catch(() => this.raw.url());
    for (let at = await where(); !re.test(at); at = await where()) {
      if (Date.now() > end) throw new Error("the page did not reach " + re + ": " + at);
      await sleep(100);
    }
  }
}

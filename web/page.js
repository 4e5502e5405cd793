// The page around the game: loads the code and data with a progress bar, decodes the atlas
// and the clips in the browser, plays sound through WebAudio, is the host application
// (adverts, reward videos, quitting), saves when the page is hidden or left (the game itself
// stores at its save points), lets one tab at a time keep the record, asks a phone held
// sideways to be turned, and maps the phone's back button to the game's back key. A page that
// embeds the game may set window.cubefallHost (the host's operation names) before this script runs.
"use strict";
(function () {
  const BUILD = window.CUBEFALL_BUILD;
  const query = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const log = (text) => console.log("cubefall: " + text);

  // The page's own few words, in the language the game will show: ?lang=, else the player's
  // stored choice, else the browser's (the game's text tables hold everything else).
  const WORDS = {
    zh: { advert: "广告", close: "关闭", failed: "Cubefall 无法启动：", turn: "请把手机竖过来玩",
      otherTab: "Cubefall 已在另一个标签页中打开。在这里玩的进度不会保存。", movedTab: "Cubefall 已在另一个标签页中继续，这里不再保存进度。",
      playHere: "在这里玩", notNow: "暂不" },
    en: { advert: "Advert", close: "Close", failed: "Cubefall cannot start: ", turn: "Turn your phone upright to play",
      otherTab: "Cubefall is open in another tab. What you play here is not saved.", movedTab: "Cubefall now goes on in another tab; this one saves nothing.",
      playHere: "Play here", notNow: "Not now" },
  };
  const language = (() => {
    let stored = null;
    try { stored = window.localStorage.getItem("cubefall:lang"); } catch (e) {}
    // A driven page speaks Chinese like the native driver.
    const preferred = [query.get("lang"), query.has("driven") ? "zh" : stored].concat(Array.from(navigator.languages || [navigator.language || ""]));
    for (const tag of preferred) {
      const base = String(tag || "").toLowerCase().split(/[^a-z]/)[0];
      if (WORDS[base]) return base;
    }
    return "en";
  })();
  const words = WORDS[language];
  document.documentElement.lang = language;
  // The words of the language shown now: the player may switch it in the pause popup.
  const wordsNow = () => {
    const shown = Cubefall.ready ? Module.ccall("cubefall_language", "string", [], []) : language;
    document.documentElement.lang = WORDS[shown] ? shown : language;
    return WORDS[shown] || words;
  };

  const Cubefall = (window.Cubefall = {
    build: BUILD,
    ready: false,
    framesDrawn: 0,
    firstFrameMs: null,
    hostCalls: [],  // what the game asked of the host lately, in order
    images: {},
  });

  // --- the WebGL context, made while the code compiles, its buffer sized by bufferSize: the
  // game's start (platform/web/WebCanvas.cpp, the same attributes and the same rule) takes it as
  // it is. Made once the pictures' decoding has been handed out, so as not to hold it up; never
  // after the game has started (a new buffer size would clear what it drew).
  // The buffer: CSS size x devicePixelRatio, but over a ratio of 2 no finer than one pixel per
  // unit of the letterboxed 720 x 1280 canvas (the art holds no more; on a phone at DPR 3 the
  // rest is only fill for the GPU), stretched by the browser. Ratios up to 2 are kept.
  const BUFFER_PIXELS_PER_UNIT = 1, BUFFER_FLOOR_RATIO = 2;
  function bufferSize(cssW, cssH, dpr) {
    const perUnit = Math.min(cssW / 720, cssH / 1280);  // CSS pixels per canvas unit, letterboxed
    const ratio = perUnit > 0 ? Math.min(dpr, Math.max(BUFFER_FLOOR_RATIO, BUFFER_PIXELS_PER_UNIT / perUnit)) : dpr;
    return { w: Math.max(1, Math.round(cssW * ratio)), h: Math.max(1, Math.round(cssH * ratio)) };
  }
  let contextMade = false, pageGL = null;
  function makeContext() {
    if (contextMade || Cubefall.ready) return;
    contextMade = true;
    const canvas = $("canvas"), r = canvas.getBoundingClientRect();
    const { w, h } = bufferSize(r.width, r.height, devicePixelRatio);
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    const gl = canvas.getContext("webgl", { alpha: false, depth: false, stencil: false, antialias: false, preserveDrawingBuffer: true });
    // Where the browser has it, the shaders the game starts early compile beside its work.
    if (gl) gl.getExtension("KHR_parallel_shader_compile");
    pageGL = gl;
  }

  // --- progress: bytes of what the first frame needs
  const needed = ["cubefall.wasm", "cubefall.data", "atlas.pack", "font.webp"];
  const total = needed.reduce((n, f) => n + (BUILD.sizes[f] || 0), 0) || 1;
  const loaded = {};
  function progress(file, bytes) {
    loaded[file] = bytes;
    const sum = Object.values(loaded).reduce((a, b) => a + b, 0);
    $("progress").style.width = Math.min(100, (100 * sum) / total).toFixed(1) + "%";
  }
  // Reads a response to the end, counting its bytes for the bar.
  async function counted(file, response) {
    if (!response.ok) throw new Error(file + ": HTTP " + response.status);
    if (!response.body) { const b = await response.arrayBuffer(); progress(file, b.byteLength); return b; }
    const reader = response.body.getReader();
    const parts = [];
    let n = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      n += value.length;
      progress(file, n);
    }
    const all = new Uint8Array(n);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all.buffer;
  }

  function fail(what) {
    console.error("cubefall: " + what);
    const box = $("failure");
    box.textContent = words.failed + what;
    box.hidden = false;
  }

  // --- the atlas and the font texture, decoded off the main thread while the code compiles,
  // colours kept exactly (no premultiplying, no colour management). The atlas comes as parts in
  // one file (bands of the lossy picture, and the few sprites kept lossless), decoded side by
  // side and laid into one texture where they stand (platform/web/WebCanvas.cpp). The font's grey
  // distance field goes into a one-channel texture.
  // Both are decoded by a worker of the page's own (made at once, so it has started by the time
  // the bytes are in): on the main thread, wrapping the atlas's parts for the decoder alone costs
  // several milliseconds of the game's start, and the font's picking as long again. The atlas's
  // bitmaps come back moved, not copied. Where a worker cannot do it, the main thread does.
  const bitmapOptions = { premultiplyAlpha: "none", colorSpaceConversion: "none" };
  function decodeParts(bytes, table) {
    return Promise.all(table.parts.map((p) => createImageBitmap(new Blob([new Uint8Array(bytes, p.at, p.size)], { type: "image/webp" }), bitmapOptions)
      .then((bitmap) => ({ x: p.x, y: p.y, bitmap }))));
  }
  function fontGrey(bitmap, w, h, canvas) {
    const g = canvas.getContext("2d", { willReadFrequently: true });
    g.drawImage(bitmap, 0, 0);
    if (bitmap.close) bitmap.close();
    const rgba = g.getImageData(0, 0, w, h).data, alpha = new Uint8Array(w * h);
    for (let i = 0; i < alpha.length; i++) alpha[i] = rgba[4 * i];
    return alpha;
  }
  function pictureWorker() {
    if (typeof Worker !== "function" || typeof OffscreenCanvas !== "function") return null;
    const source = `"use strict";const bitmapOptions=${JSON.stringify(bitmapOptions)};const decodeParts=${decodeParts};const fontGrey=${fontGrey};` +
      `const jobs={atlas:(d)=>decodeParts(d.bytes,d.table).then((parts)=>[{parts},parts.map((p)=>p.bitmap)]),` +
      `font:(d)=>createImageBitmap(new Blob([d.bytes],{type:"image/webp"}),bitmapOptions).then((b)=>{const w=b.width,h=b.height,` +
      `alpha=fontGrey(b,w,h,new OffscreenCanvas(w,h));return[{width:w,height:h,alpha},[alpha.buffer]];})};` +
      `onmessage=(e)=>Promise.resolve(e.data).then(jobs[e.data.job]).then(([result,moved])=>postMessage({job:e.data.job,result},moved),` +
      `(err)=>postMessage({job:e.data.job,error:String(err)}));`;
    try {
      const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      const worker = new Worker(url);
      URL.revokeObjectURL(url);
      return worker;
    } catch (e) {
      return null;  // a policy that forbids workers from blobs
    }
  }
  const worker = pictureWorker();
  const waiting = {};  // job -> {done, failed}
  let workerBroken = null;  // why the worker cannot take a job (it failed to start, or broke)
  if (worker) {
    worker.onmessage = (e) => {
      const w = waiting[e.data.job];
      delete waiting[e.data.job];
      if (w) (e.data.error ? w.failed(new Error(e.data.error)) : w.done(e.data.result));
    };
    worker.onerror = (e) => {
      e.preventDefault();
      workerBroken = e.message || "worker failed";
      for (const [job, w] of Object.entries(waiting)) { delete waiting[job]; w.failed(new Error(workerBroken)); }
    };
  }
  // The worker gets a copy of the bytes: should it fail, the main thread still has them.
  const inWorker = (job, message) => new Promise((done, failed) => {
    if (!worker || workerBroken) { failed(new Error(workerBroken || "no worker")); return; }
    waiting[job] = { done, failed };
    worker.postMessage(Object.assign({ job }, message));
  });
  const atlasReady = fetch("atlas.pack").then((r) => counted("atlas.pack", r)).then(async (bytes) => {
    const table = BUILD.atlas;
    if (table.parts.some((p) => p.at + p.size > bytes.byteLength)) throw new Error("atlas.pack: cut short");
    const decoding = worker
      ? inWorker("atlas", { bytes: bytes.slice(0), table }).then((r) => r.parts).catch((e) => {
        log("atlas on the main thread (" + e.message + ")");
        return decodeParts(bytes, table);
      })
      : decodeParts(bytes, table);
    makeContext();
    const parts = await decoding;
    const atlas = { width: table.width, height: table.height, parts };
    // Into a texture of the page's own, a part a task, whenever the main thread has nothing
    // else to do (the game's start is busy, or waits for the font): the game's renderer takes
    // that texture as its atlas (platform/web/WebCanvas.cpp) and sends what is still missing.
    if (pageGL && !pageGL.isContextLost()) {
      const gl = pageGL, was = gl.getParameter(gl.TEXTURE_BINDING_2D);
      atlas.texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, atlas.texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, atlas.width, atlas.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      gl.bindTexture(gl.TEXTURE_2D, was);
      // Yielding through a message channel: a chain of timers is slowed to one each 4 ms.
      const yielding = new MessageChannel();
      const next = () => {
        const part = atlas.parts[0];
        if (!part || gl.isContextLost()) return;
        const bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
        gl.bindTexture(gl.TEXTURE_2D, atlas.texture);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, part.x, part.y, gl.RGBA, gl.UNSIGNED_BYTE, part.bitmap);
        gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
        gl.bindTexture(gl.TEXTURE_2D, bound);
        if (part.bitmap.close) part.bitmap.close();
        atlas.parts = atlas.parts.slice(1);  // in order: a later part lies over an earlier one
        yielding.port2.postMessage(0);
      };
      yielding.port1.onmessage = next;
      yielding.port2.postMessage(0);
    }
    Cubefall.images.atlas = atlas;
    performance.mark("cubefall:atlas");
  });
  // The font's grey into one channel: drawn, read back and picked.
  const fontOnMainThread = (bytes) => createImageBitmap(new Blob([bytes], { type: "image/webp" }), bitmapOptions).then((bitmap) => {
    const w = bitmap.width, h = bitmap.height;
    const canvas = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(w, h) : Object.assign(document.createElement("canvas"), { width: w, height: h });
    return { width: w, height: h, alpha: fontGrey(bitmap, w, h, canvas) };
  });
  const fontReady = fetch("font.webp").then((r) => counted("font.webp", r))
    .then((bytes) => !worker ? fontOnMainThread(bytes) : inWorker("font", { bytes: bytes.slice(0) }).catch((e) => {
      log("font texture on the main thread (" + e.message + ")");
      return fontOnMainThread(bytes);
    }))
    .then((font) => {
      Cubefall.images.font = font;
      performance.mark("cubefall:font");
    });
  // Its two jobs done (or never to come, a picture missing), the worker goes.
  Promise.allSettled([atlasReady, fontReady]).then(() => { if (worker) worker.terminate(); });
  // The game starts without them (its tables and scene need no pictures) and takes them as soon
  // as both are decoded; if its start is still to come, it finds them there.
  Promise.all([atlasReady, fontReady]).then(() => { if (Cubefall.ready) Module._cubefall_pictures(); },
    (e) => fail("the pictures did not load (" + e + ")"));

  // --- sound
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const audio = {
    ctx: null,
    unlocked: false,
    buffers: {},   // path -> AudioBuffer once decoded
    voices: {},    // voice number -> {path, volume, loop, muted, asked, src, gain}
    length(path) { const c = BUILD.clips[path]; return c ? c.length : -1; },
    play(voice, path, volume, loop, muted) {
      const v = { path, volume, loop, muted, asked: performance.now(), src: null, gain: null };
      this.voices[voice] = v;
      this.start(voice, v);
    },
    start(voice, v) {
      const buf = this.buffers[v.path];
      if (!this.ctx || !buf || v.src) return;
      // An effect asked for while nothing could be heard (before the first touch, while
      // decoding) is dropped rather than played late; the music waits for its chance.
      if (!v.loop && (this.ctx.state !== "running" || performance.now() - v.asked > 250)) return;
      const gain = this.ctx.createGain();
      gain.gain.value = v.muted ? 0 : v.volume;
      const src = this.ctx.createBufferSource();
      src.buffer = buf;
      if (v.loop) {
        // The clip's own length, not the decoder's padding: the loop closes without a gap.
        const c = BUILD.clips[v.path];
        src.loop = true;
        src.loopStart = 0;
        src.loopEnd = Math.min(buf.duration, c.samples / c.rate);
      }
      src.connect(gain).connect(this.ctx.destination);
      src.onended = () => { gain.disconnect(); };
      src.start();
      v.src = src;
      v.gain = gain;
    },
    set(voice, volume, muted) {
      const v = this.voices[voice];
      if (!v) return;
      v.volume = volume;
      v.muted = muted;
      if (v.gain) v.gain.gain.value = muted ? 0 : volume;
    },
    stop(voice) {
      const v = this.voices[voice];
      if (!v) return;
      delete this.voices[voice];
      if (v.src) { try { v.src.stop(); } catch (e) { /* already ended */ } v.gain.disconnect(); }
    },
    // Fetches every clip (music first) once the game runs; they are decoded once the first touch
    // has made the AudioContext (browsers warn about one made before). Voices asked for meanwhile
    // start when their clip is ready.
    bytes: {},  // path -> the fetched clip, until decoded
    loadAll() {
      if (!AudioContextClass) { log("no WebAudio; playing silently"); return Promise.resolve(); }
      const paths = Object.keys(BUILD.clips).sort((a, b) => (a.endsWith("/bgm") ? -1 : b.endsWith("/bgm") ? 1 : 0));
      return Promise.all(paths.map((path) => fetch(BUILD.clips[path].file)
        .then((r) => { if (!r.ok) throw new Error("HTTP " + r.status); return r.arrayBuffer(); })
        .then((b) => { this.bytes[path] = b; this.decode(path); })
        .catch((e) => log(path + " cannot be played: " + e))));
    },
    decode(path) {
      const b = this.bytes[path];
      if (!this.ctx || !b) return;
      delete this.bytes[path];
      new Promise((ok, bad) => this.ctx.decodeAudioData(b, ok, bad))
        .then((buf) => {
          this.buffers[path] = buf;
          for (const [voice, v] of Object.entries(this.voices)) if (v.path === path) this.start(voice, v);
        })
        .catch((e) => log(path + " cannot be played: " + e));
    },
    // Browsers start sound only from a touch, click or key: the context is made then.
    unlock() {
      if (!AudioContextClass || this.unlocked) return;
      if (!this.ctx) {
        this.ctx = new AudioContextClass();
        for (const path of Object.keys(this.bytes)) this.decode(path);
      }
      this.ctx.resume().then(() => {
        if (this.ctx.state !== "running") return;  // not a gesture the browser counts: the next one
        this.unlocked = true;
        if (document.visibilityState === "hidden") { this.ctx.suspend(); return; }
        for (const [voice, v] of Object.entries(this.voices)) if (v.loop) this.start(voice, v);
      });
    },
    hidden(isHidden) {
      if (!this.ctx) return;
      if (isHidden) this.ctx.suspend();
      else if (this.unlocked) this.ctx.resume();
    },
  };

  // --- the back button: one history entry of ours, pushed at the first touch (browsers skip
  // entries pushed without one); going back from it is the game's back key.
  let trapArmed = false, quitting = false;
  function armBackTrap() {
    if (trapArmed || quitting) return;
    history.pushState({ cubefall: true }, "");
    trapArmed = true;
  }
  window.addEventListener("popstate", () => {
    if (quitting || !trapArmed) return;
    trapArmed = false;
    if (Cubefall.ready) Module._cubefall_back();
  });

  // --- the default host: adverts are logged; a reward video is a short overlay that reports
  // the video played when it ends (its close button skips it unrewarded); Quit leaves the page
  // as far as a page can: back in the history, and nothing when there is nowhere to go.
  let videoTimer = null;
  const pageHost = {
    PlayBanner() {},
    PlayNative1() {},
    PlayFullScreenVideo() {},
    MoreGames() {},
    PlayRewardVideo(withReward) {
      if (videoTimer) return;  // one at a time
      const box = $("video"), count = $("video-count");
      let left = 3;
      count.textContent = String(left);
      const w = wordsNow();
      box.querySelector(".label").textContent = w.advert;
      $("video-close").setAttribute("aria-label", w.close);
      box.hidden = false;
      const close = () => { clearInterval(videoTimer); videoTimer = null; box.hidden = true; };
      $("video-close").onclick = close;
      videoTimer = setInterval(() => {
        if (--left > 0) { count.textContent = String(left); return; }
        close();
        Cubefall.report("OnRewardVideoPlayed");
      }, 1000);
    },
    Quit() {
      if (query.has("driven")) return;  // a driver's run stays on the page, as the native one
      Cubefall.save();
      // Past our own entry too, in one step (a second step asked for while the first goes on
      // is dropped by Firefox). Still here a second later: nowhere to go, our entry stays.
      const armed = trapArmed;
      quitting = true;
      trapArmed = false;
      setTimeout(() => { quitting = false; trapArmed = armed; }, 1000);
      history.go(armed ? -2 : -1);
    },
  };
  const embedded = window.cubefallHost;
  const host = new Proxy({}, {
    get(_, name) {
      return (...a) => {
        Cubefall.hostCalls.push(a.length ? `${String(name)}(${a[0]})` : String(name));
        if (Cubefall.hostCalls.length > 100) Cubefall.hostCalls.shift();  // the recent ones
        log("host: " + String(name) + (a.length ? "(" + a[0] + ")" : ""));
        const target = embedded && typeof embedded[name] === "function" ? embedded : pageHost;
        if (typeof target[name] === "function") target[name](...a);
      };
    },
  });

  // Reports from the host, queued until the game runs (a report before then would be lost).
  const queuedReports = [];
  Cubefall.report = (operation, arg = "") => {
    if (!Cubefall.ready) { queuedReports.push([operation, String(arg)]); return; }
    Module.ccall("cubefall_report", null, ["string", "string"], [operation, String(arg)]);
  };
  // One headless-driver command ("state", "tap 1 1", "board ..."), its answer as an object.
  Cubefall.command = (line) => JSON.parse(Module.ccall("cubefall_command", "string", ["string"], [line]));
  Cubefall.save = () => { if (Cubefall.ready) Module._cubefall_save(); };
  Cubefall.audio = audio;

  // --- overlays of the page that cover the game: it stands still under them
  const covers = new Set();  // "turn", "tab"
  function cover(what, on) {
    if (on) covers.add(what); else covers.delete(what);
    if (Cubefall.ready) Module._cubefall_pause(covers.size ? 1 : 0);
  }

  // A phone held sideways shows the portrait game at a third of its size: it asks to be turned.
  // A tablet or a computer's window letterboxes the canvas instead.
  const coarse = window.matchMedia ? matchMedia("(pointer: coarse)") : null;
  function checkTurn() {
    const phone = coarse && coarse.matches && Math.min(innerWidth, innerHeight) < 500;
    const sideways = phone && innerWidth > innerHeight;
    if (sideways) $("turn-text").textContent = wordsNow().turn;
    $("turn").hidden = !sideways;
    cover("turn", sideways);
  }
  window.addEventListener("resize", checkTurn);
  window.addEventListener("orientationchange", checkTurn);
  checkTurn();

  // --- one tab keeps the record. The first tab holds the save lock (Web Locks, else a question
  // on a BroadcastChannel); a later tab plays without storing and offers to take over. Taking
  // over asks the holder to store its game and let go, then starts afresh from that record; a
  // holder that does not answer (a frozen background tab) has the lock taken. The tab that let go
  // stores nothing more and says so.
  const LOCK = "cubefall:save", TAKEOVER = "cubefall:takeover";
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("cubefall") : null;
  const saveLock = {
    state: "owner",  // "owner", "other" (another tab holds it), "gone" (handed over)
    owner() { return this.state === "owner"; },
    release: null,
  };
  Cubefall.saveLock = saveLock;
  let taking = false;
  const lockSettled = (async () => {
    let steal = false;
    try { steal = sessionStorage.getItem(TAKEOVER) === "1"; sessionStorage.removeItem(TAKEOVER); } catch (e) {}
    if (navigator.locks && navigator.locks.request) {
      await new Promise((settled) => {
        navigator.locks.request(LOCK, steal ? { steal: true } : { ifAvailable: true }, (lock) => {
          saveLock.state = lock ? "owner" : "other";
          settled();
          if (lock) return new Promise((release) => { saveLock.release = release; });
        }).catch((e) => {  // taken by a tab that would not wait
          settled();
          if (saveLock.state === "owner") letGo(false);
        });
      });
    } else if (channel && !steal) {
      saveLock.state = await new Promise((answer) => {
        const listen = (e) => { if (e.data && e.data.type === "mine") answer("other"); };
        channel.addEventListener("message", listen);
        channel.postMessage({ type: "whose" });
        setTimeout(() => { channel.removeEventListener("message", listen); answer("owner"); }, 250);
      });
    }
    performance.mark("cubefall:lock");
    log("save lock: " + (saveLock.state === "owner" ? "this tab keeps the record" : "another tab keeps the record"));
    if (saveLock.state === "other") showTab("otherTab");
  })();
  if (channel) {
    channel.addEventListener("message", (e) => {
      const type = e.data && e.data.type;
      if (type === "whose" && saveLock.owner()) channel.postMessage({ type: "mine" });
      if (type === "takeover" && saveLock.owner()) letGo(true);
      if (type === "released" && taking) location.reload();
    });
  }
  // This tab stops storing: the last state first when it still can.
  function letGo(storeFirst) {
    if (storeFirst) Cubefall.save();
    saveLock.state = "gone";
    if (saveLock.release) saveLock.release();
    saveLock.release = null;
    if (Cubefall.ready) Module._cubefall_lock_changed();
    if (channel) channel.postMessage({ type: "released" });
    log("save lock: handed to another tab");
    showTab("movedTab");
  }
  function takeOver() {
    if (taking) return;
    taking = true;
    try { sessionStorage.setItem(TAKEOVER, "1"); } catch (e) {}
    if (channel) channel.postMessage({ type: "takeover" });
    setTimeout(() => location.reload(), channel ? 1500 : 0);  // no answer: the lock is taken
  }
  function showTab(key) {
    const w = wordsNow();
    $("tab-text").textContent = w[key];
    $("tab-here").textContent = w.playHere;
    $("tab-later").textContent = w.notNow;
    $("tab-later").hidden = key !== "otherTab";  // the tab that let go has nothing to play for
    $("tab").hidden = false;
    cover("tab", true);
  }
  $("tab-here").addEventListener("click", takeOver);
  $("tab-later").addEventListener("click", () => { $("tab").hidden = true; cover("tab", false); });

  // --- saving: the page gets no clean exit, so hiding it or leaving it saves as closing would
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") Cubefall.save();
    audio.hidden(document.visibilityState === "hidden");
  });
  window.addEventListener("pagehide", () => Cubefall.save());

  // While the page's video or one of its overlays shows, it has the keys, as a phone's video
  // would: none reaches the game underneath (Escape there would close the popup that waits for
  // the reward).
  window.addEventListener("keydown", (e) => {
    if (!$("video").hidden || covers.size) e.stopImmediatePropagation();
  }, { capture: true });

  // --- the first touch: sound may start, the back button may be caught
  for (const type of ["touchstart", "touchend", "mousedown", "pointerup", "keydown"]) {
    window.addEventListener(type, () => { audio.unlock(); armBackTrap(); }, { capture: true, passive: true });
  }
  $("canvas").addEventListener("contextmenu", (e) => e.preventDefault());
  // The browser may take the GPU away (memory pressure, a driver reset): the game is saved, and
  // once the context can be had again the page starts afresh, where Continue finds the board.
  $("canvas").addEventListener("webglcontextlost", (e) => { e.preventDefault(); Cubefall.save(); });
  $("canvas").addEventListener("webglcontextrestored", () => location.reload());
  document.addEventListener("gesturestart", (e) => e.preventDefault());  // iOS pinch zoom

  // --- the game's module
  // The page's options become the game's, which checks them as the desktop does.
  const args = [];
  for (const name of ["seed", "test-level", "channel", "lang"]) if (query.has(name)) args.push("--" + name, query.get(name));
  if (query.has("clear-data")) args.push("--clear-data");
  if (query.has("driven")) args.push("--driven");  // only driver commands run frames
  window.Module = {
    arguments: args,
    cubefall: { images: Cubefall.images, audio, host, fail, drawn, ready, saveLock },
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (m) progress("cubefall.data", Number(m[1]));
    },
    preRun: [() => {
      performance.mark("cubefall:code");
      makeContext();
      // The game reads the record knowing whether this tab may write it.
      Module.addRunDependency("save lock");
      lockSettled.then(() => Module.removeRunDependency("save lock"));
    }],
    // The code compiles while it downloads, straight from the response (a copy of the stream to
    // count its bytes would pass every piece through the main thread, which is busy then); the
    // bar takes its bytes once it has arrived.
    instantiateWasm(imports, receive) {
      fetch("cubefall.wasm").then((r) => {
        if (!r.ok) throw new Error("HTTP " + r.status);
        // A host that names it otherwise gets the whole body compiled at once.
        if (!/^application\/wasm/.test(r.headers.get("Content-Type") || "")) return r.arrayBuffer().then((b) => WebAssembly.instantiate(b, imports));
        return WebAssembly.instantiateStreaming(r, imports);
      }).then((result) => {
        progress("cubefall.wasm", BUILD.sizes["cubefall.wasm"] || 0);
        receive(result.instance);
      }, (e) => fail("the game's code did not load (" + e + ")"));
      return {};
    },
    onAbort: (what) => fail(String(what)),
  };

  function drawn() {
    if (Cubefall.framesDrawn++ === 0) {
      Cubefall.firstFrameMs = performance.now();
      $("loading").classList.add("done");
      setTimeout(afterFirstFrame, 0);  // not in the task that drew it: the browser shows it once that ends
    }
  }

  function ready() {
    performance.mark("cubefall:ready");
    Cubefall.ready = true;
    for (const [op, arg] of queuedReports.splice(0)) Cubefall.report(op, arg);
    if (covers.size) Module._cubefall_pause(1);
  }

  // What the first frame does not need comes after it, so that it does not share the network
  // with the pictures: the clips, then the offline copy once the clips are in (its fetches then
  // find them in the browser's cache instead of downloading them a second time).
  function afterFirstFrame() {
    audio.loadAll().then(() => {
      if (!("serviceWorker" in navigator) || query.has("no-sw")) return;
      // Asking for an update on every start: a new build is found on the first visit after it.
      navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })
        .then((reg) => reg.update())
        .catch((e) => log("works online only: " + e));
    });
  }

  const script = document.createElement("script");
  script.src = "cubefall.js";
  script.onerror = () => fail("cubefall.js did not load");
  document.body.appendChild(script);
})();

#include "app/DesktopMain.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <GLES2/gl2.h>

#include "app/DataDir.h"
#include "app/HeadlessDriver.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/OpenALAudio.h"
#include "platform/desktop/PictureCache.h"
#include "platform/gles2/BakedFont.h"
#include "platform/gles2/DrawList.h"
#include "platform/gles2/Image.h"
#include "platform/gles2/Renderer.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "platform/desktop/FileSettings.h"
#include "platform/headless/RecordingAudio.h"

namespace {

#ifdef __GLIBC__
constexpr int kOwnPagesFrom = 1 << 18;  // bytes
#endif

// Taken before main: bench/measure.sh reads the start-up time from the first frame's trace.
const auto kProcessStart = std::chrono::steady_clock::now();

// With CUBEFALL_TRACE_START set, each step of the start prints when it ended (ms since before main)
// and the CPU its thread had used by then (ms), and how many frames were drawn when that counts:
// bench/startprofile.sh phases takes their medians over starts.
void Step(const char* name, unsigned long long frames = 0) {
    static const bool on = std::getenv("CUBEFALL_TRACE_START") != nullptr;
    if (!on) return;
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "start-step %s %.3f %.3f %llu\n", name,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count(),
                 static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6, frames);
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "cubefall: %s\n", what.c_str());
    return 1;
}

// The renderer's generated tables and images; `error` set when the atlas cannot be had.
struct Art {
    fw::AtlasTable atlas;
    fw::Picture atlasImage, fontImage;
    fw::BakedFont font;
    bool haveFont = false;
    std::string error, fontError;
};

// The pictures come decoded from the user's cache folder where an earlier start left them.
Art LoadArt(const std::string& gen, const std::string& cache) {
    Art art;
    std::string json;
    if (!fw::ReadWholeFile(gen + "/atlas.json", json) || !art.atlas.Load(json, &art.error)) {
        art.error = "atlas table: " + gen + "/atlas.json " + art.error;
        return art;
    }
    if (!fw::LoadPicture(gen + "/atlas.png", 4, cache, art.atlasImage, &art.error)) return art;
    art.haveFont = fw::ReadWholeFile(gen + "/font.json", json) && art.font.Load(json, &art.fontError) &&
                   fw::LoadPicture(gen + "/font.png", 1, cache, art.fontImage, &art.fontError);
    Step("art");
    return art;
}

// Everything the window runs on, in the order it is made; members go in reverse order, so the
// renderer's GL objects go before the scene (whose end saves the game) and the window last.
struct Desktop {
    fw::DesktopWindow window;
    std::unique_ptr<GameScene> game;
    fw::RecordingAudio* recorder = nullptr;  // a script's run records what it plays
    fw::OpenALAudio* openal = nullptr;       // a player's run sounds
    Art art;
    fw::Renderer renderer;
    std::unique_ptr<fw::DrawListBuilder> builder;
    fw::DrawList list;
    std::vector<bool> atlasRowSent;  // a player's start: the atlas rows in the texture so far
    bool dirty = true;             // the window needs the whole picture again (opened, resized, uncovered)
    fw::Ref<fw::SceneObject> held;  // the screen button under a finger that is still down

    fw::Scene& scene() { return game->scene(); }
    int fbw = 0, fbh = 0;     // the framebuffer's size when last asked
    double shownAt = 0;       // when a frame last went out
    double ambientGap = 0.1;  // until the next look while only endless loops move
    static constexpr float kAmbientStep = 0.5f;  // framebuffer pixels
    // Puts the scene's picture on screen where it differs from what is shown; true when a frame
    // went out. The look is read off the draw list, so whatever changed a widget (a handler, a
    // tween, a pressed button, a language) is seen without anyone having to say so; only the
    // window's own damage is marked, and it redraws everything. With `ambient` (only endless
    // loops move, a hint's pulse) a frame goes out once they have moved far enough to show, and
    // the next look is timed for when, at their present speed, they will have.
    bool Show(double now = 0, bool ambient = false, double minGap = 0.1, double maxGap = 0.1) {
        builder->Build(scene(), list);
        if (window.FollowSize()) dirty = true;
        window.FramebufferSize(fbw, fbh);
        if (fbw <= 0 || fbh <= 0) return false;  // minimised: drawn when it comes back
        if (ambient && !dirty) {
            const float strays = renderer.Strays(list, fbw, fbh);
            const bool shows = strays >= kAmbientStep;
            const double speed = std::isfinite(strays) && now > shownAt ? strays / (now - shownAt) : 0;  // pixels a second
            const double left = shows ? kAmbientStep : kAmbientStep - strays;
            ambientGap = speed > 0 ? std::clamp(left / speed, minGap, maxGap) : maxGap;
            if (!shows) return false;
        } else {
            ambientGap = minGap;
        }
        if (dirty) renderer.Invalidate();
        else if (!renderer.Differs(list)) return false;
        static const bool apart = std::getenv("CUBEFALL_PRESENT_APART") != nullptr;
        if (apart) renderer.presentJoin = -1;
        renderer.Draw(list, fbw, fbh);
        shownAt = now;
        dirty = false;
        if (!renderer.backBufferKept) {
            window.Swap();
        } else if (!Present()) {
            // Swapped instead: the back buffer's pixels are the driver's again.
            renderer.backBufferKept = window.CanPresentRegion();
            dirty = true;
        }
        return true;
    }
    // What the last draw changed, in the parts the renderer joined it into (CUBEFALL_PRESENT_APART=1:
    // every repainted rectangle apart, to compare); false once one went out as a swap.
    bool Present() {
        const std::vector<fw::PixelRect>& parts = renderer.screenChanges();
        if (parts.empty()) return window.PresentRegion(0, 0, 0, 0);  // flushed only
        for (const fw::PixelRect& r : parts)
            if (!window.PresentRegion(r.x, r.y, r.w, r.h)) return false;
        return true;
    }
};

// The scene (settings, sound device, host, templates): built on another thread while the window
// and its GL context open; it touches no GL, and nothing else uses it until it is handed over.
std::unique_ptr<GameScene> BuildScene(Desktop& d, const GameOptions& gameOptions, const DesktopOptions& opts,
                                      const std::string& gen) {
    std::unique_ptr<fw::Settings> settings;
    if (!gameOptions.dataDir.empty()) settings = std::make_unique<fw::FileSettings>(gameOptions.dataDir + "/settings.json");
    else settings = std::make_unique<fw::FileSettings>(fw::FileSettings::DefaultFolder() + "/settings.json");
    std::unique_ptr<fw::AudioDevice> audio;
    if (!opts.script.empty()) {
        auto rec = std::make_unique<fw::RecordingAudio>();
        d.recorder = rec.get();
        audio = std::move(rec);
    } else {
        auto al = std::make_unique<fw::OpenALAudio>(gen);
        d.openal = al.get();
        audio = std::move(al);
    }
    Step("sound");
    // The desktop host: adverts are logged, a reward video is a short overlay, quitting closes.
    std::unique_ptr<fw::HostBridge> host;
    if (opts.script.empty()) {
        fw::DesktopHost::RegisterComponents();
        host = std::make_unique<fw::DesktopHost>([&d] { d.window.RequestClose(); });
    }
    auto scene = std::make_unique<GameScene>(gameOptions, std::move(settings), std::move(audio), std::move(host));
    Step("scene");
    return scene;
}

// Start-up: the pictures (mapped from the cache, or the PNGs decoded) and the scene are made while
// the window opens; then the textures go to the GPU. Empty, or what failed.
std::string StartUp(Desktop& d, const GameOptions& gameOptions, const DesktopOptions& opts, const std::string& gen) {
    auto loading = std::async(std::launch::async, LoadArt, gen, fw::DefaultCacheFolder());
    auto building = std::async(std::launch::async, [&] { return BuildScene(d, gameOptions, opts, gen); });
    std::string err;
    Step("main");
    const bool opened = d.window.Open("Cubefall", 450, 800, opts.visible, &err);
    Step("window");
    try {
        d.game = building.get();
    } catch (const std::exception& e) {
        return e.what();
    }
    d.art = loading.get();
    if (!opened) return err;
    if (auto* host = dynamic_cast<fw::DesktopHost*>(d.game->host())) host->overlayLayer = d.game->uiRoot()->ref();
    if (!d.art.error.empty()) return d.art.error;
    if (!d.art.haveFont) std::fprintf(stderr, "cubefall: no text font (%s); labels stay empty\n", d.art.fontError.c_str());
    // Every frame drawn whole and swapped: what the kept frame saves is measured, and checked, against it.
    const bool wholeFrames = std::getenv("CUBEFALL_WHOLE_FRAMES") != nullptr;
    if (wholeFrames) d.renderer.keepCopy = false;
    // A player's run sends the atlas rows its first frame draws, and the rest once that frame is
    // shown (Play); a script's run all at once.
    const bool rowsLater = opts.script.empty();
    const fw::Picture& a = d.art.atlasImage;
    fw::ImageView atlas = a.view();
    if (rowsLater) atlas.pixels = nullptr;  // its size alone: the rows come later
    if (!d.renderer.Init(atlas, d.art.fontImage.view(), &err)) return err;
    Step("renderer");
    // The GL driver keeps its own copy of the textures.
    if (rowsLater) d.atlasRowSent.assign(static_cast<size_t>(std::max(a.height, 0)), false);
    else d.art.atlasImage.Release();
    d.art.fontImage.Release();
    d.builder = std::make_unique<fw::DrawListBuilder>(d.art.atlas, d.art.haveFont ? &d.art.font : nullptr);
    d.renderer.backBufferKept = !wholeFrames && d.window.CanPresentRegion();
    // A window wider or taller than the phone's screen shows the game's sky, darkened, around it.
    d.renderer.surround = d.art.atlas.Find("bg_game");
    return {};
}

// Sends the atlas rows that `needed` marks and the texture lacks, a run at a time.
void SendAtlasRows(Desktop& d, const std::vector<bool>& needed) {
    const int h = static_cast<int>(d.atlasRowSent.size());
    for (int y = 0; y < h;) {
        if (!needed[static_cast<size_t>(y)] || d.atlasRowSent[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < h && needed[static_cast<size_t>(end)] && !d.atlasRowSent[static_cast<size_t>(end)])
            d.atlasRowSent[static_cast<size_t>(end++)] = true;
        d.renderer.UploadAtlasRows(d.art.atlasImage.view(), y, end);
        y = end;
    }
}

// Before the first frame: the atlas rows its sprites and the surround sample (with the texel
// beside each edge that filtering reads), so the copy of the rest waits until it is shown.
void SendFirstFrameRows(Desktop& d) {
    const int h = static_cast<int>(d.atlasRowSent.size());
    std::vector<bool> needed(d.atlasRowSent.size(), false);
    auto mark = [&](float v0, float v1) {
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(v0, v1) * static_cast<float>(h))) - 2);
        const int y1 = std::min(h, static_cast<int>(std::ceil(std::max(v0, v1) * static_cast<float>(h))) + 2);
        for (int y = y0; y < y1; ++y) needed[static_cast<size_t>(y)] = true;
    };
    d.builder->Build(d.scene(), d.list);
    for (size_t q = 0; q + 4 <= d.list.vertices.size(); q += 4) {
        const fw::Vertex* v = &d.list.vertices[q];
        if (v[0].u >= 2) continue;  // text: the font's texture
        float lo = v[0].v, hi = v[0].v;
        for (int k = 1; k < 4; ++k) {
            lo = std::min(lo, v[k].v);
            hi = std::max(hi, v[k].v);
        }
        mark(lo, hi);
    }
    if (d.renderer.surround) mark(d.renderer.surround->v0, d.renderer.surround->v1);
    SendAtlasRows(d, needed);
}

// Once the first frame is shown: the rest of the atlas, and its picture goes.
void SendOtherRows(Desktop& d) {
    SendAtlasRows(d, std::vector<bool>(d.atlasRowSent.size(), true));
    d.atlasRowSent = {};
    d.art.atlasImage.Release();
}

// Input: screen buttons (those with a pressed picture) act when released over them, as phones
// do; blocks act at once, so play feels quick. Keys go to the scene's input queue; the mouse's
// moves light the group under it.
void WireInput(Desktop& d) {
    d.window.onPress = [&d](fw::Vec3 p) {
        fw::Button* b = d.scene().HitTest(p);
        auto* sprite = b ? b->gameObject()->GetComponent<fw::Sprite>() : nullptr;
        if (b && sprite && d.art.atlas.Find(sprite->spriteName + "_down")) {
            b->pressed = true;
            d.held = b->gameObject()->ref();
        } else {
            d.scene().QueueTapAt(p);
        }
    };
    d.window.onRelease = [&d](fw::Vec3 p) {
        fw::SceneObject* o = d.held.get();
        d.held.reset();
        auto* b = o ? o->GetComponent<fw::Button>() : nullptr;
        if (!b) return;
        b->pressed = false;
        if (b->Contains(p)) d.scene().QueueTap(o->ref());
    };
    d.window.onKey = [&d](fw::Key k) { d.scene().QueueKey(k); };
    d.window.onHover = [&d](fw::Vec3 p) { d.scene().PointerMoved(p); };
    d.window.onHoverEnd = [&d] { d.scene().PointerLeft(); };
    d.window.onDamage = [&d] {
        d.dirty = true;
        d.renderer.Invalidate();  // resized or uncovered: everything again
    };
}

// A script's run: driver commands replayed, each frame shown as a player's run shows it, and the
// window's own events (sizes, clicks, keys) taken between frames. `screenshot PATH` saves what
// the screen shows; a hidden window, which shows nothing, saves the frame drawn afresh.
int ReplayScript(Desktop& d, const DesktopOptions& opts) {
    d.scene().render = [&d] {
        d.Show();
        d.window.WaitEvents(0);
    };
    HeadlessDriver driver(*d.game, *d.recorder, opts.step);
    driver.screenshot = [&d](const std::string& path) {
        fw::Image shown = d.window.Shown();
        if (shown.pixels.empty()) {
            int w, h;
            d.window.FramebufferSize(w, h);
            d.builder->Build(d.scene(), d.list);
            d.renderer.Invalidate();
            d.renderer.Draw(d.list, w, h);
            shown = d.renderer.ReadPixels(w, h);
            d.dirty = true;  // drawn but not shown: the next frame goes out whole
        }
        return fw::SavePng(path, shown, true);
    };
    std::ifstream in(opts.script);
    if (!in) return Fail("cannot read " + opts.script);
    return driver.Run(in, std::cout);
}

// With CUBEFALL_TRACE_FIRST_FRAME set, SIGUSR1 has the loop print how many frames it has drawn,
// so bench/measure.sh can tell the CPU of a drawn frame.
std::atomic<bool> countAsked{false};
void AskCount(int) { countAsked = true; }

// Start-up's freed buffers (clip files, the programs' building, the pools' building) go back to the
// system: once, when the pools are filled, a few frames after the first. A trim walks the whole
// heap (2-4 ms here), so the first frame does not have one of its own.
void GiveBackFreed() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Once, after the first frame is on screen.
void AfterFirstFrame() {
    if (std::getenv("CUBEFALL_TRACE_FIRST_FRAME")) {
        std::signal(SIGUSR1, AskCount);
        std::fprintf(stderr, "first-frame %.6f\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count());
        std::fprintf(stderr, "gl-renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
    // The programs are linked and drawn with: Mesa's compiler keeps its built-in functions (6 MB
    // of heap) until told it may let them go. A program built later (the kept frame's copy, where
    // the partial present is refused) brings them back for a moment.
    glReleaseShaderCompiler();
}

// A player's run. Frames while something moves come at most this often, also where the swap
// does not wait for the display (Xvfb, some drivers); a vsync'd swap keeps its own pace. Endless
// loops alone (a hint's pulse) are drawn at a calmer rate, and a still scene not at all: a slow
// tick keeps its timers (the hint, the next level) on time. Pooled objects are made ahead of
// need in the pauses between frames, a few at a time.
// A window nobody sees draws nothing: while something that ends moves, the scene runs its frames
// at the full pace (every wait comes when due); else it wakes for its next delayed call, or at a
// slower tick for the timers the game reads each frame (a timed gift), and the frame's step may
// be that long.
void Play(Desktop& d) {
    // The longest ambient look: a pulse leaving its turning point is seen within a fraction of a
    // pixel, and no frame's step is cut short (a step is at most 0.1 s).
    constexpr double kActiveGap = 1.0 / 60 - 0.001, kAmbientGap = 1.0 / 15, kAmbientLongest = 0.1, kIdleTick = 0.1;
    constexpr double kHiddenTick = 0.25;
    constexpr double kPrewarmSlice = 0.004;
    // Nothing drawn for this long (a still or hidden screen): the renderer's still layer goes.
    constexpr double kLayerIdle = 5;
    fw::Scene& scene = d.scene();
    double last = d.window.Now();
    double lastFrame = last - kActiveGap;
    bool firstFrame = true, prewarming = true, hidden = false, trimmed = false, opening = false;
    uint64_t drawn = 0;
    while (!d.window.ShouldClose()) {
        if (countAsked.exchange(false)) std::fprintf(stderr, "frames-drawn %llu\n", static_cast<unsigned long long>(drawn));
        const fw::Scene::Activity before = scene.CurrentActivity();
        const double gap = before == fw::Scene::Activity::Active || (d.dirty && !hidden) ? kActiveGap
                           : hidden ? std::min(kHiddenTick, scene.SecondsToNextCall())
                           : before == fw::Scene::Activity::Ambient ? d.ambientGap
                                                                    : kIdleTick;
        // After a spawn took from a reserve, the pools fill up again in the same slices.
        if (!prewarming && !firstFrame) prewarming = d.game->PoolsWantMore();
        if (prewarming && !firstFrame) {
            const double until = d.window.Now() + std::min(kPrewarmSlice, std::max(0.0, lastFrame + gap - d.window.Now()));
            do prewarming = d.game->Prewarm(1);
            while (prewarming && d.window.Now() < until);
            if (!prewarming && !trimmed) {
                GiveBackFreed();
                trimmed = true;
                Step("pools");
            }
        }
        // The music decodes a piece at a time as it plays, from the first frame on.
        if (d.openal && !firstFrame) d.openal->Pump();
        d.window.WaitEvents(std::max(0.0, lastFrame + gap - d.window.Now()));
        const double now = d.window.Now();
        scene.Frame(std::min(now - last, hidden ? kHiddenTick : 0.1));
        last = now;
        lastFrame = now;
        if (now - d.shownAt > kLayerIdle) d.renderer.DropLayer();
        const bool wasHidden = hidden;
        hidden = !firstFrame && d.window.Hidden();
        if (hidden) continue;
        if (wasHidden) {  // what it shows was left as it was when it went
            d.dirty = true;
            d.renderer.Invalidate();
        }
        const fw::Scene::Activity after = scene.CurrentActivity();
        if (!opening && !firstFrame && after != fw::Scene::Activity::Active) {
            opening = true;  // the first screen's opening has played: nothing that ends moves
            Step("opening", drawn);
        }
        const bool ambient = !firstFrame && before == fw::Scene::Activity::Ambient && after == fw::Scene::Activity::Ambient;
        if (firstFrame && !d.atlasRowSent.empty()) SendFirstFrameRows(d);
        if (d.Show(now, ambient, kAmbientGap, kAmbientLongest)) {
            ++drawn;
            if (firstFrame) {
                firstFrame = false;
                Step("first-frame");
                AfterFirstFrame();
                SendOtherRows(d);
                Step("after-first-frame");
            }
        }
    }
}

}  // namespace

int RunDesktop(const GameOptions& gameOptions, const DesktopOptions& opts) {
#ifdef __GLIBC__
    // Large buffers (decoded pictures, the driver's texture copies, the music) get pages of their
    // own that go back when freed. Left to itself, the C library raises this bar to the largest
    // block freed so far (the decoded atlas), and what later fits under it stays in the heap.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    // One heap for every thread: the start's helpers (the pictures, the scene) would each leave
    // an arena of their own, partly used, beside it for the rest of the run.
    mallopt(M_ARENA_MAX, 1);
#endif
    const std::string gen = FindDataDir();
    if (gen.empty()) return Fail("the game's data is not beside the program (assets/ or ../share/cubefall/)");
    fw::OpenALAudio::QuietLibraries();
    Desktop d;
    if (std::string failed = StartUp(d, gameOptions, opts, gen); !failed.empty()) return Fail(failed);
    WireInput(d);
    if (!opts.script.empty()) return ReplayScript(d, opts);
    Play(d);
    return 0;
}

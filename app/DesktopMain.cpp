#include "app/DesktopMain.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <GLES2/gl2.h>

#include "app/DataDir.h"
#include "app/HeadlessDriver.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/OpenALAudio.h"
#include "platform/gles2/BakedFont.h"
#include "platform/gles2/DrawList.h"
#include "platform/gles2/Image.h"
#include "platform/gles2/Renderer.h"
#include "platform/core/Widgets.h"
#include "platform/desktop/FileSettings.h"
#include "platform/headless/RecordingAudio.h"

namespace {

// Taken before main: bench/measure.sh reads the start-up time from the first frame's trace.
const auto kProcessStart = std::chrono::steady_clock::now();

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "cubefall: %s\n", what.c_str());
    return 1;
}

// The renderer's generated tables and images; `error` set when the atlas cannot be had.
struct Art {
    fw::AtlasTable atlas;
    fw::Image atlasImage, fontImage;
    fw::BakedFont font;
    bool haveFont = false;
    std::string error, fontError;
};

Art LoadArt(const std::string& gen) {
    Art art;
    std::string json;
    if (!ReadFile(gen + "/atlas.json", json) || !art.atlas.Load(json, &art.error)) {
        art.error = "atlas table: " + gen + "/atlas.json " + art.error;
        return art;
    }
    if (!fw::LoadPng(gen + "/atlas.png", 4, art.atlasImage, &art.error)) return art;
    art.haveFont = ReadFile(gen + "/font.json", json) && art.font.Load(json, &art.fontError) &&
                   fw::LoadPng(gen + "/font.png", 1, art.fontImage, &art.fontError);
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
    bool dirty = true;             // something outside the scene changed the picture
    fw::Ref<fw::SceneObject> held;  // the screen button under a finger that is still down

    fw::Scene& scene() { return game->scene(); }
    int fbw = 0, fbh = 0;  // the framebuffer's size when last drawn (asking is a round trip on X11)
    void Draw() {
        builder->Build(scene(), list);
        renderer.Draw(list, fbw, fbh);
    }
    // Only endless loops move (a hint's pulse): a frame is drawn once they have moved far enough
    // to show, and the next look comes about when, at their present speed, they will have (a
    // new size comes with onDamage, which draws whole). Returns whether it drew.
    double shownAt = 0;       // when such a frame was last drawn
    double ambientGap = 0.1;  // until the next look
    bool AmbientFrame(double now, double minGap, double maxGap) {
        builder->Build(scene(), list);
        const float strays = renderer.Strays(list, fbw, fbh);
        const bool shows = strays >= kAmbientStep;
        if (shows) renderer.Draw(list, fbw, fbh);
        const double speed = std::isfinite(strays) && now > shownAt ? strays / (now - shownAt) : 0;  // pixels a second
        const double left = shows ? kAmbientStep : kAmbientStep - strays;
        ambientGap = speed > 0 ? std::clamp(left / speed, minGap, maxGap) : maxGap;
        if (shows) shownAt = now;
        return shows;
    }
    static constexpr float kAmbientStep = 0.5f;  // framebuffer pixels
    // Where the window can present a part of the back buffer, only what changed goes on screen.
    void Present() {
        if (!renderer.backBufferKept) return window.Swap();
        const fw::Renderer::PixelRect& r = renderer.screenChange();
        window.PresentRegion(r.x, r.y, r.w, r.h);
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
    // The desktop host: adverts are logged, a reward video is a short overlay, quitting closes.
    std::unique_ptr<fw::HostBridge> host;
    if (opts.script.empty()) {
        fw::DesktopHost::RegisterComponents();
        host = std::make_unique<fw::DesktopHost>([&d] { d.window.RequestClose(); });
    }
    return std::make_unique<GameScene>(gameOptions, std::move(settings), std::move(audio), std::move(host));
}

// Start-up: the PNGs decode and the scene is built while the window opens (the atlas alone takes
// about as long as both); then the textures go to the GPU. Empty, or what failed.
std::string StartUp(Desktop& d, const GameOptions& gameOptions, const DesktopOptions& opts, const std::string& gen) {
    auto loading = std::async(std::launch::async, LoadArt, gen);
    auto building = std::async(std::launch::async, [&] { return BuildScene(d, gameOptions, opts, gen); });
    std::string err;
    const bool opened = d.window.Open("Cubefall", 450, 800, opts.visible, &err);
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
    // For measuring what the kept frame saves: every frame drawn whole, straight to the window.
    if (std::getenv("CUBEFALL_WHOLE_FRAMES")) d.renderer.keepCopy = false;
    if (!d.renderer.Init(d.art.atlasImage, d.art.fontImage, &err)) return err;
    // The GL driver keeps its own copy of the textures.
    d.art.atlasImage = {};
    d.art.fontImage = {};
    d.builder = std::make_unique<fw::DrawListBuilder>(d.art.atlas, d.art.haveFont ? &d.art.font : nullptr);
    d.renderer.backBufferKept = d.window.CanPresentRegion();
    return {};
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
            d.dirty = true;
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
        d.dirty = true;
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

// A script's run: driver commands replayed with every frame drawn; `screenshot PATH` saves it.
int ReplayScript(Desktop& d, const DesktopOptions& opts) {
    d.scene().render = [&d] {
        d.window.FramebufferSize(d.fbw, d.fbh);
        d.Draw();
        d.Present();
        d.window.WaitEvents(0);
    };
    HeadlessDriver driver(*d.game, *d.recorder, opts.step);
    driver.screenshot = [&d](const std::string& path) {
        d.window.FramebufferSize(d.fbw, d.fbh);
        d.Draw();
        int w, h;
        d.window.FramebufferSize(w, h);
        return fw::SavePng(path, d.renderer.ReadPixels(w, h));
    };
    std::ifstream in(opts.script);
    if (!in) return Fail("cannot read " + opts.script);
    return driver.Run(in, std::cout);
}

// With CUBEFALL_TRACE_FIRST_FRAME set, SIGUSR1 has the loop print how many frames it has drawn,
// so bench/measure.sh can tell the CPU of a drawn frame.
std::atomic<bool> countAsked{false};
void AskCount(int) { countAsked = true; }

// Once, after the first frame is on screen.
void AfterFirstFrame() {
    if (std::getenv("CUBEFALL_TRACE_FIRST_FRAME")) {
        std::signal(SIGUSR1, AskCount);
        std::fprintf(stderr, "first-frame %.6f\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count());
        std::fprintf(stderr, "gl-renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
#ifdef __GLIBC__
    // Start-up's freed buffers (decoded images, clip files) go back to the system.
    malloc_trim(0);
#endif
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
    fw::Scene& scene = d.scene();
    double last = d.window.Now();
    double lastFrame = last - kActiveGap;
    bool firstFrame = true, prewarming = true, hidden = false;
    uint64_t drawn = 0;
    while (!d.window.ShouldClose()) {
        if (countAsked.exchange(false)) std::fprintf(stderr, "frames-drawn %llu\n", static_cast<unsigned long long>(drawn));
        const fw::Scene::Activity before = scene.CurrentActivity();
        const double gap = before == fw::Scene::Activity::Active || (d.dirty && !hidden) ? kActiveGap
                           : hidden ? std::min(kHiddenTick, scene.SecondsToNextCall())
                           : before == fw::Scene::Activity::Ambient ? d.ambientGap
                                                                    : kIdleTick;
        if (prewarming && !firstFrame) {
            const double until = d.window.Now() + std::min(kPrewarmSlice, std::max(0.0, lastFrame + gap - d.window.Now()));
            do prewarming = d.game->Prewarm(1);
            while (prewarming && d.window.Now() < until);
        }
        if (d.openal) d.openal->Pump();  // the music starts once decoded
        d.window.WaitEvents(std::max(0.0, lastFrame + gap - d.window.Now()));
        const double now = d.window.Now();
        scene.Frame(std::min(now - last, hidden ? kHiddenTick : 0.1));
        last = now;
        lastFrame = now;
        const bool wasHidden = hidden;
        hidden = !firstFrame && d.window.Hidden();
        if (hidden) continue;
        if (wasHidden) {  // what it shows was left as it was when it went
            d.dirty = true;
            d.renderer.Invalidate();
        }
        const fw::Scene::Activity after = scene.CurrentActivity();
        if (!d.dirty && !firstFrame && before == fw::Scene::Activity::Ambient && after == fw::Scene::Activity::Ambient) {
            if (d.AmbientFrame(now, kAmbientGap, kAmbientLongest)) {
                d.Present();
                ++drawn;
            }
        } else if (d.dirty || before != fw::Scene::Activity::Idle || after != fw::Scene::Activity::Idle) {
            d.window.FramebufferSize(d.fbw, d.fbh);
            d.Draw();
            d.shownAt = now;
            d.ambientGap = kAmbientGap;
            d.Present();
            ++drawn;
            d.dirty = false;
            if (firstFrame) {
                firstFrame = false;
                AfterFirstFrame();
            }
        }
    }
}

}  // namespace

int RunDesktop(const GameOptions& gameOptions, const DesktopOptions& opts) {
    const std::string gen = FindDataDir();
    if (gen.empty()) return Fail("the game's data is not beside the program (assets/ or ../share/cubefall/)");
    Desktop d;
    if (std::string failed = StartUp(d, gameOptions, opts, gen); !failed.empty()) return Fail(failed);
    WireInput(d);
    if (!opts.script.empty()) return ReplayScript(d, opts);
    Play(d);
    return 0;
}

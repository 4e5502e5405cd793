#include "app/DesktopMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <GLES2/gl2.h>

#include "app/DataDir.h"
#include "app/HeadlessDriver.h"
#include <iostream>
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

}  // namespace

int RunDesktop(const GameOptions& gameOptions, const DesktopOptions& opts) {
    const std::string gen = FindDataDir();
    if (gen.empty()) return Fail("the game's data is not beside the program (assets/ or ../share/cubefall/)");
    // The PNGs decode while the window and its GL context open and the scene is built: the
    // atlas alone takes about as long as both.
    auto loading = std::async(std::launch::async, LoadArt, gen);
    fw::DesktopWindow window;
    // The scene (settings, sound device, templates) is built on another thread while the window
    // and its GL context open; it touches no GL, and nothing else uses it until it is handed over.
    fw::RecordingAudio* recorder = nullptr;
    fw::OpenALAudio* openal = nullptr;
    auto building = std::async(std::launch::async, [&]() -> std::unique_ptr<GameScene> {
        std::unique_ptr<fw::Settings> settings;
        if (!gameOptions.dataDir.empty()) settings = std::make_unique<fw::FileSettings>(gameOptions.dataDir + "/settings.json");
        else settings = std::make_unique<fw::FileSettings>(fw::FileSettings::DefaultFolder() + "/settings.json");
        // A scripted run records what it plays, for the driver's state; play itself sounds.
        std::unique_ptr<fw::AudioDevice> audio;
        if (!opts.script.empty()) {
            auto rec = std::make_unique<fw::RecordingAudio>();
            recorder = rec.get();
            audio = std::move(rec);
        } else {
            auto al = std::make_unique<fw::OpenALAudio>(gen);
            openal = al.get();
            audio = std::move(al);
        }
        // The desktop host: adverts are logged, a reward video is a short overlay, quitting closes.
        std::unique_ptr<fw::HostBridge> host;
        if (opts.script.empty()) {
            fw::DesktopHost::RegisterComponents();
            host = std::make_unique<fw::DesktopHost>([&window] { window.RequestClose(); });
        }
        return std::make_unique<GameScene>(gameOptions, std::move(settings), std::move(audio), std::move(host));
    });
    std::string err;
    const bool opened = window.Open("Cubefall", 450, 800, opts.visible, &err);
    std::unique_ptr<GameScene> gamePtr;
    try {
        gamePtr = building.get();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (!opened) return Fail(err);
    GameScene& game = *gamePtr;
    if (auto* host = dynamic_cast<fw::DesktopHost*>(game.host())) host->overlayLayer = game.uiRoot()->ref();
    fw::Scene& scene = game.scene();

    Art art = loading.get();
    if (!art.error.empty()) return Fail(art.error);
    const bool haveFont = art.haveFont;
    if (!haveFont) std::fprintf(stderr, "cubefall: no text font (%s); labels stay empty\n", art.fontError.c_str());
    const fw::AtlasTable& atlas = art.atlas;
    const fw::BakedFont& font = art.font;
    fw::Renderer renderer;
    // For measuring what the kept frame saves: every frame drawn whole, straight to the window.
    if (std::getenv("CUBEFALL_WHOLE_FRAMES")) renderer.keepCopy = false;
    if (!renderer.Init(art.atlasImage, art.fontImage, &err)) return Fail(err);
    // The GL driver keeps its own copy of the textures.
    art.atlasImage = {};
    art.fontImage = {};

    fw::DrawListBuilder builder(atlas, haveFont ? &font : nullptr);
    fw::DrawList list;
    auto draw = [&] {
        builder.Build(scene, list);
        int w, h;
        window.FramebufferSize(w, h);
        renderer.Draw(list, w, h);
    };
    // Where the window can present a part of the back buffer, only what changed goes on screen.
    renderer.backBufferKept = window.CanPresentRegion();
    auto present = [&] {
        if (!renderer.backBufferKept) return window.Swap();
        const fw::Renderer::PixelRect& r = renderer.screenChange();
        window.PresentRegion(r.x, r.y, r.w, r.h);
    };
    bool dirty = true;
    // Screen buttons (those with a pressed picture) act when released over them, as phones do;
    // blocks act at once, so play feels quick.
    fw::Ref<fw::SceneObject> held;
    window.onPress = [&](fw::Vec3 p) {
        fw::Button* b = scene.HitTest(p);
        auto* sprite = b ? b->gameObject()->GetComponent<fw::Sprite>() : nullptr;
        if (b && sprite && atlas.Find(sprite->spriteName + "_down")) {
            b->pressed = true;
            held = b->gameObject()->ref();
            dirty = true;
        } else {
            scene.QueueTapAt(p);
        }
    };
    window.onRelease = [&](fw::Vec3 p) {
        fw::SceneObject* o = held.get();
        held.reset();
        auto* b = o ? o->GetComponent<fw::Button>() : nullptr;
        if (!b) return;
        b->pressed = false;
        dirty = true;
        if (b->Contains(p)) scene.QueueTap(o->ref());
    };
    window.onBack = [&] { scene.QueueBackKey(); };  // the back key asks the host to quit
    window.onDamage = [&] {
        dirty = true;
        renderer.Invalidate();  // resized or uncovered: everything again
    };

    if (!opts.script.empty()) {
        // Replays driver commands with every frame drawn; `screenshot PATH` saves the window.
        scene.render = [&] {
            draw();
            present();
            window.WaitEvents(0);
        };
        HeadlessDriver driver(game, *recorder, opts.step);
        driver.screenshot = [&](const std::string& path) {
            draw();
            int w, h;
            window.FramebufferSize(w, h);
            return fw::SavePng(path, renderer.ReadPixels(w, h));
        };
        std::ifstream in(opts.script);
        if (!in) return Fail("cannot read " + opts.script);
        return driver.Run(in, std::cout);
    }

    double last = window.Now();
    // Frames while something moves come at most this often, also where the swap does not
    // wait for the display (Xvfb, some drivers); a vsync'd swap keeps its own pace. Endless
    // loops alone (a hint's pulse) are drawn at a calmer rate, and a still scene not at all:
    // a slow tick keeps its timers (the hint, the next level) on time.
    constexpr double kActiveGap = 1.0 / 60 - 0.001, kAmbientGap = 1.0 / 15, kIdleTick = 0.1;
    double lastFrame = last - kActiveGap;
    bool firstFrame = true, prewarming = true;
    constexpr double kPrewarmSlice = 0.004;
    while (!window.ShouldClose()) {
        const fw::Scene::Activity before = scene.CurrentActivity();
        const double gap = dirty || before == fw::Scene::Activity::Active ? kActiveGap
                           : before == fw::Scene::Activity::Ambient       ? kAmbientGap
                                                                          : kIdleTick;
        if (prewarming && !firstFrame) {
            // Pooled objects are made ahead of need in the pauses between frames, a few at a time.
            const double until = window.Now() + std::min(kPrewarmSlice, std::max(0.0, lastFrame + gap - window.Now()));
            do prewarming = game.Prewarm(1);
            while (prewarming && window.Now() < until);
        }
        if (openal) openal->Pump();  // the music starts once decoded
        window.WaitEvents(std::max(0.0, lastFrame + gap - window.Now()));
        const double now = window.Now();
        scene.Frame(std::min(now - last, 0.1));
        last = now;
        lastFrame = now;
        if (dirty || before != fw::Scene::Activity::Idle || scene.CurrentActivity() != fw::Scene::Activity::Idle) {
            draw();
            present();
            dirty = false;
            if (firstFrame) {
                firstFrame = false;
                if (std::getenv("CUBEFALL_TRACE_FIRST_FRAME")) {
                    std::fprintf(stderr, "first-frame %.6f\n",
                                 std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count());
                    std::fprintf(stderr, "gl-renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
                }
#ifdef __GLIBC__
                // Start-up's freed buffers (decoded images, clip files) go back to the system.
                malloc_trim(0);
#endif
            }
        }
    }
    return 0;
}

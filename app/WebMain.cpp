// The page's entry point: the scene on WebGL, WebAudio, localStorage and the page host, one
// frame per animation frame while something moves, none while the picture is still.
// web/page.js loads the data, decodes the atlas and the clips, and calls the exports below.
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "app/OptionValues.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/TextTable.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "platform/gles2/BakedFont.h"
#include "platform/gles2/DrawList.h"
#include "platform/gles2/Image.h"
#include "platform/gles2/Renderer.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebSettings.h"
#include "support/Texts.h"

namespace {

// The browser's preferred languages, best first, one per line.
EM_JS(void, cf_page_languages, (char* out, int size), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
    stringToUTF8(Array.prototype.join.call(list, "\n"), out, size);
});

EM_JS(void, cf_page_failed, (const char* what), {
    var c = Module.cubefall;
    if (c && c.fail) c.fail(UTF8ToString(what)); else console.error(UTF8ToString(what));
});

// After each drawn frame: the page counts them (idle checks) and times the first. `activity`
// is what the scene does now (0 still, 1 endless loops only, 2 moving), for the benchmark.
EM_JS(void, cf_page_drawn, (int activity), {
    var c = Module.cubefall;
    if (c && c.drawn) c.drawn(activity);
});

// A step of the start, on the page's timeline (the benchmark says where the start goes).
EM_JS(void, cf_page_mark, (const char* step), {
    performance.mark("cubefall:" + UTF8ToString(step));
});

// Whether the page has decoded the pictures the first frame needs (the atlas and the font).
EM_JS(int, cf_page_pictures_decoded, (), {
    var images = Module.cubefall && Module.cubefall.images;
    return images && images.atlas && images.font ? 1 : 0;
});

EM_JS(void, cf_page_ready, (), {
    var c = Module.cubefall;
    if (c && c.ready) c.ready();
});

// Everything the page keeps between frames.
struct Page {
    std::unique_ptr<GameScene> game;
    fw::WebAudio* audio = nullptr;
    fw::WebHost* host = nullptr;
    fw::WebSettings* settings = nullptr;  // owned by the game
    fw::WebCanvas canvas;
    fw::Renderer renderer;
    fw::AtlasTable atlas;
    fw::BakedFont font;
    bool haveFont = false;
    bool textures = false;  // the atlas and the font are on the GPU: frames may be drawn
    int atlasRowsLater = 0;  // the atlas's height while parts of it wait until the first frame is shown
    std::unique_ptr<fw::DrawListBuilder> builder;
    fw::DrawList list;
    std::unique_ptr<HeadlessDriver> driver;
    std::string answer;  // the last driver answer, alive until the next command

    fw::Ref<fw::SceneObject> held;  // the screen button under the finger
    bool dirty = true;
    bool drawnOnce = false;   // the first frame is on screen
    bool prewarming = true;   // pools still to fill ahead of need
    bool poolsPending = false;  // the pools' templates still to load (after the first frame)
    bool driven = false;  // frames run only by driver commands, as in `cubefall --headless`
    bool hidden = false;
    bool paused = false;  // under one of the page's overlays (turn the phone, another tab)
    bool rafPending = false;
    long timeout = 0;
    double last = 0;  // ms, of the last frame
};
Page* page = nullptr;

void Tick(double now);

// Before anything the player or the host does reaches the game: every pool template in (a new
// level spawns from them at once).
void EnsurePools() {
    if (!page->poolsPending) return;
    page->game->LoadPools(1 << 20);
    page->poolsPending = false;
}

EM_BOOL OnAnimationFrame(double now, void*) {
    page->rafPending = false;
    Tick(now);
    return EM_FALSE;
}

void OnTimeout(void*) {
    page->timeout = 0;
    Tick(emscripten_get_now());
}

// Input or a change from outside: the next animation frame runs a frame and draws.
void FrameSoon() {
    if (!page || !page->textures || page->hidden || (page->paused && page->drawnOnce) || page->rafPending) return;
    if (page->timeout) {
        emscripten_clear_timeout(page->timeout);
        page->timeout = 0;
    }
    page->rafPending = true;
    emscripten_request_animation_frame(OnAnimationFrame, nullptr);
}

// The atlas's parts the texture still lacks, all of them.
void SendOtherRows() {
    if (!page->atlasRowsLater) return;
    fw::WebCanvas::SendPageImageRows(0, page->atlasRowsLater);
    page->atlasRowsLater = 0;
}

// The first frame: only the atlas rows its sprites sample (with the texel beside each edge that
// filtering reads) go up before it; the rest once it is on screen, or before any later frame.
void SendFirstFrameRows(const fw::DrawList& list) {
    const int h = page->atlasRowsLater;
    std::vector<bool> needed(static_cast<size_t>(h), false);
    for (size_t q = 0; q + 4 <= list.vertices.size(); q += 4) {
        const fw::Vertex* v = &list.vertices[q];
        if (v[0].u >= 2) continue;  // text: the font's texture
        float lo = v[0].v, hi = v[0].v;
        for (int k = 1; k < 4; ++k) {
            lo = std::min(lo, v[k].v);
            hi = std::max(hi, v[k].v);
        }
        const int y0 = std::max(0, static_cast<int>(std::floor(lo * static_cast<float>(h))) - 2);
        const int y1 = std::min(h, static_cast<int>(std::ceil(hi * static_cast<float>(h))) + 2);
        for (int y = y0; y < y1; ++y) needed[static_cast<size_t>(y)] = true;
    }
    for (int y = 0; y < h;) {
        if (!needed[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < h && needed[static_cast<size_t>(end)]) ++end;
        fw::WebCanvas::SendPageImageRows(y, end);
        y = end;
    }
    // After the browser's next picture, so that the first frame is shown without waiting for them.
    emscripten_request_animation_frame([](double, void*) -> EM_BOOL {
        emscripten_set_timeout([](void*) { if (page) SendOtherRows(); }, 0, nullptr);
        return EM_FALSE;
    }, nullptr);
}

void Draw(fw::Scene::Activity activity) {
    int w, h;
    page->canvas.FramebufferSize(w, h);
    page->builder->Build(page->game->scene(), page->list);
    if (page->atlasRowsLater) {
        if (page->drawnOnce) SendOtherRows();
        else SendFirstFrameRows(page->list);
    }
    page->renderer.Draw(page->list, w, h);
    cf_page_drawn(static_cast<int>(activity));
}

// The desktop's rule: the display rate while something that ends moves, a calm 15 frames a
// second for endless loops alone, and a still scene not drawn at all, ticked 10 times a
// second for its timers.
void Tick(double now) {
    fw::Scene& scene = page->game->scene();
    if (page->driven) {
        if (page->dirty) Draw(scene.CurrentActivity());
        page->dirty = false;
        return;
    }
    if (page->paused && page->drawnOnce) return;  // the page's overlay covers a game that stands still
    const fw::Scene::Activity before = scene.CurrentActivity();
    scene.Frame(std::clamp((now - page->last) / 1000.0, 0.0, 0.1));
    page->last = now;
    const fw::Scene::Activity after = scene.CurrentActivity();
    const bool shownBefore = page->drawnOnce;
    if (page->dirty || before != fw::Scene::Activity::Idle || after != fw::Scene::Activity::Idle) {
        Draw(after);
        page->dirty = false;
        page->drawnOnce = true;
    }
    // After the first frame the pools' templates load a few at a time, then, as on the desktop,
    // pooled objects are made ahead of need, at most 4 ms a frame, so the first big clear finds
    // them ready; after a spawn took from a reserve, or a big clear asked for its effects ahead,
    // the pools fill up again in the same slices. While something moves, only within the
    // frame's first 12 ms: a frame already long is not made longer. Not in the task that drew the
    // first frame: the browser shows it once that ends.
    if (!page->prewarming && !page->poolsPending) page->prewarming = page->game->PoolsWantMore();
    if (page->poolsPending && shownBefore) {
        page->poolsPending = page->game->LoadPools(3);
    } else if (page->prewarming && shownBefore) {
        const double start = emscripten_get_now();
        const double until = after == fw::Scene::Activity::Active ? std::min(start + 4, now + 12) : start + 4;
        while (emscripten_get_now() < until && (page->prewarming = page->game->Prewarm(1))) {
        }
    }
    // One wake-up at a time: something during the frame (a host report) may have asked already.
    if (page->hidden || (page->paused && page->drawnOnce) || page->rafPending) return;
    if (page->timeout) emscripten_clear_timeout(page->timeout);
    page->timeout = 0;
    if (after == fw::Scene::Activity::Active) {
        page->rafPending = true;
        emscripten_request_animation_frame(OnAnimationFrame, nullptr);
    } else {
        const double wait = page->poolsPending ? 0.0 : after == fw::Scene::Activity::Ambient ? 1000.0 / 15 : 100.0;
        page->timeout = emscripten_set_timeout(OnTimeout, wait, nullptr);
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    page->hidden = e->hidden;
    if (e->hidden) {
        // No frames while hidden; the page saves on its own (cubefall_save).
        if (page->timeout) emscripten_clear_timeout(page->timeout);
        page->timeout = 0;
    } else {
        page->last = emscripten_get_now();  // the hidden time does not rush the game
        page->dirty = true;
        FrameSoon();
    }
    return EM_FALSE;
}

void WireInput() {
    fw::Scene& scene = page->game->scene();
    // Screen buttons (those with a pressed picture) act when released over them, as phones do;
    // blocks act at once, so play feels quick. The same as the desktop's.
    page->canvas.onPress = [&scene](fw::Vec3 p) {
        EnsurePools();
        fw::Button* b = scene.HitTest(p);
        auto* sprite = b ? b->gameObject()->GetComponent<fw::Sprite>() : nullptr;
        if (b && sprite && page->atlas.Find(sprite->spriteName + "_down")) {
            b->pressed = true;
            page->held = b->gameObject()->ref();
            page->dirty = true;
        } else {
            scene.QueueTapAt(p);
        }
        FrameSoon();
    };
    page->canvas.onRelease = [&scene](fw::Vec3 p) {
        EnsurePools();
        fw::SceneObject* o = page->held.get();
        page->held.reset();
        auto* b = o ? o->GetComponent<fw::Button>() : nullptr;
        if (!b) return;
        b->pressed = false;
        page->dirty = true;
        if (b->Contains(p)) scene.QueueTap(o->ref());
        FrameSoon();
    };
    page->canvas.onKey = [&scene](fw::Key k) {
        if (!scene.KeyWanted(k)) return false;  // the page keeps it (Tab in the menu)
        EnsurePools();
        scene.QueueKey(k);
        FrameSoon();
        return true;
    };
    page->canvas.onHover = [&scene](fw::Vec3 p) {
        scene.PointerMoved(p);
        FrameSoon();
    };
    page->canvas.onHoverEnd = [&scene] {
        scene.PointerLeft();
        FrameSoon();
    };
    page->canvas.onDamage = [] {
        page->dirty = true;
        page->renderer.Invalidate();  // a new buffer size: everything again
        FrameSoon();
    };
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

void FindButtons(fw::SceneObject* o, const std::string& handler, std::vector<fw::Button*>& out) {
    if (!o->ActiveSelf()) return;
    for (fw::Button* b : o->GetComponents<fw::Button>())
        if (b->handler == handler && b->IsActiveAndEnabled()) out.push_back(b);
    for (auto& ch : o->children()) FindButtons(ch.get(), handler, out);
}

// The page's own command beside the driver's: where a shown button stands, in canvas units,
// so that tests can put a real finger on it ("where MainMenuPanel NewGame").
std::string Where(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    fw::SceneObject* screen = words.size() >= 3 && words.size() <= 4 ? page->driver->Screen(words[1]) : nullptr;
    std::vector<fw::Button*> buttons;
    if (screen) FindButtons(screen, words[2], buttons);
    for (fw::Button* b : buttons) {
        if (words.size() == 4 && b->arg != words[3]) continue;
        const fw::Vec3 p = b->gameObject()->WorldPosition();
        return nlohmann::json{{"ok", true}, {"x", p.x}, {"y", p.y}}.dump();
    }
    return nlohmann::json{{"ok", false}, {"error", words.size() < 3 ? "usage: where OBJECT HANDLER [ARG]" : "no shown button " + line.substr(6)}}.dump();
}

int Fail(const std::string& what) {
    fw::Log::Write("cubefall: " + what);
    cf_page_failed(what.c_str());
    return 1;
}

// The decoded atlas and font onto the GPU; then the first frame.
int TakePictures() {
    if (page->textures) return 0;
    std::string err;
    fw::Image atlasImage, fontImage;
    // A player's start sends the atlas rows its first frame draws first; a driven page all at once.
    const bool rowsLater = !page->driven;
    if (!fw::WebCanvas::TakePageImage("atlas", false, rowsLater, atlasImage, &err)) return Fail(err);
    std::string fontError;
    if (page->haveFont && !fw::WebCanvas::TakePageImage("font", true, false, fontImage, &fontError)) {
        fw::Log::Write("cubefall: no text font (" + fontError + "); labels stay empty");
        page->haveFont = false;
        page->builder = std::make_unique<fw::DrawListBuilder>(page->atlas, nullptr);
    }
    if (!page->renderer.Init(atlasImage, fontImage, &err)) return Fail(err);
    if (rowsLater) page->atlasRowsLater = atlasImage.height;
    // The canvas keeps its drawing buffer (WebCanvas): a frame repaints only what changed, such
    // as a hint's pulse, straight into it.
    page->renderer.backBufferKept = true;
    cf_page_mark("textures");
    page->textures = true;
    page->last = emscripten_get_now();
    // The first frame at once rather than at the next animation frame: the browser shows it
    // with its next picture either way. Hidden or covered, it waits as every frame does.
    if (page->hidden || page->paused) FrameSoon();
    else Tick(page->last);
    return 0;
}

}  // namespace

extern "C" {

// The page has decoded the pictures (after main, when they came last).
EMSCRIPTEN_KEEPALIVE void cubefall_pictures() {
    if (page && page->game) TakePictures();
}

// A report from the page host (GetChannel, OnBannerPlayed, OnBannerClosed, OnRewardVideoPlayed).
EMSCRIPTEN_KEEPALIVE void cubefall_report(const char* operation, const char* arg) {
    if (!page || !page->host) return;
    if (page->game) EnsurePools();
    page->host->Report(operation ? operation : "", arg ? arg : "");
    FrameSoon();
}

// The back key, from the page (a phone's back button through the page's history).
EMSCRIPTEN_KEEPALIVE void cubefall_back() {
    if (!page || !page->game) return;
    EnsurePools();
    page->game->scene().QueueBackKey();
    FrameSoon();
}

// What closing the program saves, without stopping the game: the page never gets a clean exit,
// so it calls this when it is hidden or left.
EMSCRIPTEN_KEEPALIVE void cubefall_save() {
    if (!page || !page->game || !page->game->game()) return;
    fw::Scene::Guard("save", [] { page->game->game()->SaveSnapshot(); });
}

// The page's overlay (turn the phone upright, the game moved to another tab) covers the game: it
// stands still under it, as while the page is hidden, and goes on where it was.
EMSCRIPTEN_KEEPALIVE void cubefall_pause(int paused) {
    if (!page || page->paused == (paused != 0)) return;
    page->paused = paused != 0;
    if (page->paused) {
        if (page->timeout) emscripten_clear_timeout(page->timeout);
        page->timeout = 0;
    } else {
        page->last = emscripten_get_now();  // the covered time does not rush the game
        page->dirty = true;
        FrameSoon();
    }
}

// The page's save lock changed hands: the settings stop (or start) writing, the notice follows.
EMSCRIPTEN_KEEPALIVE void cubefall_lock_changed() {
    if (!page || !page->settings) return;
    page->settings->LockChanged();
    page->dirty = true;
    FrameSoon();
}

// The language shown now, for the page's own words ("zh", "en").
EMSCRIPTEN_KEEPALIVE const char* cubefall_language() {
    static std::string shown;
    shown = page && page->game ? page->game->scene().texts().language() : "";
    return shown.c_str();
}

// One headless-driver command line; its JSON answer, valid until the next call. The driver's
// frames run at its own fixed step, between the page's frames.
EMSCRIPTEN_KEEPALIVE const char* cubefall_command(const char* line) {
    if (!page || !page->game) return "{\"ok\":false,\"error\":\"the game is not running\"}";
    EnsurePools();
    const std::string text = line ? line : "";
    if (text.rfind("quit", 0) == 0 && (text.size() == 4 || text[4] == ' '))
        return "{\"ok\":false,\"error\":\"a page cannot quit\"}";
    if (!page->driver) {
        page->audio->recording = true;
        page->host->recording = true;
        page->driver = std::make_unique<HeadlessDriver>(*page->game, *page->audio, 1.0 / 60.0);
    }
    if (text.rfind("where ", 0) == 0) {
        page->answer = Where(text);
        return page->answer.c_str();
    }
    page->answer = page->driver->Handle(text).dump();
    page->dirty = true;
    FrameSoon();
    return page->answer.c_str();
}

}  // extern "C"

namespace {

// The page's options (web/page.js turns ?seed=N&test-level=N... into --seed N --test-level N),
// checked as the desktop's (app/OptionValues.h). A bad value stops the start with the reason on
// the page, as the desktop refuses to start.
void ParseOptions(int argc, char** argv, GameOptions& options, bool& driven) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string name = "?" + (a.rfind("--", 0) == 0 ? a.substr(2) : a) + "=";
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw BadValue(name + " needs a value");
            return argv[++i];
        };
        if (a == "--seed") {
            options.seed = SeedValue(name, value());
            options.seeded = true;
        } else if (a == "--test-level") {
            options.testLevel = TestLevelValue(name, value());
        } else if (a == "--channel") {
            options.channel = ChannelValue(name, value());
        } else if (a == "--clear-data") {
            options.clearData = true;
        } else if (a == "--lang") {
            options.language = LanguageValue(name, value());
            options.languageForced = true;
        } else if (a == "--driven") {
            driven = true;
        } else {
            throw BadValue("unknown option " + a);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    cf_page_mark("main");
    GameOptions options;
    options.assetsDir = "/assets";  // the preloaded package (cmake/Web.cmake)
    options.spriteTable = CUBEFALL_GENERATED_DIR "/sprites.bin";  // read without parsing text
    options.expandedTemplates = CUBEFALL_GENERATED_DIR "/templates.bin";  // expanded at build time
    bool driven = false;
    try {
        ParseOptions(argc, argv, options, driven);
    } catch (const BadValue& e) {
        return Fail(e.what());
    }

    if (!options.languageForced) {
        // A driven page answers like the native driver, in the Chinese texts.
        std::vector<std::string> preferred;
        char list[512] = {};
        cf_page_languages(list, sizeof list);
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) preferred.push_back(line);
        options.language = driven ? "zh" : LanguageFor(preferred);
    }

    page = new Page;  // lives as long as the page
    page->driven = driven;
    std::string err;
    if (!page->canvas.Open("#canvas", &err)) return Fail(err);
    // The browser compiles the shaders while the scene is built; the textures only ask the result.
    page->renderer.StartPrograms();

    cf_page_mark("context");

    // The tables and the scene need no pictures: they are built while the page still decodes
    // them, and the first frame waits only for the textures.
    const std::string gen = CUBEFALL_GENERATED_DIR;
    std::string json;
    // The atlas and font tables as the build laid them out (web/atlas-table.mjs,
    // web/font-table.mjs): read without parsing text.
    if (!fw::ReadWholeFile(gen + "/atlas.bin", json)) return Fail(gen + "/atlas.bin cannot be read");
    if (!page->atlas.LoadCompact(json, &err)) return Fail(gen + "/atlas.bin: " + err);
    std::string fontError;
    page->haveFont = fw::ReadWholeFile(gen + "/font.bin", json) && page->font.LoadCompact(json, &fontError);
    if (!page->haveFont) fw::Log::Write("cubefall: no text font (" + fontError + "); labels stay empty");
    page->builder = std::make_unique<fw::DrawListBuilder>(page->atlas, page->haveFont ? &page->font : nullptr);
    cf_page_mark("tables");

    try {
        auto audio = std::make_unique<fw::WebAudio>();
        auto host = std::make_unique<fw::WebHost>();
        page->audio = audio.get();
        page->host = host.get();
        // A driven page answers like the native driver from the first frame on.
        page->audio->recording = page->host->recording = driven;
        auto settings = std::make_unique<fw::WebSettings>();
        page->settings = settings.get();
        // What only a level needs comes after the first frame (a test level starts at once).
        options.poolsLater = !driven && options.testLevel == 0;
        page->poolsPending = options.poolsLater;
        page->game = std::make_unique<GameScene>(options, std::move(settings), std::move(audio), std::move(host));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    cf_page_mark("scene");
    WireInput();
    cf_page_ready();  // the host may announce its channel now
    if (cf_page_pictures_decoded()) return TakePictures();
    return 0;  // web/page.js calls cubefall_pictures once they are decoded
}

// What the window's frames ask the rasteriser to fill while a player clicks: a seeded level,
// a tap on a cell of the bottom half every half second for 30 s at 60 frames a second, and for
// each frame the rectangles the renderer repaints and the pixels its quads cover inside them,
// at the desktop window's 450 x 800. A software rasteriser's cost follows these counts; the
// window's own figures are bench/measure.sh's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchScene.h"
#include "platform/gles2/Renderer.h"
#include "platform/gles2/Repaint.h"

namespace {

constexpr int kWidth = 450, kHeight = 800;

struct Fill {
    double frames = 0, drawn = 0, repainted = 0, rects = 0, opaque = 0, blended = 0, text = 0, copied = 0;
    std::map<std::string, double> blendedBy;  // picture name: blended pixels
};

// Each picture's name by the top-left texel coordinates its quads carry, as the table loads them.
std::map<std::pair<float, float>, std::string> PictureNames() {
    std::map<std::pair<float, float>, std::string> names;
    const nlohmann::json j = nlohmann::json::parse(bench::ReadFile(FindDataDir() + "/atlas.json"));
    const float w = j.at("width").get<float>(), h = j.at("height").get<float>();
    for (auto& [name, r] : j.at("sprites").items()) names[{r.at("x").get<float>() / w, r.at("y").get<float>() / h}] = name;
    return names;
}

// The pixels of quad `v` inside pixel rectangle `r` (by its bounds: the game's quads are upright).
double Covered(const fw::Vertex* v, const fw::PixelRect& r, const fw::Vec3& camera) {
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    const float sx = kWidth / fw::kCanvasWidth, sy = kHeight / fw::kCanvasHeight;
    const float px0 = std::max<float>((x0 - camera.x + fw::kCanvasWidth / 2) * sx, r.x);
    const float px1 = std::min<float>((x1 - camera.x + fw::kCanvasWidth / 2) * sx, r.x + r.w);
    const float py0 = std::max<float>((y0 - camera.y + fw::kCanvasHeight / 2) * sy, r.y);
    const float py1 = std::min<float>((y1 - camera.y + fw::kCanvasHeight / 2) * sy, r.y + r.h);
    return px1 > px0 && py1 > py0 ? static_cast<double>(px1 - px0) * (py1 - py0) : 0;
}

// The quads from `from` on, over a copy of the still layer where `layer`.
void Count(const fw::DrawList& list, const std::vector<fw::PixelRect>& rects, size_t from, bool layer, Fill& f,
           const std::map<std::pair<float, float>, std::string>& names) {
    for (const fw::PixelRect& r : rects) {
        f.repainted += static_cast<double>(r.w) * r.h;
        if (layer) f.copied += static_cast<double>(r.w) * r.h;
        for (const fw::Batch& b : list.batches)
            for (uint32_t q = std::max<uint32_t>(b.first / 6, static_cast<uint32_t>(from)); q < (b.first + b.count) / 6; ++q) {
                const double px = Covered(list.vertices.data() + 4 * q, r, list.camera);
                (b.kind == fw::BatchKind::Opaque ? f.opaque : b.kind == fw::BatchKind::Text ? f.text : f.blended) += px;
                if (b.kind == fw::BatchKind::Sprite && px > 0) {
                    const fw::Vertex* v = list.vertices.data() + 4 * q;
                    const auto it = names.find({v[0].u, v[0].v});
                    f.blendedBy[it == names.end() ? "other" : it->second] += px;
                }
            }
    }
    f.rects += static_cast<double>(rects.size());
}

// Argument 1: one box around everything the list comparison finds changed, every quad drawn
// (the anchor); 0: the rectangles the renderer repaints, from the canvas's opaque cover on, over
// the still layer once the start of the picture has stayed the same long enough.
void BM_FillWhileClicking(benchmark::State& state) {
    const bool boxed = state.range(0) == 1;
    bench::Tables tables;
    const fw::DrawListBuilder builder = tables.Builder();
    const auto names = PictureNames();
    Fill f;
    double taps = 0;
    for (auto _ : state) {
        f = {};
        taps = 0;
        bench::Game game;
        for (int i = 0; i < 60; ++i) game.scene().Frame(bench::kStep);
        game.Command("press MainMenuPanel NewGame");
        for (int i = 0; i < 180; ++i) game.scene().Frame(bench::kStep);  // the level's board has landed
        fw::DrawList shown, list;
        builder.Build(game.scene(), shown);
        fw::Changes changes;
        fw::StillStart still(fw::Renderer::kStillFrames);
        std::vector<fw::Vertex> layer;  // the quads the layer holds, from the cover on
        size_t layerFirst = 0;
        uint32_t cell = 1;
        for (int frame = 0; frame < 30 * 60; ++frame) {
            if (frame % 30 == 0) {
                cell = cell * 1103515245u + 12345u;  // the same cells every run
                const int row = static_cast<int>((cell >> 16) % 5), column = static_cast<int>((cell >> 8) % 10);
                try {
                    ++taps;
                    game.Command("tap " + std::to_string(row) + " " + std::to_string(column));
                } catch (const std::runtime_error&) {
                    --taps;
                    // an empty cell by now, or the board still moving: a click that does nothing
                }
            }
            game.scene().Frame(bench::kStep);
            builder.Build(game.scene(), list);
            ++f.frames;
            std::vector<fw::PixelRect> rects;
            if (boxed) {
                const fw::Damage d = fw::Compare(shown, list);
                if (d.everything) rects.push_back({0, 0, kWidth, kHeight});
                else if (!d.area.Empty()) rects = fw::RepaintRects({d.area}, list.camera, kWidth, kHeight, 1);
            } else {
                fw::ChangedAreas(shown, list, changes);
                if (changes.everything) rects.push_back({0, 0, kWidth, kHeight});
                else rects = fw::RepaintRects(changes.areas, list.camera, kWidth, kHeight, fw::Renderer::kMostRepaints);
            }
            if (rects.empty()) continue;
            size_t from = 0, cover = 0;
            bool layered = false;
            if (!boxed && fw::FindCover(list, cover)) {
                // As the renderer decides it.
                from = cover;
                const size_t kept = still.Next(changes.everything ? 0 : changes.same);
                const bool fits = !layer.empty() && layerFirst == cover && cover + layer.size() / 4 <= list.quads() &&
                                  std::memcmp(layer.data(), list.vertices.data() + 4 * cover, layer.size() * sizeof(fw::Vertex)) == 0;
                if (!fits && kept >= cover + 2) {
                    layer.assign(list.vertices.begin() + static_cast<std::ptrdiff_t>(4 * cover),
                                 list.vertices.begin() + static_cast<std::ptrdiff_t>(4 * kept));
                    layerFirst = cover;
                } else if (!fits) {
                    layer.clear();
                }
                layered = !layer.empty();
                if (layered) from = cover + layer.size() / 4;
            }
            ++f.drawn;
            Count(list, rects, from, layered, f, names);
            std::swap(shown, list);
        }
    }
    const double canvas = static_cast<double>(kWidth) * kHeight, n = std::max(1.0, f.drawn);
    state.counters["frames_drawn"] = f.drawn;
    state.counters["taps"] = taps;
    state.counters["repainted_of_canvas"] = f.repainted / n / canvas;
    state.counters["rects"] = f.rects / n;
    state.counters["opaque_px"] = f.opaque / n;
    state.counters["blended_px"] = f.blended / n;
    state.counters["text_px"] = f.text / n;
    state.counters["layer_copy_px"] = f.copied / n;
    // The pictures that take the most of the blended fill (over a thousand pixels a frame).
    for (const auto& [name, px] : f.blendedBy)
        if (px / n >= 1000) state.counters["blended_px_" + name] = px / n;
    state.counters["filled_of_canvas"] = (f.opaque + f.blended + f.text + f.copied) / n / canvas;
}
BENCHMARK(BM_FillWhileClicking)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

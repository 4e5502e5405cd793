// What the window's frames ask the rasteriser to fill while a player clicks: a seeded level,
// a tap on a cell of the bottom half every half second for 30 s at 60 frames a second, and for
// each frame the rectangles the renderer repaints and the pixels its quads cover inside them,
// at the desktop window's 450 x 800. A software rasteriser's cost follows these counts; the
// window's own figures are bench/measure.sh's. Also the pixels of a clear's frames drawn whole at
// a phone's buffer (BM_FillClear), and for both how many of the blended pixels land on texels a
// quad could leave out: whether drawing pictures only where they have pixels pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>

#include "bench/BenchScene.h"
#include "platform/gles2/Renderer.h"
#include "platform/gles2/Repaint.h"

namespace {

constexpr int kWidth = 450, kHeight = 800;

struct Fill {
    double frames = 0, drawn = 0, repainted = 0, rects = 0, opaque = 0, blended = 0, text = 0, copied = 0;
    std::map<std::string, double> blendedBy;  // picture name: blended pixels
    double rectSaved = 0, texelSaved = 0;     // blended pixels trimming could leave out (PictureNames)
};

// Each picture's place in the atlas (texture coordinates), to name a quad by the texels it reads,
// and how much of it a quad could leave out with no pixel changed: the texels further than one
// texel from any with alpha (linear filtering reads one beside), which blending leaves unseen.
// `rect` is what drawing only the box around the rest keeps (where that saves a tenth or more),
// `texels` what drawing exactly the rest would keep: the best any cut of the quad could do.
class PictureNames {
public:
    struct Picture {
        float u0, v0, u1, v1;
        std::string name;
        double rect = 1, texels = 1;
    };
    PictureNames() {
        const std::string dir = FindDataDir();
        const nlohmann::json j = nlohmann::json::parse(bench::ReadFile(dir + "/atlas.json"));
        int aw = 0, ah = 0, n = 0;
        unsigned char* rgba = stbi_load((dir + "/atlas.png").c_str(), &aw, &ah, &n, 4);
        if (!rgba) throw std::runtime_error("cannot read " + dir + "/atlas.png");
        const float w = j.at("width").get<float>(), h = j.at("height").get<float>();
        for (auto& [name, r] : j.at("sprites").items()) {
            const int x = r.at("x").get<int>(), y = r.at("y").get<int>(), pw = r.at("w").get<int>(), ph = r.at("h").get<int>();
            Picture p{x / w, y / h, (x + pw) / w, (y + ph) / h, name};
            if (x >= 0 && y >= 0 && x + pw <= aw && y + ph <= ah && pw > 0 && ph > 0) Margins(rgba, aw, x, y, pw, ph, p);
            pictures_.push_back(p);
        }
        stbi_image_free(rgba);
    }
    const Picture& Of(const fw::Vertex* v) const {
        static const Picture other{0, 0, 0, 0, "other"};
        const float u = (v[0].u + v[2].u) / 2, t = (v[0].v + v[2].v) / 2;
        for (const Picture& p : pictures_)
            if (u > p.u0 && u < p.u1 && t > p.v0 && t < p.v1) return p;
        return other;
    }

private:
    static void Margins(const unsigned char* rgba, int aw, int x, int y, int w, int h, Picture& p) {
        auto seen = [&](int px, int py) { return rgba[(static_cast<size_t>(y + py) * aw + x + px) * 4 + 3] != 0; };
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        long needed = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        near = qx >= 0 && qy >= 0 && qx < w && qy < h && seen(qx, qy);
                    }
                if (!near) continue;
                ++needed;
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
        const double area = static_cast<double>(w) * h;
        p.texels = needed / area;
        const double box = x1 < 0 ? 0 : static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1) / area;
        p.rect = box <= 0.9 ? box : 1;
    }
    std::vector<Picture> pictures_;
};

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
           const PictureNames& names) {
    for (const fw::PixelRect& r : rects) {
        f.repainted += static_cast<double>(r.w) * r.h;
        if (layer) f.copied += static_cast<double>(r.w) * r.h;
        for (const fw::Batch& b : list.batches)
            for (uint32_t q = std::max<uint32_t>(b.first / 6, static_cast<uint32_t>(from)); q < (b.first + b.count) / 6; ++q) {
                const double px = Covered(list.vertices.data() + 4 * q, r, list.camera);
                (b.kind == fw::BatchKind::Opaque ? f.opaque : b.kind == fw::BatchKind::Text ? f.text : f.blended) += px;
                if (b.kind == fw::BatchKind::Sprite && px > 0) {
                    const PictureNames::Picture& p = names.Of(list.vertices.data() + 4 * q);
                    f.blendedBy[p.name] += px;
                    f.rectSaved += px * (1 - p.rect);
                    f.texelSaved += px * (1 - p.texels);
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
    const PictureNames names;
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
    state.counters["trim_rect_saves_px"] = f.rectSaved / n;
    state.counters["trim_texels_saves_px"] = f.texelSaved / n;
}
BENCHMARK(BM_FillWhileClicking)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pixels a clear's quads cover, every frame drawn whole as on the page, at the phone's
// buffer (1170 pixels across the canvas's width): from the tap until the board is still, on the
// page's clear boards. Argument 0: eight reds in the bottom row (the largest normal clear),
// 1: thirty (lightning). Each quad's own area inside the canvas, turned or not, so what an
// empty margin costs shows; the pictures bringing the most are named.
constexpr float kPhoneScale = 1170.f / fw::kCanvasWidth;

// The area of quad `v` (canvas units, about the camera) inside the canvas, in phone pixels.
double QuadArea(const fw::Vertex* v, const fw::Vec3& camera) {
    std::vector<std::pair<float, float>> poly, next;
    for (int i = 0; i < 4; ++i) poly.push_back({v[i].x - camera.x, v[i].y - camera.y});
    const float hw = fw::kCanvasWidth / 2, hh = fw::kCanvasHeight / 2;
    // Cut by each of the canvas's four edges in turn.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto inside = [&](const std::pair<float, float>& p) {
            switch (edge) {
                case 0: return p.first >= -hw;
                case 1: return p.first <= hw;
                case 2: return p.second >= -hh;
                default: return p.second <= hh;
            }
        };
        auto cross = [&](const std::pair<float, float>& a, const std::pair<float, float>& b) {
            const float t = edge < 2 ? ((edge == 0 ? -hw : hw) - a.first) / (b.first - a.first)
                                     : ((edge == 2 ? -hh : hh) - a.second) / (b.second - a.second);
            return std::pair<float, float>{a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)};
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            if (inside(a)) next.push_back(a);
            if (inside(a) != inside(b)) next.push_back(cross(a, b));
        }
        std::swap(poly, next);
    }
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
    }
    return std::abs(area) / 2 * kPhoneScale * kPhoneScale;
}

void BM_FillClear(benchmark::State& state) {
    const bool lightning = state.range(0) == 1;
    const std::string board = lightning ? bench::kFullBoard
                                        : "YGBPYGBPYG/GBPYGBPYGB/BPYGBPYGBP/PYGBPYGBPY/YGBPYGBPYG/GBPYGBPYGB/BPYGBPYGBP/"
                                          "PYGBPYGBPY/YGBPYGBPYG/YRRRRRRRRB";
    bench::Tables tables;
    const fw::DrawListBuilder builder = tables.Builder();
    const PictureNames names;
    std::map<std::string, double> by, rectBy, texelBy;
    double frames = 0, opaque = 0, blended = 0, text = 0, quads = 0, peak = 0, rectSaved = 0, texelSaved = 0;
    for (auto _ : state) {
        by.clear();
        frames = opaque = blended = text = quads = peak = rectSaved = texelSaved = 0;
        bench::Game game;
        for (int i = 0; i < 60; ++i) game.scene().Frame(bench::kStep);
        game.Command("press MainMenuPanel NewGame");
        for (int i = 0; i < 180; ++i) game.scene().Frame(bench::kStep);
        game.Command("board " + board);
        for (int i = 0; i < 90; ++i) game.scene().Frame(bench::kStep);
        game.Command(lightning ? "tap 0 0" : "tap 0 1");
        fw::DrawList list;
        int f = 0;
        do {
            game.scene().Frame(bench::kStep);
            builder.Build(game.scene(), list);
            double frame = 0;
            for (const fw::Batch& b : list.batches)
                for (uint32_t q = b.first / 6; q < (b.first + b.count) / 6; ++q) {
                    const fw::Vertex* v = list.vertices.data() + 4 * q;
                    const double px = QuadArea(v, list.camera);
                    frame += px;
                    (b.kind == fw::BatchKind::Opaque ? opaque : b.kind == fw::BatchKind::Text ? text : blended) += px;
                    if (b.kind != fw::BatchKind::Sprite) continue;
                    const PictureNames::Picture& p = names.Of(v);
                    by[p.name] += px;
                    rectSaved += px * (1 - p.rect);
                    texelSaved += px * (1 - p.texels);
                    texelBy[p.name] += px * (1 - p.texels);
                }
            peak = std::max(peak, frame);
            quads += static_cast<double>(list.quads());
            ++frames;
        } while ((bench::Game::Moving() || ++f < 30) && frames < 600);
    }
    const double n = std::max(1.0, frames);
    state.counters["frames"] = frames;
    state.counters["quads"] = quads / n;
    state.counters["opaque_px"] = opaque / n;
    state.counters["blended_px"] = blended / n;
    state.counters["text_px"] = text / n;
    state.counters["filled_px"] = (opaque + blended + text) / n;
    state.counters["peak_filled_px"] = peak;
    // What trimming the quads to their pictures' drawn part could leave out a frame: by the box,
    // and at best (every empty texel left out).
    state.counters["trim_rect_saves_px"] = rectSaved / n;
    state.counters["trim_texels_saves_px"] = texelSaved / n;
    // The pictures bringing the most blended fill (over 20 000 pixels a frame), and those whose
    // empty texels cover the most (over 5 000).
    for (const auto& [name, px] : by)
        if (px / n >= 20000) state.counters["blended_px_" + name] = px / n;
    for (const auto& [name, px] : texelBy)
        if (px / n >= 5000) state.counters["empty_px_" + name] = px / n;
}
BENCHMARK(BM_FillClear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

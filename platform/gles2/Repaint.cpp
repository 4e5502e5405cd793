// Which parts of the canvas a frame repaints (see Repaint.h).
#include "platform/gles2/Repaint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fw {

namespace {

constexpr size_t kQuadBytes = 4 * sizeof(Vertex);

bool Same(const Vertex* a, const Vertex* b) { return std::memcmp(a, b, kQuadBytes) == 0; }

// How far on in the old list a quad of the new one is looked for.
constexpr size_t kLookAhead = 256;

long Area(const PixelRect& r) { return static_cast<long>(r.w) * r.h; }

PixelRect Join(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Meet(const PixelRect& a, const PixelRect& b) {  // overlap or touch
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Each repainted rectangle costs its own pass over the list and its own draws: rectangles
// whose join adds no more than this many pixels are joined.
constexpr long kJoinSlack = 1024;

}  // namespace

void ChangedAreas(const DrawList& before, const DrawList& after, Changes& out) {
    out.everything = false;
    out.areas.clear();
    out.same = 0;
    if (before.camera.x != after.camera.x || before.camera.y != after.camera.y) {
        out.everything = true;
        return;
    }
    const size_t nb = before.quads(), na = after.quads();
    const Vertex* b = before.vertices.data();
    const Vertex* a = after.vertices.data();
    size_t head = 0;
    while (head < nb && head < na && Same(b + 4 * head, a + 4 * head)) ++head;
    size_t tail = 0;
    while (tail < nb - head && tail < na - head && Same(b + 4 * (nb - 1 - tail), a + 4 * (na - 1 - tail))) ++tail;
    const size_t bEnd = nb - tail, aEnd = na - tail;
    out.same = head;
    if (head == bEnd && head == aEnd) return;

    // Between the common start and end, a quad of `after` is matched with the first unmatched
    // identical quad of `before` that comes after the last match: the matched quads keep their
    // order, so a pixel that no unmatched quad reaches is covered by the same quads in the same
    // order, and shows the same.
    const auto add = [&out](const Vertex* quad) {
        const CanvasRect r = QuadBounds(quad);
        if (!r.Empty()) out.areas.push_back(r);
    };
    size_t last = head;  // before's quads before this one are matched or counted as gone
    for (size_t q = head; q < aEnd; ++q) {
        const Vertex* quad = a + 4 * q;
        // Looked for a little way on: a quad further off counts as changed, which repaints more
        // but never wrongly.
        size_t at = last;
        while (at < bEnd && at < last + kLookAhead && !Same(b + 4 * at, quad)) ++at;
        if (at < bEnd && at < last + kLookAhead) {
            for (; last < at; ++last) add(b + 4 * last);  // skipped over: gone
            last = at + 1;
        } else {
            add(quad);
        }
    }
    for (; last < bEnd; ++last) add(b + 4 * last);
}

std::vector<PixelRect> RepaintRects(const std::vector<CanvasRect>& areas, const Vec3& camera, int vw, int vh, size_t most) {
    std::vector<PixelRect> rects;
    rects.reserve(areas.size());
    const float sx = static_cast<float>(vw) / kCanvasWidth, sy = static_cast<float>(vh) / kCanvasHeight;
    for (const CanvasRect& c : areas) {
        if (c.Empty()) continue;
        // Canvas units to pixels, widened to whole pixels and a pixel more.
        const int x0 = std::max(0, static_cast<int>(std::floor((c.x0 - camera.x + kCanvasWidth / 2) * sx)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor((c.y0 - camera.y + kCanvasHeight / 2) * sy)) - 1);
        const int x1 = std::min(vw, static_cast<int>(std::ceil((c.x1 - camera.x + kCanvasWidth / 2) * sx)) + 1);
        const int y1 = std::min(vh, static_cast<int>(std::ceil((c.y1 - camera.y + kCanvasHeight / 2) * sy)) + 1);
        if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    // Join what meets, or costs little more joined, until nothing does; then the cheapest pairs
    // while there are too many (what they then overlap is only repainted twice).
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                const PixelRect u = Join(rects[i], rects[j]);
                if (Meet(rects[i], rects[j]) || Area(u) - Area(rects[i]) - Area(rects[j]) <= kJoinSlack) {
                    rects[i] = u;
                    rects[j] = rects.back();
                    rects.pop_back();
                    joined = true;
                } else {
                    ++j;
                }
            }
    }
    while (rects.size() > std::max<size_t>(most, 1)) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long extra = Area(Join(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        rects[bi] = Join(rects[bi], rects[bj]);
        rects[bj] = rects.back();
        rects.pop_back();
    }
    return rects;
}

std::vector<PixelRect> JoinForPresent(std::vector<PixelRect> rects, long slack) {
    while (rects.size() > 1) {
        size_t bi = 0, bj = 1;
        long best = 0;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long extra = Area(Join(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if ((i == 0 && j == 1) || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        if (best > slack) break;
        rects[bi] = Join(rects[bi], rects[bj]);
        rects[bj] = rects.back();
        rects.pop_back();
    }
    return rects;
}

PixelRect Bounds(const std::vector<PixelRect>& rects) {
    PixelRect r;
    for (const PixelRect& p : rects) r = r.w > 0 && r.h > 0 ? Join(r, p) : p;
    return r;
}

size_t StillStart::Next(size_t same) {
    heads_[at_] = same;
    at_ = (at_ + 1) % heads_.size();
    return *std::min_element(heads_.begin(), heads_.end());
}

bool FindCover(const DrawList& list, size_t& at) {
    const float hw = kCanvasWidth / 2, hh = kCanvasHeight / 2;
    const float left = list.camera.x - hw, right = list.camera.x + hw, bottom = list.camera.y - hh, top = list.camera.y + hh;
    for (size_t bi = list.batches.size(); bi-- > 0;) {
        const Batch& b = list.batches[bi];
        if (b.kind != BatchKind::Opaque) continue;
        for (uint32_t q = (b.first + b.count) / 6; q-- > b.first / 6;) {
            const Vertex* v = list.vertices.data() + 4 * q;
            // Corners top-left, top-right, bottom-right, bottom-left, as the draw list makes them.
            const bool upright = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x;
            const CanvasRect r = QuadBounds(v);
            if (upright && r.x0 <= left && r.x1 >= right && r.y0 <= bottom && r.y1 >= top) {
                at = q;
                return true;
            }
        }
    }
    return false;
}

void Reaching(const DrawList& list, size_t first, size_t end, const CanvasRect& area, DrawList& out) {
    out.Clear();
    out.camera = list.camera;
    for (const Batch& b : list.batches) {
        const size_t from = std::max<size_t>(b.first / 6, first), to = std::min<size_t>((b.first + b.count) / 6, end);
        for (size_t q = from; q < to; ++q) {
            const Vertex* v = list.vertices.data() + 4 * q;
            const CanvasRect r = QuadBounds(v);
            if (r.x1 < area.x0 || r.x0 > area.x1 || r.y1 < area.y0 || r.y0 > area.y1) continue;
            const uint32_t at = static_cast<uint32_t>(out.vertices.size()) / 4 * 6;
            out.vertices.insert(out.vertices.end(), v, v + 4);
            if (!out.batches.empty() && out.batches.back().kind == b.kind) out.batches.back().count += 6;
            else out.batches.push_back({b.kind, at, 6});
        }
    }
}

}  // namespace fw

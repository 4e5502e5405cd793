/*
 * Turns a scene tree into a flat list of coloured, textured quads, and compares or cuts down such
 * lists so that a repaint can be limited. Flatten records the visible objects, parents first, with
 * their widgets; Build walks that record, multiplies transforms and alphas down the tree and emits
 * quads through Emitter. Picture lookups and text layouts are kept per widget under a key made of
 * what they depend on, while colours and transforms are read afresh in each build. Compare,
 * Measure and Within work on finished lists and rely on four vertices to a quad and six indices to
 * a quad.
 */
#include "platform/gles2/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/DrawOrder.h"
#include "platform/core/ParticleSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Widgets.h"
#include "platform/gles2/BakedFont.h"

namespace fw {

bool AtlasTable::Load(const std::string& text, std::string* error) {
    // Read whole into locals first: a damaged table leaves the one held as it was.
    try {
        auto j = nlohmann::json::parse(text);
        // The at() calls throw on a missing key and get() on a wrong type, so both end in the
        // catch below. The size is checked here because the sprites' pixel boxes are divided by
        // it.
        const int w = j.at("width").get<int>(), h = j.at("height").get<int>();
        if (w <= 0 || h <= 0) throw std::runtime_error("bad atlas size");
        decltype(rects_) rects;
        for (auto& [name, r] : j.at("sprites").items()) {
            const float x = r.at("x").get<float>(), y = r.at("y").get<float>();
            const float rw = r.at("w").get<float>(), rh = r.at("h").get<float>();
            // Pixel boxes become fractions of the texture: in an atlas 1024 wide, x 256 and w 128
            // give u0 0.25 and u1 0.375.
            rects[name] = {x / w, y / h, (x + rw) / w, (y + rh) / h, r.value("opaque", false)};
        }
        width = w;
        height = h;
        rects_ = std::move(rects);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

// The pointer leads into rects_, so it lasts only until that map is replaced. Null means the atlas
// has no such picture.
const AtlasRect* AtlasTable::Find(const std::string& name) const {
    auto it = rects_.find(name);
    return it == rects_.end() ? nullptr : &it->second;
}

namespace {

// 2D affine transform: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The right-hand transform is applied first, so parent * Local(child) takes a point from the
    // child's units to the parent's and on to the canvas.
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, a * o.tx + b * o.ty + tx,
                c * o.tx + d * o.ty + ty};
    }
    void Apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + b * y + tx;
        oy = c * x + d * y + ty;
    }
    // Scales, then turns, then moves; only the z rotation counts, in degrees. With scale (2, 1)
    // and 90 degrees, the point (1, 0) lands at (0, 2) from the object's position.
    static Affine Local(const SceneObject& o) {
        // Most objects are not turned: cos and sin of (signed) zero are 1 and that zero, without the calls.
        const float rad = o.localRotation.z * 3.14159265358979f / 180.f;
        const float cs = rad == 0 ? 1.f : std::cos(rad), sn = rad == 0 ? rad : std::sin(rad);
        return {cs * o.localScale.x, -sn * o.localScale.y, sn * o.localScale.x, cs * o.localScale.y, o.localPosition.x,
                o.localPosition.y};
    }
};

// Adding 0.5 rounds to the nearest step: 0.5 gives 128. Anything from about 0.998 up gives 255,
// which Quad takes as full alpha.
uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }

struct Emitter {
    DrawList& out;

    void Quad(BatchKind kind, const Affine& m, float x0, float y0, float x1, float y1, const AtlasRect& uv, const Color& c,
              float alpha, const Color& outline = {0, 0, 0, 0}) {
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        // A fully opaque picture at full alpha looks the same unblended, and costs less to fill.
        if (kind == BatchKind::Sprite && uv.opaque && Byte(c.a * alpha) == 255) kind = BatchKind::Opaque;
        // The canvas has y up but the texture has v down, so the top corners pair y1 with v0. The
        // corner order has to fit the fixed index pattern 0, 1, 2, 0, 2, 3.
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0};  // top-left, top-right, bottom-right, bottom-left
        const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0}, vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
        // The colours are the quad's: converted once, not per corner.
        Vertex v;
        v.r = Byte(c.r);
        v.g = Byte(c.g);
        v.b = Byte(c.b);
        v.a = Byte(c.a * alpha);
        v.or_ = Byte(outline.r);
        v.og = Byte(outline.g);
        v.ob = Byte(outline.b);
        // The outline fades with the widget, so its alpha is multiplied in as well.
        v.oa = Byte(outline.a * alpha);
        out.vertices.resize(base + 4);
        // Taken after the resize, which may move the storage.
        Vertex* at = out.vertices.data() + base;
        for (int i = 0; i < 4; ++i) {
            m.Apply(xs[i], ys[i], v.x, v.y);
            v.u = us[i];
            v.v = vs[i];
            at[i] = v;
        }
        // Four vertices stand for six indices: base 8 is quad 2, whose indices start at 12.
        const uint32_t first = base / 4 * 6;
        // Only the last batch may grow. Joining an earlier one of the same kind would paint this
        // quad before those in between, so sprite, text, sprite stays three batches.
        if (!out.batches.empty() && out.batches.back().kind == kind) out.batches.back().count += 6;
        else out.batches.push_back({kind, first, 6});
    }
};

// Gives the left edge of a run relative to the object's origin: for width 100 it is 0, -100 or -50
// for left, right and centre.
float AlignStart(Align align, float width) {
    switch (align) {
        case Align::Left: return 0;
        case Align::Right: return -width;
        case Align::Center: break;
    }
    return -width / 2;
}

}  // namespace

// Empty rectangles are skipped on both sides, so a default one can start a union without pulling
// the origin into it.
void CanvasRect::Add(const CanvasRect& o) {
    if (o.Empty()) return;
    if (Empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

// Needs four vertices at v. All corners are looked at, since a turned or mirrored quad may have
// its extremes at any of them.
CanvasRect QuadBounds(const Vertex* v) {
    CanvasRect r{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; ++i) {
        r.x0 = std::min(r.x0, v[i].x);
        r.y0 = std::min(r.y0, v[i].y);
        r.x1 = std::max(r.x1, v[i].x);
        r.y1 = std::max(r.y1, v[i].y);
    }
    return r;
}

namespace {

// Comparing bytes works because Vertex is four floats and eight colour bytes with no padding
// between. It is stricter than ==: 0 and -0 count as different, which only widens the damage.
bool SameQuad(const Vertex* a, const Vertex* b) { return std::memcmp(a, b, 4 * sizeof(Vertex)) == 0; }

}  // namespace

Damage Compare(const DrawList& before, const DrawList& after) {
    Damage d;
    if (before.camera.x != after.camera.x || before.camera.y != after.camera.y) {
        d.everything = true;
        return d;
    }
    const size_t nb = before.quads(), na = after.quads();
    const Vertex* b = before.vertices.data();
    const Vertex* a = after.vertices.data();
    // With equal counts, quads are paired by index; no attempt is made to find one that changed
    // its place in the order.
    if (nb == na) {
        // The same quads, some of them changed: a pulse, a fade, a moving block.
        for (size_t q = 0; q < na; ++q)
            if (!SameQuad(b + 4 * q, a + 4 * q)) {
                // The old place needs repainting too, to show what the quad used to cover.
                d.area.Add(QuadBounds(b + 4 * q));
                d.area.Add(QuadBounds(a + 4 * q));
            }
        return d;
    }
    // Quads came or went: everything between the common start and the common end.
    size_t head = 0;
    while (head < nb && head < na && SameQuad(b + 4 * head, a + 4 * head)) ++head;
    // The limits keep the tail from running into the head. From A B C to A X B C, head is 1 and
    // tail is 2, so only X counts as damage; from A A to A, head is 1, tail is 0 and the second A
    // counts.
    size_t tail = 0;
    while (tail < nb - head && tail < na - head && SameQuad(b + 4 * (nb - 1 - tail), a + 4 * (na - 1 - tail))) ++tail;
    for (size_t q = head; q < nb - tail; ++q) d.area.Add(QuadBounds(b + 4 * q));
    for (size_t q = head; q < na - tail; ++q) d.area.Add(QuadBounds(a + 4 * q));
    return d;
}

Drift Measure(const DrawList& before, const DrawList& after) {
    Drift d;
    if (before.camera.x != after.camera.x || before.camera.y != after.camera.y || before.quads() != after.quads() ||
        before.batches.size() != after.batches.size()) {
        d.comparable = false;
        return d;
    }
    for (size_t i = 0; i < after.vertices.size(); ++i) {
        const Vertex& b = before.vertices[i];
        const Vertex& a = after.vertices[i];
        if (a.u != b.u || a.v != b.v) {
            d.comparable = false;
            return d;
        }
        // The move is the larger of the two axes, not the distance: a shift by (3, 4) counts as 4.
        d.move = std::max({d.move, std::abs(a.x - b.x), std::abs(a.y - b.y)});
        const uint8_t* ca = &a.r;
        const uint8_t* cb = &b.r;
        // Runs over the eight colour bytes from r to oa, outline included. The subtraction is done
        // in int, so 10 against 250 gives 240 and does not wrap.
        for (int c = 0; c < 8; ++c) d.colour = std::max(d.colour, std::abs(ca[c] - cb[c]));
    }
    // Equal vertices do not mean equal batches: an opaque picture that fades in switches from
    // Sprite to Opaque at full alpha, and the lists are then not comparable.
    for (size_t i = 0; i < after.batches.size(); ++i)
        if (after.batches[i].kind != before.batches[i].kind || after.batches[i].count != before.batches[i].count) {
            d.comparable = false;
            return d;
        }
    return d;
}

void Within(const DrawList& list, const CanvasRect& area, DrawList& out) {
    // The result is cleared before the input is read, so out must not be the same list.
    out.Clear();
    out.camera = list.camera;
    for (const Batch& b : list.batches) {
        // Batches count indices, six to a quad: first 12 and count 6 mean quad 2 alone.
        for (uint32_t q = b.first / 6, end = (b.first + b.count) / 6; q < end; ++q) {
            const Vertex* v = list.vertices.data() + 4 * q;
            const CanvasRect r = QuadBounds(v);
            // Quads that merely touch the edge of the area are kept.
            if (r.x1 < area.x0 || r.x0 > area.x1 || r.y1 < area.y0 || r.y0 > area.y1) continue;
            const uint32_t first = static_cast<uint32_t>(out.vertices.size()) / 4 * 6;
            out.vertices.insert(out.vertices.end(), v, v + 4);
            // Dropping quads can bring two batches of one kind together: sprite, text, sprite
            // becomes a single batch once the text is left out.
            if (!out.batches.empty() && out.batches.back().kind == b.kind) out.batches.back().count += 6;
            else out.batches.push_back({b.kind, first, 6});
        }
    }
}

// Walks the tree depth first and writes a parent's step before its children's, which Build needs
// to find the parent's transform ready. Fresh drawn_ entries have no layout pointer, so Build
// looks each one up again.
void DrawListBuilder::Flatten(const Scene& scene) const {
    steps_.clear();
    drawn_.clear();
    std::vector<std::vector<const SceneObject*>> orders;  // one per tree level, reused
    auto visit = [&](auto&& self, const SceneObject* o, uint32_t parent, size_t level) -> void {
        // An inactive object takes its whole subtree out of the walk.
        if (!o->ActiveSelf()) return;
        // Kept as an index, not a reference, because steps_ grows while the children are visited.
        const uint32_t step = static_cast<uint32_t>(steps_.size());
        steps_.push_back({o, parent, static_cast<uint32_t>(drawn_.size()), 0});
        const Button* button = nullptr;
        // Searched before the widgets are recorded, so a button counts wherever it stands among
        // the components. The first one found wins.
        for (auto& other : o->components())
            if (!button) button = other->AsButton();
        for (auto& comp : o->components()) {
            // Widgets say what they are: a cast per component costs more than the drawing.
            const Component::Drawn type = comp->DrawnAs();
            // Build does not ask enabled() again, so a change to it shows only after the next
            // Flatten.
            if (!comp->enabled() || type == Component::Drawn::Nothing) continue;
            drawn_.push_back({comp.get(), type, button});
        }
        steps_[step].drawnCount = static_cast<uint32_t>(drawn_.size()) - steps_[step].firstDrawn;
        if (o->children().empty()) return;
        if (orders.size() <= level) orders.resize(level + 1);
        ChildrenInDrawOrder(o, orders[level]);
        // Indexed afresh each round: a deeper call may resize orders and move the inner vectors.
        // Each level has its own list, so a child's walk cannot overwrite the one being read here.
        for (size_t i = 0; i < orders[level].size(); ++i) self(self, orders[level][i], step, level + 1);
    };
    visit(visit, scene.root(), kNoParent, 0);
    flattenedScene_ = &scene;
    flattenedShape_ = TreeShape::Epoch();
    flattenedActive_ = ActiveFlag::Epoch();
}

void DrawListBuilder::Build(const Scene& scene, DrawList& out) const {
    out.Clear();
    out.camera = scene.mainCamera ? scene.mainCamera->localPosition : Vec3{};
    // The walk's order is worked out again only when the tree's shape has changed: a still
    // scene or a pulse changes values alone, and sorting the tree was most of a build.
    if (flattenedScene_ != &scene || flattenedShape_ != TreeShape::Epoch() || flattenedActive_ != ActiveFlag::Epoch())
        Flatten(scene);
    Emitter emit{out};
    const SpriteCatalog& sprites = const_cast<Scene&>(scene).sprites();
    // Counted up before use, so the first build is 1 and a layout whose used is 0 has never been
    // filled.
    const uint32_t build = ++build_;
    // The layout kept for this widget if it was made from `key`, else a fresh one to fill.
    auto layoutOf = [&](DrawnWidget& w, std::string_view key, bool& fresh) -> Layout& {
        // The pointer can be kept because unordered_map does not move its elements when it grows;
        // only erasing one ends it, which the clean-up at the end takes care of.
        if (!w.layout) w.layout = &layouts_[w.widget];
        Layout& l = *w.layout;
        fresh = l.used == 0 || l.key != key;
        if (fresh) {
            l.key.assign(key);
            // Cleared so that the callers' null test also holds for a lookup that finds nothing.
            l.uv = nullptr;
            l.quads.clear();
        }
        l.used = build;
        return l;
    };
    std::string key;
    thread_local std::vector<Affine> transforms;
    thread_local std::vector<float> alphas;
    transforms.resize(steps_.size());
    alphas.resize(steps_.size());
    for (size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        const SceneObject* o = step.object;
        // The parent's entry was filled earlier in this loop, as parents come first in steps_.
        const Affine m = (step.parent == kNoParent ? Affine{} : transforms[step.parent]) * Affine::Local(*o);
        const float parentAlpha = step.parent == kNoParent ? 1.f : alphas[step.parent];
        const float alpha = parentAlpha * o->alpha;
        transforms[i] = m;
        alphas[i] = alpha;
        // Below about half a step of 8-bit alpha (0.002 * 255 = 0.51) nothing is emitted. The test
        // comes after the two stores above, since the children's steps still read them.
        if (alpha <= 0.002f) continue;
        for (uint32_t k = step.firstDrawn, end = step.firstDrawn + step.drawnCount; k < end; ++k) {
            DrawnWidget& w = drawn_[k];
            bool fresh = false;
            if (w.type == Component::Drawn::Sprite) {
                auto* s = static_cast<const Sprite*>(w.widget);
                if (s->width <= 0 || s->height <= 0) continue;
                const bool pressed = w.button && w.button->pressed;
                const std::string& name = sprites.Variant(s->spriteName);
                key.assign("S").append(name);  // each kind its own tag, as widgets' addresses are reused
                // Pressing or releasing changes the key, which forces a new lookup of the picture.
                if (pressed) key.push_back('\1');
                Layout& l = layoutOf(w, key, fresh);
                if (fresh) {
                    // A pressed button shows its "_down" picture where the atlas has one.
                    if (pressed) l.uv = atlas_.Find(name + "_down");
                    if (!l.uv) l.uv = atlas_.Find(name);
                }
                // A missing picture is remembered as null and not searched for again until the key
                // changes.
                if (!l.uv) continue;
                // The box is centred on the object's origin. Size and colour are read here and not
                // kept, so they may change without a new lookup.
                emit.Quad(BatchKind::Sprite, m, -s->width / 2, -s->height / 2, s->width / 2, s->height / 2, *l.uv, s->color, alpha);
            } else if (w.type == Component::Drawn::Particles) {
                auto* ps = static_cast<const ParticleSystem*>(w.widget);
                // Particles live in canvas space, left behind where they were emitted.
                key.assign("P").append(ps->sprite);
                Layout& l = layoutOf(w, key, fresh);
                if (fresh) l.uv = atlas_.Find(ps->sprite);
                if (!l.uv || ps->lifetime <= 0) continue;
                for (const ParticleSystem::Particle& p : ps->particles()) {
                    // Age as a share of the lifetime, from 0 at birth to 1 at the end; the check
                    // above keeps the divisor positive.
                    const float t = p.age / ps->lifetime;
                    const float half = Lerp(ps->startSize, ps->endSize, t) / 2;
                    const Affine at{1, 0, 0, 1, p.position.x, p.position.y};
                    // Fades with age and the parent's alpha; the object's own alpha counts only in
                    // the skip test above.
                    emit.Quad(BatchKind::Sprite, at, -half, -half, half, half, *l.uv, ps->startColor, parentAlpha * (1 - t));
                }
            } else if (w.type == Component::Drawn::SymbolLabel) {
                auto* sl = static_cast<const SymbolLabel*>(w.widget);
                key.assign("Y").append(sl->text).append(sprites.variant());
                // The raw bytes of the floats go into the key, so the slightest change of value
                // gives a new layout without formatting numbers.
                key.append(reinterpret_cast<const char*>(&sl->spacing), sizeof sl->spacing);
                key.append(reinterpret_cast<const char*>(&sl->glyphHeight), sizeof sl->glyphHeight);
                key.push_back(static_cast<char>(sl->align));
                Layout& l = layoutOf(w, key, fresh);
                if (fresh) LayOutSymbols(*sl, sprites, l);
                for (const GlyphQuad& g : l.quads) emit.Quad(BatchKind::Sprite, m, g.x0, g.y0, g.x1, g.y1, g.uv, sl->color, alpha);
            } else if (w.type == Component::Drawn::Label) {
                auto* lb = static_cast<const Label*>(w.widget);
                const std::string& shown = lb->Shown();
                // LayOutText uses font_ unchecked and divides by its size, so both are tested here
                // first.
                if (!font_ || shown.empty() || font_->size <= 0) continue;
                key.assign("L").append(shown);
                key.append(reinterpret_cast<const char*>(&lb->fontSize), sizeof lb->fontSize);
                key.append(reinterpret_cast<const char*>(&lb->maxWidth), sizeof lb->maxWidth);
                key.push_back(static_cast<char>(lb->align));
                Layout& l = layoutOf(w, key, fresh);
                if (fresh) LayOutText(*lb, l);
                for (const GlyphQuad& g : l.quads)
                    emit.Quad(BatchKind::Text, m, g.x0, g.y0, g.x1, g.y1, g.uv, lb->color, alpha, lb->outline);
            }
        }
    }

    // Layouts of widgets that are gone (or hidden for long) are dropped now and then; the kept
    // order holds pointers to them, so it is worked out again.
    if (layouts_.size() > 4096 || build % 600 == 0) {
        const size_t had = layouts_.size();
        // Layouts unused for more than 600 builds go: at build 1200 one last used at 590 is
        // erased, one at 600 stays.
        for (auto it = layouts_.begin(); it != layouts_.end();)
            it = build - it->second.used > 600 ? layouts_.erase(it) : std::next(it);
        if (layouts_.size() != had) flattenedScene_ = nullptr;
    }
}

// Works in two passes: the first gathers sizes and the total width, which alignment needs before
// the second can place anything. Quads are centred vertically on the origin.
void DrawListBuilder::LayOutSymbols(const SymbolLabel& sl, const SpriteCatalog& sprites, Layout& l) const {
    struct G {
        const AtlasRect* uv;
        float w, h;
    };
    std::vector<G> glyphs;
    float total = 0;
    for (const std::string& name : sprites.SplitGlyphs(sl.text)) {
        auto it = sprites.glyphs().find(name);
        // A symbol without a sprite is left out altogether and adds no spacing either.
        if (it == sprites.glyphs().end()) continue;
        const std::string& sprite = sprites.Variant(it->second);
        const SpriteInfo* info = sprites.Get(sprite);
        const AtlasRect* uv = atlas_.Find(sprite);
        if (!info || !uv) continue;
        // Scales by height and keeps the proportions: a 40 by 100 sprite at glyphHeight 50 becomes
        // 20 by 50. A glyphHeight of 0 or less keeps the sprite's own size.
        const float k = sl.glyphHeight > 0 ? sl.glyphHeight / info->height : 1.f;
        glyphs.push_back({uv, info->width * k, info->height * k});
        total += info->width * k;
    }
    if (glyphs.empty()) return;
    // Gaps lie only between glyphs: three of width 20 with spacing 5 make 70 and, centred, start
    // at -35, -10 and 15. The empty case has returned already, as size() - 1 would wrap.
    total += sl.spacing * static_cast<float>(glyphs.size() - 1);
    float x = AlignStart(sl.align, total);
    for (const G& g : glyphs) {
        l.quads.push_back({x, -g.h / 2, x + g.w, g.h / 2, *g.uv});
        x += g.w + sl.spacing;
    }
}

void DrawListBuilder::LayOutText(const Label& lb, Layout& l) const {
    // Starts with one line, so text without a line break has a place to go. A break at the end
    // adds an empty line, which counts towards the height.
    std::vector<std::u32string> lines(1);
    for (char32_t cp : BakedFont::DecodeUtf8(lb.Shown())) {
        if (cp == U'\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    // A text wider than its label's room is drawn smaller, all of it, so it still fits.
    float fontSize = lb.fontSize;
    if (lb.maxWidth > 0) {
        float widest = 0;
        for (const std::u32string& line : lines) widest = std::max(widest, font_->MeasureWidth(line, lb.fontSize));
        // Width grows in proportion to size, so one scaling is enough: widest 250 in a room of 200
        // turns size 40 into 32.
        if (widest > lb.maxWidth) fontSize *= lb.maxWidth / widest;
    }
    const float k = fontSize / font_->size;
    const float lineH = font_->lineHeight * k;
    // Centres the block of lines on y 0. With ascent 30, descent -10, line height 48 and k 1, two
    // lines get baselines 14 and -34, so the text spans 44 to -44.
    float baseline = -(font_->ascent + font_->descent) / 2 * k + lineH * (static_cast<float>(lines.size()) - 1) / 2;
    for (const std::u32string& line : lines) {
        // Each line is aligned by its own width, measured at the size after shrinking.
        float pen = AlignStart(lb.align, font_->MeasureWidth(line, fontSize));
        char32_t prev = 0;
        for (char32_t cp : line) {
            // Kerning and advances must add up as in MeasureWidth, or lines would drift from their
            // alignment.
            if (prev) pen += font_->Kerning(prev, cp) * k;
            prev = cp;
            const BakedFont::Glyph* g = font_->Find(cp);
            if (!g) continue;
            // A glyph without a box, such as a space may be, draws nothing but still moves the
            // pen.
            if (g->w > 0 && g->h > 0) {
                // u from 2 on marks the font texture for the renderer.
                const AtlasRect uv{2 + g->x / font_->width, g->y / font_->height, 2 + (g->x + g->w) / font_->width,
                                   (g->y + g->h) / font_->height};
                // The font's yoff runs down and the canvas up, hence the minus: yoff -30 puts the
                // top 30 above the baseline at k 1.
                const float x0 = pen + g->xoff * k, top = baseline - g->yoff * k;
                l.quads.push_back({x0, top - g->h * k, x0 + g->w * k, top, uv});
            }
            pen += g->advance * k;
        }
        baseline -= lineH;
    }
}

}  // namespace fw

#include "platform/gles2/DrawList.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/ParticleSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Widgets.h"
#include "platform/gles2/BakedFont.h"

namespace fw {

bool AtlasTable::Load(const std::string& text, std::string* error) {
    try {
        auto j = nlohmann::json::parse(text);
        width = j.at("width").get<int>();
        height = j.at("height").get<int>();
        if (width <= 0 || height <= 0) throw std::runtime_error("bad atlas size");
        rects_.clear();
        for (auto& [name, r] : j.at("sprites").items()) {
            const float x = r.at("x").get<float>(), y = r.at("y").get<float>();
            const float w = r.at("w").get<float>(), h = r.at("h").get<float>();
            rects_[name] = {x / width, y / height, (x + w) / width, (y + h) / height};
        }
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

const AtlasRect* AtlasTable::Find(const std::string& name) const {
    auto it = rects_.find(name);
    return it == rects_.end() ? nullptr : &it->second;
}

namespace {

// 2D affine transform: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, a * o.tx + b * o.ty + tx,
                c * o.tx + d * o.ty + ty};
    }
    void Apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + b * y + tx;
        oy = c * x + d * y + ty;
    }
    static Affine Local(const SceneObject& o) {
        const float rad = o.localRotation.z * 3.14159265358979f / 180.f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        return {cs * o.localScale.x, -sn * o.localScale.y, sn * o.localScale.x, cs * o.localScale.y, o.localPosition.x,
                o.localPosition.y};
    }
};

uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }

struct Emitter {
    DrawList& out;

    void Quad(BatchKind kind, const Affine& m, float x0, float y0, float x1, float y1, const AtlasRect& uv, const Color& c,
              float alpha, const Color& outline = {0, 0, 0, 0}) {
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0};  // top-left, top-right, bottom-right, bottom-left
        const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0}, vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
        for (int i = 0; i < 4; ++i) {
            Vertex v;
            m.Apply(xs[i], ys[i], v.x, v.y);
            v.u = us[i];
            v.v = vs[i];
            v.r = Byte(c.r);
            v.g = Byte(c.g);
            v.b = Byte(c.b);
            v.a = Byte(c.a * alpha);
            v.or_ = Byte(outline.r);
            v.og = Byte(outline.g);
            v.ob = Byte(outline.b);
            v.oa = Byte(outline.a * alpha);
            out.vertices.push_back(v);
        }
        const uint32_t first = static_cast<uint32_t>(out.indices.size());
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
        if (!out.batches.empty() && out.batches.back().kind == kind) out.batches.back().count += 6;
        else out.batches.push_back({kind, first, 6});
    }
};

float AlignStart(Align align, float width) {
    switch (align) {
        case Align::Left: return 0;
        case Align::Right: return -width;
        case Align::Center: break;
    }
    return -width / 2;
}

}  // namespace

void DrawListBuilder::Build(const Scene& scene, DrawList& out) const {
    out.Clear();
    out.camera = scene.mainCamera ? scene.mainCamera->localPosition : Vec3{};
    Emitter emit{out};
    const SpriteCatalog& sprites = const_cast<Scene&>(scene).sprites();

    auto visit = [&](auto&& self, const SceneObject* o, const Affine& parent, float parentAlpha) -> void {
        if (!o->ActiveSelf()) return;
        const Affine m = parent * Affine::Local(*o);
        const float alpha = parentAlpha * o->alpha;
        if (alpha > 0.002f) {
            for (auto& comp : o->components()) {
                if (!comp->enabled()) continue;
                if (auto* s = dynamic_cast<const Sprite*>(comp.get())) {
                    const AtlasRect* uv = nullptr;
                    // A pressed button shows its "_down" picture where the atlas has one.
                    if (const Button* b = o->GetComponent<Button>(); b && b->pressed) uv = atlas_.Find(s->spriteName + "_down");
                    if (!uv) uv = atlas_.Find(s->spriteName);
                    if (!uv || s->width <= 0 || s->height <= 0) continue;
                    emit.Quad(BatchKind::Sprite, m, -s->width / 2, -s->height / 2, s->width / 2, s->height / 2, *uv, s->color, alpha);
                } else if (auto* ps = dynamic_cast<const ParticleSystem*>(comp.get())) {
                    // Particles live in canvas space, left behind where they were emitted.
                    const AtlasRect* uv = atlas_.Find(ps->sprite);
                    if (!uv || ps->lifetime <= 0) continue;
                    for (const ParticleSystem::Particle& p : ps->particles()) {
                        const float t = p.age / ps->lifetime;
                        const float half = Lerp(ps->startSize, ps->endSize, t) / 2;
                        const Affine at{1, 0, 0, 1, p.position.x, p.position.y};
                        emit.Quad(BatchKind::Sprite, at, -half, -half, half, half, *uv, ps->startColor, parentAlpha * (1 - t));
                    }
                } else if (auto* sl = dynamic_cast<const SymbolLabel*>(comp.get())) {
                    struct G {
                        const AtlasRect* uv;
                        float w, h;
                    };
                    std::vector<G> glyphs;
                    float total = 0;
                    for (const std::string& name : sprites.SplitGlyphs(sl->text)) {
                        auto it = sprites.glyphs().find(name);
                        if (it == sprites.glyphs().end()) continue;
                        const SpriteInfo* info = sprites.Get(it->second);
                        const AtlasRect* uv = atlas_.Find(it->second);
                        if (!info || !uv) continue;
                        const float k = sl->glyphHeight > 0 ? sl->glyphHeight / info->height : 1.f;
                        glyphs.push_back({uv, info->width * k, info->height * k});
                        total += info->width * k;
                    }
                    if (glyphs.empty()) continue;
                    total += sl->spacing * static_cast<float>(glyphs.size() - 1);
                    float x = AlignStart(sl->align, total);
                    for (const G& g : glyphs) {
                        emit.Quad(BatchKind::Sprite, m, x, -g.h / 2, x + g.w, g.h / 2, *g.uv, sl->color, alpha);
                        x += g.w + sl->spacing;
                    }
                } else if (auto* l = dynamic_cast<const Label*>(comp.get())) {
                    if (!font_ || l->text.empty() || font_->size <= 0) continue;
                    const float k = l->fontSize / font_->size;
                    std::vector<std::u32string> lines(1);
                    for (char32_t cp : BakedFont::DecodeUtf8(l->text)) {
                        if (cp == U'\n') lines.emplace_back();
                        else lines.back().push_back(cp);
                    }
                    const float lineH = font_->lineHeight * k;
                    float baseline = -(font_->ascent + font_->descent) / 2 * k + lineH * (static_cast<float>(lines.size()) - 1) / 2;
                    for (const std::u32string& line : lines) {
                        float pen = AlignStart(l->align, font_->MeasureWidth(line, l->fontSize));
                        char32_t prev = 0;
                        for (char32_t cp : line) {
                            if (prev) pen += font_->Kerning(prev, cp) * k;
                            prev = cp;
                            const BakedFont::Glyph* g = font_->Find(cp);
                            if (!g) continue;
                            if (g->w > 0 && g->h > 0) {
                                // u from 2 on marks the font texture for the renderer.
                                const AtlasRect uv{2 + g->x / font_->width, g->y / font_->height, 2 + (g->x + g->w) / font_->width,
                                                   (g->y + g->h) / font_->height};
                                const float x0 = pen + g->xoff * k, top = baseline - g->yoff * k;
                                emit.Quad(BatchKind::Text, m, x0, top - g->h * k, x0 + g->w * k, top, uv, l->color, alpha, l->outline);
                            }
                            pen += g->advance * k;
                        }
                        baseline -= lineH;
                    }
                }
            }
        }
        // Children in draw order: by depth, ties in tree order.
        const auto& kids = o->children();
        if (kids.empty()) return;
        bool sorted = true;
        for (size_t i = 1; i < kids.size() && sorted; ++i) sorted = kids[i - 1]->depth <= kids[i]->depth;
        if (sorted) {
            for (auto& k : kids) self(self, k.get(), m, alpha);
        } else {
            std::vector<const SceneObject*> order;
            order.reserve(kids.size());
            for (auto& k : kids) order.push_back(k.get());
            std::stable_sort(order.begin(), order.end(), [](const SceneObject* a, const SceneObject* b) { return a->depth < b->depth; });
            for (const SceneObject* k : order) self(self, k, m, alpha);
        }
    };
    visit(visit, scene.root(), Affine{}, 1.f);
}

}  // namespace fw

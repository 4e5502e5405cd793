// Turns the scene's widgets into textured quads in draw order, batched by kind (opaque
// sprite, blended sprite, distance-field text). Pure CPU work (no GL), so it is measured by
// benchmarks and checked by tests headless.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace fw {

class Scene;
class BakedFont;
class Label;
class SymbolLabel;
class SpriteCatalog;

struct AtlasRect {
    float u0, v0, u1, v1;  // texture coordinates, v down
    bool opaque = false;   // every texel fully opaque: drawn without blending at full alpha
};

// Where each sprite lies in the atlas texture.
class AtlasTable {
public:
    bool Load(const std::string& jsonText, std::string* error);
    // The build's compact form (web/atlas-table.mjs, read in AtlasTableCompact.cpp): a damaged
    // one is refused with the reason and the table held stays as it was.
    bool LoadCompact(const std::string& bytes, std::string* error);
    const AtlasRect* Find(const std::string& name) const;
    int width = 0, height = 0;

private:
    std::unordered_map<std::string, AtlasRect> rects_;
};

struct Vertex {
    float x, y;      // canvas units, origin at the centre, y up
    float u, v;      // text quads have u from 2 on (the font texture, shifted by 2)
    uint8_t r, g, b, a;
    uint8_t or_, og, ob, oa;  // text outline colour; unused by sprites
};

enum class BatchKind { Opaque, Sprite, Text };

struct Batch {
    BatchKind kind;
    uint32_t first;  // first index
    uint32_t count;  // number of indices
};

// Quads as four vertices each; quad q's indices are 4q + {0, 1, 2, 0, 2, 3}, the same for
// every list, so the renderer keeps them in a static buffer.
struct DrawList {
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    Vec3 camera;  // the main camera's offset, subtracted when drawn
    size_t quads() const { return vertices.size() / 4; }
    void Clear() {
        vertices.clear();
        batches.clear();
    }
};

// A rectangle of the canvas (canvas units, origin at the centre, y up); empty when x0 >= x1.
struct CanvasRect;
// The canvas rectangle a quad's four corners span.
CanvasRect QuadBounds(const Vertex* v);

struct CanvasRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    void Add(const CanvasRect& o);
};

// What differs between two lists drawn with the same camera: the bounds of the quads that
// changed, appeared or went, in both their old and new places. `everything` when the lists
// cannot be compared quad by quad (another camera offset).
struct Damage {
    bool everything = false;
    CanvasRect area;
};
Damage Compare(const DrawList& before, const DrawList& after);

// How far `after` strays from `before` (the same camera): the largest move of a vertex in
// canvas units and the largest step of a colour channel; not `comparable` when quads came, went
// or changed their pictures (any of which shows).
struct Drift {
    bool comparable = true;
    float move = 0;
    int colour = 0;
};
Drift Measure(const DrawList& before, const DrawList& after);

// The quads of `list` that reach into `area` (the vertices' units), in their order and batched
// alike: all a repaint scissored to that area needs, since the others leave no pixel in it.
void Within(const DrawList& list, const CanvasRect& area, DrawList& out);

class DrawListBuilder {
public:
    DrawListBuilder(const AtlasTable& atlas, const BakedFont* font) : atlas_(atlas), font_(font) {}
    // A copy starts with nothing kept: the kept order points into its own layouts.
    DrawListBuilder(const DrawListBuilder& o) : atlas_(o.atlas_), font_(o.font_) {}
    // Rebuilds `out` from the scene; reuses its storage.
    void Build(const Scene& scene, DrawList& out) const;

    // Per-widget results kept between frames, keyed by the widget and checked against what
    // they were made from, so an unchanged sprite or text is not looked up or laid out again.
    struct GlyphQuad {
        float x0, y0, x1, y1;
        AtlasRect uv;
    };
    struct Layout {
        std::string key;  // sprite name (with a pressed flag) or text with its size and alignment
        const AtlasRect* uv = nullptr;
        std::vector<GlyphQuad> quads;  // text, in the widget's own units
        uint32_t used = 0;             // the build that last used it
    };

private:
    // The walk's order, kept while the tree's shape stands still (TreeShape and ActiveFlag
    // counts): which objects are met, in draw order, each with its parent's step and the
    // widgets it draws. Values (transforms, colours, pictures, texts) are read every build.
    struct DrawnWidget {
        const Component* widget;
        Component::Drawn type;
        const Button* button;      // the object's button, whose press picks the picture
        Layout* layout = nullptr;  // its entry in layouts_, once looked up
    };
    struct Step {
        const SceneObject* object;
        uint32_t parent;  // kNoParent for the root
        uint32_t firstDrawn, drawnCount;
    };
    static constexpr uint32_t kNoParent = UINT32_MAX;
    void Flatten(const Scene& scene) const;
    mutable std::vector<Step> steps_;
    mutable std::vector<DrawnWidget> drawn_;
    mutable const Scene* flattenedScene_ = nullptr;
    mutable uint64_t flattenedShape_ = 0, flattenedActive_ = 0;

    void LayOutSymbols(const SymbolLabel& label, const SpriteCatalog& sprites, Layout& l) const;
    void LayOutText(const Label& label, Layout& l) const;
    const AtlasTable& atlas_;
    const BakedFont* font_;
    mutable std::unordered_map<const Component*, Layout> layouts_;
    mutable uint32_t build_ = 0;
};

}  // namespace fw

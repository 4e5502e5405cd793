// Turns the scene's widgets into textured quads in draw order, batched by texture and kind.
// Pure CPU work (no GL), so it is measured by benchmarks and checked by tests headless.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace fw {

class Scene;
class BakedFont;

struct AtlasRect {
    float u0, v0, u1, v1;  // texture coordinates, v down
};

// Where each sprite lies in the atlas texture.
class AtlasTable {
public:
    bool Load(const std::string& jsonText, std::string* error);
    const AtlasRect* Find(const std::string& name) const;
    int width = 0, height = 0;

private:
    std::map<std::string, AtlasRect> rects_;
};

struct Vertex {
    float x, y;      // canvas units, origin at the centre, y up
    float u, v;
    uint8_t r, g, b, a;
    uint8_t or_, og, ob, oa;  // text outline colour; unused by sprites
};

enum class BatchKind { Sprite, Text };

struct Batch {
    BatchKind kind;
    uint32_t first;  // first index
    uint32_t count;  // number of indices
};

struct DrawList {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Batch> batches;
    Vec3 camera;  // the main camera's offset, subtracted when drawn
    size_t quads() const { return indices.size() / 6; }
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

class DrawListBuilder {
public:
    DrawListBuilder(const AtlasTable& atlas, const BakedFont* font) : atlas_(atlas), font_(font) {}
    // Rebuilds `out` from the scene; reuses its storage.
    void Build(const Scene& scene, DrawList& out) const;

private:
    const AtlasTable& atlas_;
    const BakedFont* font_;
};

}  // namespace fw

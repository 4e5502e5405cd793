// The atlas table as the build lays it out for the page (web/atlas-table.mjs): read without
// parsing text, checked whole before it replaces the table held.
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/Bytes.h"
#include "platform/gles2/DrawList.h"

namespace fw {

bool AtlasTable::LoadCompact(const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "atlas table: " + why;
        return false;
    };
    if (bytes.size() < 16 || bytes.compare(0, 4, "CAT1") != 0) return fail("not a compact atlas table");
    ByteReader r(bytes, 4);
    const uint32_t w = r.Uint(4), h = r.Uint(4), count = r.Uint(4);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return fail("bad atlas size");
    // Every sprite takes at least 20 bytes: a count beyond that is damage, not a reason to reserve.
    if (count > r.Left() / 20) return fail("its size does not match its count");
    std::unordered_map<std::string, AtlasRect> rects;
    rects.reserve(count);
    const float aw = static_cast<float>(w), ah = static_cast<float>(h);
    for (uint32_t i = 0; i < count; ++i) {
        if (r.Left() < 2) return fail("cut short");
        const size_t n = r.Uint(2);
        if (n == 0 || r.Left() < n + 17) return fail("cut short");
        std::string name = r.Take(n);
        const float x = r.F32(), y = r.F32(), rw = r.F32(), rh = r.F32();
        const uint32_t opaque = r.Uint(1);
        for (float v : {x, y, rw, rh})
            if (!std::isfinite(v)) return fail("sprite " + name + ": a number is not finite");
        if (x < 0 || y < 0 || rw < 0 || rh < 0 || x + rw > aw || y + rh > ah)
            return fail("sprite " + name + " lies outside the atlas");
        if (opaque > 1) return fail("sprite " + name + ": opaque is neither 0 nor 1");
        if (!rects.emplace(name, AtlasRect{x / aw, y / ah, (x + rw) / aw, (y + rh) / ah, opaque == 1}).second)
            return fail("sprite " + name + " is named twice");
    }
    if (r.Left() != 0) return fail("bytes left over after the last sprite");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    rects_ = std::move(rects);
    return true;
}

}  // namespace fw

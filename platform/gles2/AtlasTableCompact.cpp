// The atlas table as the build lays it out for the page (web/atlas-table.mjs): read without
// parsing text, checked whole before it replaces the table held.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gles2/DrawList.h"

namespace fw {

bool AtlasTable::LoadCompact(const std::string& bytes, std::string* error) {
    size_t at = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "atlas table: " + why;
        return false;
    };
    auto left = [&] { return bytes.size() - at; };
    auto uint = [&](int n) {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) v |= uint32_t(static_cast<unsigned char>(bytes[at++])) << (8 * k);
        return v;
    };
    auto f32 = [&] {
        const uint32_t bits = uint(4);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    if (bytes.size() < 16 || bytes.compare(0, 4, "CAT1") != 0) return fail("not a compact atlas table");
    at = 4;
    const uint32_t w = uint(4), h = uint(4), count = uint(4);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return fail("bad atlas size");
    // Every sprite takes at least 20 bytes: a count beyond that is damage, not a reason to reserve.
    if (count > left() / 20) return fail("its size does not match its count");
    std::unordered_map<std::string, AtlasRect> rects;
    rects.reserve(count);
    const float aw = static_cast<float>(w), ah = static_cast<float>(h);
    for (uint32_t i = 0; i < count; ++i) {
        if (left() < 2) return fail("cut short");
        const size_t n = uint(2);
        if (n == 0 || left() < n + 17) return fail("cut short");
        std::string name = bytes.substr(at, n);
        at += n;
        const float x = f32(), y = f32(), rw = f32(), rh = f32();
        const uint32_t opaque = uint(1);
        for (float v : {x, y, rw, rh})
            if (!std::isfinite(v)) return fail("sprite " + name + ": a number is not finite");
        if (x < 0 || y < 0 || rw < 0 || rh < 0 || x + rw > aw || y + rh > ah)
            return fail("sprite " + name + " lies outside the atlas");
        if (opaque > 1) return fail("sprite " + name + ": opaque is neither 0 nor 1");
        if (!rects.emplace(name, AtlasRect{x / aw, y / ah, (x + rw) / aw, (y + rh) / ah, opaque == 1}).second)
            return fail("sprite " + name + " is named twice");
    }
    if (left() != 0) return fail("bytes left over after the last sprite");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    rects_ = std::move(rects);
    return true;
}

}  // namespace fw

/*
 * Fills the glyph and kerning maps from JSON text or from a binary table, then answers lookups and
 * measures lines from them. Both loaders build a separate font and move it over this one only
 * after the last check, so a refused input leaves the old contents in place. Kept values stay in
 * baked pixels; MeasureWidth scales once, at the end. Text goes through DecodeUtf8 first, since
 * lookups work on code points, not bytes.
 */
#include "platform/gles2/BakedFont.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Bytes.h"

namespace fw {
namespace {

float Number(const nlohmann::json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number() || !std::isfinite(it->get<double>()))
        throw std::runtime_error(where + ": needs a number \"" + key + "\"");
    return it->get<float>();
}

// The whole string must be digits: from_chars takes no leading space or plus sign, and the end
// check refuses anything left over, so "65" gives 65 while "65x" throws.
char32_t CodePoint(std::string_view text, const std::string& where) {
    uint32_t cp = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), cp);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || cp > 0x10FFFF)
        throw std::runtime_error(where + ": \"" + std::string(text) + "\" is no decimal code point");
    return static_cast<char32_t>(cp);
}

}  // namespace

bool BakedFont::Load(const std::string& jsonText, std::string* error) {
    try {
        const nlohmann::json j = nlohmann::json::parse(jsonText);
        if (!j.is_object()) throw std::runtime_error("font: not a JSON object");
        BakedFont f;
        f.size = Number(j, "size", "font");
        f.lineHeight = Number(j, "lineHeight", "font");
        f.ascent = Number(j, "ascent", "font");
        f.descent = Number(j, "descent", "font");
        // The cast drops the fraction before the check below, so a width of 0.5 becomes 0 and is
        // refused.
        f.width = static_cast<int>(Number(j, "width", "font"));
        f.height = static_cast<int>(Number(j, "height", "font"));
        // These three are divisors later: MeasureWidth divides by size, and text layout divides
        // glyph boxes by width and height.
        if (f.size <= 0 || f.width <= 0 || f.height <= 0)
            throw std::runtime_error("font: size, width and height must be positive");
        if (!j.contains("sdf") || !j["sdf"].is_object()) throw std::runtime_error("font: needs an object \"sdf\"");
        f.sdf = {Number(j["sdf"], "padding", "font sdf"), Number(j["sdf"], "onedge", "font sdf"),
                 Number(j["sdf"], "scale", "font sdf")};
        if (f.sdf.scale <= 0) throw std::runtime_error("font sdf: scale must be positive");

        if (!j.contains("glyphs") || !j["glyphs"].is_object()) throw std::runtime_error("font: needs an object \"glyphs\"");
        for (auto& [key, g] : j["glyphs"].items()) {
            const std::string where = "font glyph " + key;
            if (!g.is_object()) throw std::runtime_error(where + ": not an object");
            const Glyph glyph{Number(g, "x", where),    Number(g, "y", where),    Number(g, "w", where),
                              Number(g, "h", where),    Number(g, "xoff", where), Number(g, "yoff", where),
                              Number(g, "advance", where)};
            // A box outside the texture would sample its neighbours or beyond.
            if (glyph.x < 0 || glyph.y < 0 || glyph.w < 0 || glyph.h < 0 || glyph.x + glyph.w > f.width ||
                glyph.y + glyph.h > f.height)
                throw std::runtime_error(where + ": box lies outside the texture");
            f.glyphs_[CodePoint(key, where)] = glyph;
        }
        // Kerning may be left out, unlike glyphs; the map then stays empty and Kerning answers 0.
        if (j.contains("kerning")) {
            if (!j["kerning"].is_object()) throw std::runtime_error("font: \"kerning\" must be an object");
            for (auto& [key, adj] : j["kerning"].items()) {
                const std::string where = "font kerning " + key;
                // The split is at the first comma: "65,86" gives 65 and 86. A second comma stays
                // in the second part, where CodePoint refuses it.
                const size_t comma = key.find(',');
                if (comma == std::string::npos) throw std::runtime_error(where + ": needs \"first,second\"");
                if (!adj.is_number()) throw std::runtime_error(where + ": not a number");
                const std::string_view k(key);
                f.kerning_[PairKey(CodePoint(k.substr(0, comma), where), CodePoint(k.substr(comma + 1), where))] =
                    adj.get<float>();
            }
        }
        *this = std::move(f);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool BakedFont::LoadCompact(const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "font table: " + why;
        return false;
    };
    // The fixed head is 48 bytes: a 4-byte tag, two 4-byte counts and nine floats. The subtraction
    // of 48 below relies on this check, as a shorter input would wrap round.
    if (bytes.size() < 12 + 9 * 4 || bytes.compare(0, 4, "CFT1") != 0) return fail("not a compact font table");
    // The whole size is checked against the counts below, before any glyph is read.
    ByteReader r(bytes, 4);
    const uint32_t glyphs = r.Uint(4), pairs = r.Uint(4);
    // A glyph takes 32 bytes (code point and seven floats), a pair 12, so 2 glyphs and 1 pair need
    // 76 bytes after the head. The sum is done in 64 bits so that huge counts cannot wrap to a
    // matching size.
    if (bytes.size() - 48 != uint64_t(glyphs) * 32 + uint64_t(pairs) * 12)
        return fail("its size does not match its counts");
    BakedFont f;
    float head[9];
    for (float& v : head) v = r.F32();
    // This has to come before the range checks: NaN compares false, so "size <= 0" would let it
    // through.
    for (float v : head)
        if (!std::isfinite(v)) return fail("a number is not finite");
    f.size = head[0], f.lineHeight = head[1], f.ascent = head[2], f.descent = head[3];
    f.width = static_cast<int>(head[4]), f.height = static_cast<int>(head[5]);
    f.sdf = {head[6], head[7], head[8]};
    if (f.size <= 0 || f.width <= 0 || f.height <= 0) return fail("size, width and height must be positive");
    if (f.sdf.scale <= 0) return fail("sdf scale must be positive");
    for (uint32_t i = 0; i < glyphs; ++i) {
        const uint32_t cp = r.Uint(4);
        // Braces evaluate left to right, so the reads follow the field order; arguments of a call
        // in parentheses would have no fixed order.
        const Glyph g{r.F32(), r.F32(), r.F32(), r.F32(), r.F32(), r.F32(), r.F32()};
        if (cp > 0x10FFFF) return fail("a glyph's code point is out of range");
        for (float v : {g.x, g.y, g.w, g.h, g.xoff, g.yoff, g.advance})
            if (!std::isfinite(v)) return fail("a glyph's number is not finite");
        // A box outside the texture would sample its neighbours or beyond.
        if (g.x < 0 || g.y < 0 || g.w < 0 || g.h < 0 || g.x + g.w > f.width || g.y + g.h > f.height)
            return fail("a glyph's box lies outside the texture");
        // A code point listed twice keeps its last record.
        f.glyphs_[static_cast<char32_t>(cp)] = g;
    }
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint32_t a = r.Uint(4), b = r.Uint(4);
        const float adj = r.F32();
        if (a > 0x10FFFF || b > 0x10FFFF || !std::isfinite(adj)) return fail("a kerning pair is damaged");
        f.kerning_[PairKey(a, b)] = adj;
    }
    *this = std::move(f);
    return true;
}

// The pointer leads into glyphs_ and ends when a later load replaces the map; null means the font
// lacks the character.
const BakedFont::Glyph* BakedFont::Find(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BakedFont::Kerning(char32_t a, char32_t b) const {
    if (kerning_.empty()) return 0;
    auto it = kerning_.find(PairKey(a, b));
    return it == kerning_.end() ? 0.f : it->second;
}

std::u32string BakedFont::DecodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const size_t n = text.size();
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < n;) {
        const unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        // The second byte's range also rules out overlong forms, surrogates and > U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        // Stray continuation bytes, C0, C1 and F5 upwards match no branch, so len stays 0 and each
        // becomes one U+FFFD. A good sequence gathers six bits a byte: E2 82 AC goes 0x2, 0x82,
        // 0x20AC.
        if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, cp = b0 & 0x1F;
        else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, cp = b0 & 0x0F, lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, cp = b0 & 0x07, lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        // Counts accepted bytes only, so the byte that broke a sequence is read again as a
        // possible start: E2 82 41 gives U+FFFD and then "A".
        size_t used = 1;
        bool ok = len > 0;
        for (int k = 1; ok && k < len; ++k) {
            const size_t at = i + static_cast<size_t>(k);
            const unsigned char b = at < n ? byte(at) : 0;
            const bool in = at < n && (k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF));
            if (!in) ok = false;
            else cp = (cp << 6) | (b & 0x3F), ++used;
        }
        out.push_back(ok ? cp : U'\uFFFD');
        i += used;
    }
    return out;
}

// Sums in baked pixels, then scales: advances 20 and 18 with kerning -2 make 36, which is 18 at
// pixel size 20 in a font baked at 40. A font with nothing loaded has size 0 and measures 0.
float BakedFont::MeasureWidth(const std::u32string& line, float pixelSize) const {
    if (size <= 0) return 0;
    float w = 0;
    char32_t prev = 0;
    for (char32_t cp : line) {
        if (prev) w += Kerning(prev, cp);
        // Set even for a character the font lacks, as LayOutText does, so that both reach the same
        // width.
        prev = cp;
        if (const Glyph* g = Find(cp)) w += g->advance;
    }
    return w * pixelSize / size;
}

}  // namespace fw

/*
 * Renders the outlines of a TrueType face as one-channel distance fields, packs them into a single
 * texture and gathers the metrics needed to lay out text. The constructor keeps the raw file bytes
 * beside the parsed font, which reads from them on later calls. Bake sorts out the characters the
 * font lacks, renders fields on several threads, packs their boxes, copies the texels and then
 * collects kerning. One index links characters, fields and glyphs, and the rectangles carry it
 * through packing. ToJson writes the metrics without the pixels.
 */
#include "tools/fontbake/Baker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace fontbake {
namespace {

// Rounds to three decimals, so 1.23456 becomes 1.235. Bake also uses it to decide which kerning
// counts as zero.
double Tidy(double v) { return std::round(v * 1000.0) / 1000.0; }

// Bake tests all pairs of glyphs, so the limit to 62 characters keeps that to 62 x 62 = 3844
// lookups when the characters are distinct, however large the set is.
bool KernedChar(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Smallest power-of-two texture, growing width and height in turn, that holds every box.
bool Pack(std::vector<stbrp_rect>& rects, int& width, int& height) {
    // The summed area, spacing included, is a lower bound for the texture, so sizes that cannot
    // possibly work are passed over without a packing attempt.
    long long area = 0;
    for (const stbrp_rect& r : rects) area += static_cast<long long>(r.w) * r.h;
    // Width doubles first when the sides are equal: an area of 10000 goes from 64 x 64 (4096) over
    // 128 x 64 (8192) to 128 x 128 (16384).
    width = height = 64;
    while (static_cast<long long>(width) * height < area) (width <= height ? width : height) *= 2;
    for (; width <= 8192 && height <= 8192; (width <= height ? width : height) *= 2) {
        // One node per texel of width is what stb_rect_pack asks for to pack without running short
        // of nodes. Nodes and context start anew for each size, as a failed attempt leaves them
        // partly used.
        std::vector<stbrp_node> nodes(static_cast<size_t>(width));
        stbrp_context ctx;
        stbrp_init_target(&ctx, width, height, nodes.data(), width);
        // The packer returns nonzero only when all rectangles got a place. With no rectangles the
        // 64 x 64 texture stands.
        if (rects.empty() || stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) return true;
    }
    return false;
}

}  // namespace

struct FontFile::Info {
    stbtt_fontinfo font;
};

FontFile::FontFile(const std::string& path) : info_(std::make_unique<Info>()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the font file " + path);
    // stbtt_InitFont stores a pointer into data_ rather than a copy, so data_ must not change or
    // move its buffer after this constructor.
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A collection holds several faces; the first is the proportional one.
    const int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info_->font, data_.data(), offset))
        throw std::runtime_error(path + " is no TrueType font or collection");
}

// Defaulted here and not in the header, because unique_ptr needs the complete Info to delete it.
FontFile::~FontFile() = default;

BakedFontImage FontFile::Bake(const std::vector<char32_t>& chars, const BakeOptions& opt) const {
    const stbtt_fontinfo* font = &info_->font;
    const float scale = stbtt_ScaleForPixelHeight(font, static_cast<float>(opt.size));
    BakedFontImage out;
    // Makes the field reach 0 exactly at the padding distance: with onedge 128 and padding 6 a
    // texel loses about 21.33 for each pixel outside the outline. Padding must not be 0.
    out.distScale = static_cast<float>(opt.onedge) / static_cast<float>(opt.padding);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
    out.ascent = static_cast<float>(ascent) * scale;
    out.descent = static_cast<float>(descent) * scale;
    // The font gives descent as a negative number below the baseline, so subtracting it adds to
    // the height.
    out.lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    std::vector<char32_t> present;
    for (char32_t cp : chars) {
        if (stbtt_FindGlyphIndex(font, static_cast<int>(cp)) == 0) out.missing.push_back(cp);
        else present.push_back(cp);
    }

    // The distance fields are the slow part: one worker per core, each taking the next glyph.
    struct Field {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
    };
    // Sized before the threads start and not resized while they run, so references to its elements
    // stay valid.
    std::vector<Field> fields(present.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment gives an index to one worker only, so no two write the same Field
        // and no lock is needed.
        for (size_t i; (i = next++) < present.size();) {
            Field& f = fields[i];
            f.pixels = stbtt_GetCodepointSDF(font, scale, static_cast<int>(present[i]), opt.padding,
                                             static_cast<unsigned char>(opt.onedge), out.distScale, &f.w, &f.h,
                                             &f.xoff, &f.yoff);
        }
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0, which the clamp lifts to 1. This thread works too, so 8
    // cores start 7 more.
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned t = 1; t < cores; ++t) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();

    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < present.size(); ++i) {
        BakedGlyph g;
        g.cp = present[i];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(font, static_cast<int>(g.cp), &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        if (fields[i].pixels) {  // blank glyphs (space) have no field and need no box
            g.w = fields[i].w, g.h = fields[i].h, g.xoff = fields[i].xoff, g.yoff = fields[i].yoff;
            stbrp_rect r{};
            // Points back to the glyph and its field; both lists have the order of present.
            r.id = static_cast<int>(i);
            // The spacing lies to the right of and below the glyph; g.w and g.h stay without it,
            // so only real field texels are copied.
            r.w = g.w + opt.spacing;
            r.h = g.h + opt.spacing;
            rects.push_back(r);
        }
        out.glyphs.push_back(g);
    }
    if (!Pack(rects, out.width, out.height)) {
        for (Field& f : fields) stbtt_FreeSDF(f.pixels, nullptr);
        throw std::runtime_error("the glyphs do not fit in an 8192 x 8192 texture");
    }

    // Zero means far outside an outline, so the gaps between boxes draw as nothing.
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (const stbrp_rect& r : rects) {
        BakedGlyph& g = out.glyphs[static_cast<size_t>(r.id)];
        const Field& f = fields[static_cast<size_t>(r.id)];
        g.x = r.x, g.y = r.y;
        for (int row = 0; row < g.h; ++row)
            std::copy_n(f.pixels + static_cast<size_t>(row) * static_cast<size_t>(g.w), g.w,
                        out.pixels.begin() + static_cast<std::ptrdiff_t>((g.y + row) * out.width + g.x));
    }
    for (Field& f : fields) stbtt_FreeSDF(f.pixels, nullptr);

    for (const BakedGlyph& a : out.glyphs) {
        if (!KernedChar(a.cp)) continue;
        for (const BakedGlyph& b : out.glyphs) {
            if (!KernedChar(b.cp)) continue;
            const float adj = static_cast<float>(stbtt_GetCodepointKernAdvance(font, static_cast<int>(a.cp),
                                                                               static_cast<int>(b.cp))) * scale;
            // Leaves out pairs that would be written as 0 in the JSON; the others keep their
            // unrounded value here.
            if (Tidy(adj) != 0) out.kerning[{a.cp, b.cp}] = adj;
        }
    }
    return out;
}

// Takes size, padding and onedge from opt, so opt must be the one the font was baked with.
nlohmann::ordered_json ToJson(const BakedFontImage& font, const BakeOptions& opt) {
    nlohmann::ordered_json j;
    j["size"] = opt.size;
    j["lineHeight"] = Tidy(font.lineHeight);
    j["ascent"] = Tidy(font.ascent);
    j["descent"] = Tidy(font.descent);
    j["sdf"] = {{"padding", opt.padding}, {"onedge", opt.onedge}, {"scale", Tidy(font.distScale)}};
    j["width"] = font.width;
    j["height"] = font.height;
    nlohmann::ordered_json glyphs = nlohmann::ordered_json::object();
    for (const BakedGlyph& g : font.glyphs)
        glyphs[std::to_string(static_cast<uint32_t>(g.cp))] = {{"x", g.x},       {"y", g.y},       {"w", g.w},
                                                                 {"h", g.h},       {"xoff", g.xoff}, {"yoff", g.yoff},
                                                                 {"advance", Tidy(g.advance)}};
    j["glyphs"] = std::move(glyphs);
    nlohmann::ordered_json kerning = nlohmann::ordered_json::object();
    // Keys are decimal code points joined by a comma: the pair A, V becomes "65,86".
    for (const auto& [pair, adj] : font.kerning)
        kerning[std::to_string(static_cast<uint32_t>(pair.first)) + "," + std::to_string(static_cast<uint32_t>(pair.second))] =
            Tidy(adj);
    j["kerning"] = std::move(kerning);
    return j;
}

}  // namespace fontbake

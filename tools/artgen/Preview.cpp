// Contact sheet and mock-up composition, straight into 8-bit pictures.
#include "tools/artgen/Preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "tools/artgen/Noise.h"

namespace artgen {

namespace {

// Composites src over dst at (x, y), tinted and faded, optionally scaled by an integer or a fraction.
void DrawOver(Image& dst, const Image& src, int x, int y, float scale = 1, Color tint = {1, 1, 1, 1}) {
    // At least one pixel each way, so a strongly shrunk picture never vanishes.
    const int w = std::max(1, int(std::lround(src.w * scale))), h = std::max(1, int(std::lround(src.h * scale)));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int dx = x + i, dy = y + j;
            // Clips pixel by pixel, so a picture may hang over any edge of dst.
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            // Area average of the source pixels under this one (premultiplied).
            const int sx0 = int(i / scale), sy0 = int(j / scale);
            // At least one source pixel is read. At scale 0.5, column 3 averages source columns 6
            // and 7; at scale 2, columns 4 and 5 both read column 2.
            const int sx1 = std::max(sx0 + 1, std::min(src.w, int((i + 1) / scale)));
            const int sy1 = std::max(sy0 + 1, std::min(src.h, int((j + 1) / scale)));
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const uint8_t* s = src.At(std::min(sx, src.w - 1), std::min(sy, src.h - 1));
                    const float sa = s[3] / 255.f;
                    // Weighting by alpha keeps the hidden colour of transparent pixels from
                    // bleeding into the edges.
                    r += s[0] * sa;
                    g += s[1] * sa;
                    b += s[2] * sa;
                    a += sa;
                }
            const float n = float((sx1 - sx0) * (sy1 - sy0));
            a = a / n * tint.a;
            if (a <= 0) continue;
            // The colour sums already carry the source alpha, so only the tint's alpha and the
            // pixel count are still to be applied.
            const float k = tint.a / n;
            uint8_t* d = dst.At(dx, dy);
            const float da = d[3] / 255.f, oa = a + da * (1 - a);
            const float src3[3] = {r * k * tint.r, g * k * tint.g, b * k * tint.b};
            // Pictures hold colour not multiplied by alpha, so the blended sum is divided by the
            // new alpha. Red 200 at half alpha over opaque red 100 gives (100 + 50) / 1 = 150. The
            // tiny floor avoids dividing by zero.
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t(std::clamp((src3[c] + d[c] * da * (1 - a)) / std::max(oa, 1e-6f), 0.f, 255.f));
            d[3] = uint8_t(std::lround(oa * 255));
        }
}

void DrawLabel(Image& dst, const Font& font, const std::string& text, int x, int baseline, float size) {
    const std::u32string cps = Utf8ToCodepoints(text);
    const Font::Box box = font.Measure(cps, size);
    // The baseline lies at y = size, so the extra 0.4 of the height is room for descenders: size
    // 13 gives 19 rows.
    const int w = int(std::ceil(box.x1)) + 2, h = int(std::ceil(size * 1.4f));
    if (w <= 0) return;
    Field cover(w, h, 1);
    font.Draw(cover, cps, size, {0, size});
    Image img(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            uint8_t* p = img.At(i, j);
            // One flat colour everywhere; the letter shapes live in the alpha alone.
            p[0] = 210, p[1] = 214, p[2] = 230;
            p[3] = uint8_t(std::lround(std::clamp(cover.At(i, j), 0.f, 1.f) * 255));
        }
    // Moves the picture up by the baseline's depth inside it, so the text rests on the caller's
    // baseline.
    DrawOver(dst, img, x, baseline - int(size));
}

// Works in two passes: the first places the sprites in rows from left to right, the second draws
// them, because the sheet's height is known only after the last row.
void WriteContactSheet(const std::string& path, const std::vector<Sprite>& sprites, const Font& font) {
    constexpr int kWidth = 1600, kGap = 14, kLabel = 20, kMaxSide = 380;
    auto scaleOf = [](const Image& img) {
        const int side = std::max(img.w, img.h);
        // Sides up to 100 are doubled, up to 380 kept, and longer ones shrunk to 380: a 720 x 1280
        // picture gets 380 / 1280, about 0.3.
        return side <= 100 ? 2.f : side <= kMaxSide ? 1.f : float(kMaxSide) / side;
    };
    struct Cell {
        const Sprite* s;
        int x, y;
        float scale;
    };
    std::vector<Cell> cells;
    int x = kGap, y = kGap, rowH = 0;
    for (const Sprite& s : sprites) {
        const float k = scaleOf(s.image);
        // Small sprites still get 110 pixels of width, to leave room for the name underneath.
        const int w = std::max(int(s.image.w * k), 110), h = int(s.image.h * k) + kLabel;
        // A full row is closed by moving down by its tallest cell, label included.
        if (x + w + kGap > kWidth) {
            x = kGap;
            y += rowH + kGap;
            rowH = 0;
        }
        // Cells point into the caller's sprites, which must stay in place until the drawing pass
        // ends.
        cells.push_back({&s, x, y, k});
        x += w + kGap;
        rowH = std::max(rowH, h);
    }
    Image sheet(kWidth, y + rowH + kGap);
    for (int j = 0; j < sheet.h; ++j)
        for (int i = 0; i < sheet.w; ++i) {
            uint8_t* p = sheet.At(i, j);
            // Checkerboard of 8-pixel squares, so transparent parts of a sprite can be told from
            // dark ones.
            const bool odd = ((i / 8) + (j / 8)) % 2;
            p[0] = odd ? 40 : 30, p[1] = odd ? 42 : 32, p[2] = odd ? 54 : 42, p[3] = 255;
        }
    for (const Cell& c : cells) {
        DrawOver(sheet, c.s->image, c.x, c.y, c.scale);
        std::string label = c.s->name;
        if (c.scale != 1) label += c.scale > 1 ? " (x2)" : " (small)";
        DrawLabel(sheet, font, label, c.x, c.y + int(c.s->image.h * c.scale) + 15, 13);
    }
    WritePng(path, sheet);
}

// The game screen as the sprites will make it: backdrop, panel, a filled board, the number
// texts, a banner and a few effects.
void WriteMockup(const std::string& path, const std::vector<Sprite>& sprites) {
    std::map<std::string, const Image*> img;
    for (const Sprite& s : sprites) img[s.name] = &s.image;
    // Without these pictures no mock-up is written, and the function returns quietly.
    for (const char* need : {"bg_game", "board_panel", "cube1", "cube5", "cube_bg"})
        if (!img.count(need)) return;
    Image screen(720, 1280);
    DrawOver(screen, *img["bg_game"], 0, 0);
    const int boardX = 10, boardY = 386;
    // The panel is centred on the board: 10 + 700 / 2 = 360 across and 386 + 700 / 2 = 736 down.
    DrawOver(screen, *img["board_panel"], 360 - img["board_panel"]->w / 2, 736 - img["board_panel"]->h / 2);
    // The fixed seed gives the same board on every run.
    Rng rng(7);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // Skipped before the generator is called, so changing which cells are cleared also
            // changes the colours of the cells after them.
            if (r < 2 && c > 3) continue;  // some cleared cells show the empty board
            // Next() stays below 1, so this yields 1 to 5.
            const int colour = 1 + int(rng.Next() * 5);
            const int cx = boardX + c * 70 + 35, cy = boardY + r * 70 + 35;
            // Drawn before the cube of the same cell, so that it shows behind it.
            if (r == 6 && c == 2) DrawOver(screen, *img["cube_bg"], cx - 39, cy - 39);
            DrawOver(screen, *img["cube" + std::to_string(colour)], cx - 34, cy - 34);
        }
    // Places a sprite by its centre. The count() check comes first because operator[] would insert
    // a null entry for a missing name.
    auto put = [&](const std::string& name, int cx, int cy, float scale = 1, Color tint = {1, 1, 1, 1}) {
        if (!img.count(name)) return;
        const Image& i = *img[name];
        DrawOver(screen, i, cx - int(i.w * scale / 2), cy - int(i.h * scale / 2), scale, tint);
    };
    // Sets digits from left edge x and returns where the next one would start. Neighbours overlap
    // by 2 pixels, so two 40-pixel digits advance 76; a digit without a sprite takes no space.
    auto text = [&](const std::string& prefix, const std::string& digits, int x, int cy) {
        for (char ch : digits) {
            const std::string name = prefix + ch;
            if (!img.count(name)) continue;
            put(name, x + img[name]->w / 2, cy);
            x += img[name]->w - 2;
        }
        return x;
    };
    put("glyph_l", 80, 120);
    text("glyph_2_", "12", 114, 120);
    put("glyph_g", 490, 120);
    // The end of the number is kept so that the word after it follows its real width.
    const int gx = text("glyph_2_", "2000", 532, 120);
    put("glyph_s", gx + 20, 120);
    text("glyph_1_", "12580", 360 - 85, 230);
    put("glyph_y", 250, 320);
    text("glyph_2_", "37", 290, 320);
    put("glyph_xx", 370, 320);
    put("glyph_ewhd", 520, 320);
    put("glyph_1_+", 612, 320);
    // Centred on column 7 at the lower edge of the two partly cleared rows. From here on the
    // effects lie over the board, since later calls cover earlier ones.
    put("fx_lightning", boardX + 7 * 70 + 35, boardY + 140);
    put("fx_firework", 560, 980);
    put("fx_ring", 200, 560);
    put("cube_light", boardX + 4 * 70 + 35, boardY + 8 * 70 + 35);
    put("Bonustip3", 360, 720);
    for (int k = 0; k < 5; ++k) put("cube_star" + std::to_string(k + 1), 200 + k * 70, 1180);
    for (int k = 0; k < 12; ++k) {
        // Twelve steps of 0.52 radians make 6.24, just short of a full turn, so the particles form
        // a ring.
        const float a = k * 0.52f;
        static const Color tints[5] = {Rgb(248, 42, 45), Rgb(248, 220, 44), Rgb(171, 248, 44), Rgb(42, 187, 248),
                                       Rgb(215, 44, 248)};
        // The tint multiplies the sprite's colour, so one particle picture serves all five
        // colours.
        put("fx_particle", 150 + int(std::cos(a) * 40), 900 + int(std::sin(a) * 40), 1, tints[k % 5]);
    }
    put("fx_spark", 640, 450);
    put("fx_spark", 90, 1050, 1.5f);
    WritePng(path, screen);
}

}  // namespace

// Writes each sprite at its own size, then the sheet and the mock-up. Only the sheet needs the
// font, for its labels; the mock-up's numbers and words are sprites themselves.
void WritePreview(const std::string& dir, const std::vector<Sprite>& sprites, const Font& font) {
    std::filesystem::create_directories(dir);
    for (const Sprite& s : sprites) WritePng(dir + "/" + s.name + ".png", s.image);
    WriteContactSheet(dir + "/contact_sheet.png", sprites, font);
    WriteMockup(dir + "/mockup.png", sprites);
}

}  // namespace artgen

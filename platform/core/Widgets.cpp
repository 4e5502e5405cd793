/*
 * Reads sprite, label, grid and button settings from template JSON and does the work behind them:
 * natural sizes, shown texts, glyph row widths, layout, hit tests and clicks. Configure takes the
 * sprite catalog from the template context, while later calls reach it, and the texts, through the
 * scene. Outside a scene those calls change nothing or fall back to the raw text, no glyphs or
 * width 0.
 */
#include "platform/core/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/TextTable.h"
#include "platform/core/Template.h"

namespace fw {

static Align ParseAlign(Fields& f) {
    const std::string a = f.String("align", "center");
    if (a == "left") return Align::Left;
    if (a == "right") return Align::Right;
    if (a != "center") f.ctx().Fail("align must be left, center or right");
    return Align::Center;
}

void Sprite::MakePixelPerfect() {
    if (!gameObject() || !gameObject()->InScene()) return;
    if (const SpriteInfo* info = scene().sprites().Get(spriteName)) {
        width = info->width;
        height = info->height;
    }
}

void Sprite::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "Sprite");
    spriteName = f.String("sprite");
    if (!spriteName.empty()) ctx.CheckSprite(spriteName);
    color = f.ColorValue("color", color);
    if (f.Has("size")) {
        const Vec3 s = f.Vector("size");
        width = s.x;
        height = s.y;
    } else if (const SpriteInfo* info = ctx.sprites().Get(spriteName)) {
        width = info->width;
        height = info->height;
    }
    SetEnabled(f.Bool("enabled", true));
    f.Done();
}

// Looked up on each call, so a change of language shows without touching the label. Resolve may
// hand back its argument, so the member itself is passed and not a temporary.
const std::string& Label::Shown() const {
    if (text.empty() || text[0] != '@' || !gameObject() || !gameObject()->InScene()) return text;
    return scene().texts().Resolve(text);
}

void Label::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "Label");
    text = f.String("text");
    fontSize = f.Float("fontSize", fontSize);
    maxWidth = f.Float("maxWidth", maxWidth);
    color = f.ColorValue("color", color);
    outline = f.ColorValue("outline", outline);
    align = ParseAlign(f);
    const Vec3 s = f.Vector("size", {0, 0, 0});
    width = s.x;
    height = s.y;
    f.Done();
}

std::vector<std::string> SymbolLabel::Glyphs() const {
    if (!gameObject() || !gameObject()->InScene()) return {};
    return scene().sprites().SplitGlyphs(text);
}

float SymbolLabel::Width() const {
    if (!gameObject() || !gameObject()->InScene()) return 0;
    const SpriteCatalog& sprites = scene().sprites();
    float total = 0;
    int n = 0;
    for (const std::string& g : sprites.SplitGlyphs(text)) {
        auto it = sprites.glyphs().find(g);
        // A glyph without a picture takes no room and no spacing, since n does not count it.
        if (it == sprites.glyphs().end()) continue;
        const SpriteInfo* info = sprites.Get(sprites.Variant(it->second));
        if (!info) continue;
        // Scaled to glyphHeight in proportion: a 30 x 40 glyph at height 20 is 15 wide. With a 20
        // x 40 one beside it and spacing 2, the row is 15 + 10 + 2 = 27.
        total += glyphHeight > 0 ? info->width * glyphHeight / info->height : info->width;
        ++n;
    }
    return n ? total + spacing * static_cast<float>(n - 1) : 0;
}

void Grid::Reposition() {
    // Cleared even when no child is shown, so one request makes one pass.
    repositionNow = false;
    std::vector<SceneObject*> shown;
    for (auto& ch : gameObject()->children())
        if (ch->ActiveSelf()) shown.push_back(ch.get());
    const int n = static_cast<int>(shown.size());
    // Also keeps cols from being 0, which the divisions below could not take.
    if (n == 0) return;
    const int cols = columns > 0 ? std::min(columns, n) : n;
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
        const int r = i / cols, c = i % cols;
        // The last row is centred by its own count. Five children in 3 columns of 100 x 100 cells
        // make 2 rows: x is -100, 0, 100 at y 50, then inRow = 2 gives -50 and 50 at y -50.
        const int inRow = r == rows - 1 ? n - r * cols : cols;
        shown[i]->localPosition.x = (static_cast<float>(c) - (inRow - 1) / 2.f) * cellWidth;
        shown[i]->localPosition.y = ((rows - 1) / 2.f - static_cast<float>(r)) * cellHeight;
    }
}

void Grid::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "Grid");
    const Vec3 cell = f.Vector("cell", {cellWidth, cellHeight, 0});
    cellWidth = cell.x;
    cellHeight = cell.y;
    columns = f.Int("columns", columns);
    f.Done();
}

void SymbolLabel::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "SymbolLabel");
    text = f.String("text");
    spacing = f.Float("spacing", spacing);
    glyphHeight = f.Float("height", glyphHeight);
    color = f.ColorValue("color", color);
    align = ParseAlign(f);
    // This checks the template's text; in one set later, Width passes over unknown glyphs.
    for (const std::string& g : ctx.sprites().SplitGlyphs(text))
        if (!ctx.sprites().glyphs().count(g)) ctx.Fail("unknown glyph \"" + g + "\"");
    f.Done();
}

void Button::Click() {
    if (handler.empty()) return;
    Handler h = gameObject()->FindHandler(handler);
    if (!h) {
        Log::Write("button " + gameObject()->name + ": nothing handles " + handler);
        return;
    }
    h(arg);
}

bool Button::Contains(const Vec3& p) const {
    const SceneObject* o = gameObject();
    const Vec3 c = o->WorldPosition();
    const Vec3 s = o->WorldScale();
    // A mirrored object has a negative scale, and without fabs its half size would be negative and
    // no point would fit. Width 80 at scale -0.5 gives hw = 20. The box ignores rotation, and its
    // edges count as inside.
    const float hw = std::fabs(width * s.x) / 2, hh = std::fabs(height * s.y) / 2;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

void Button::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "Button");
    handler = f.String("handler");
    arg = f.String("arg");
    const Vec3 s = f.Vector("size", {0, 0, 0});
    width = s.x;
    height = s.y;
    f.Done();
}

}  // namespace fw

// Widgets: sprites, text labels, symbol-font labels, buttons, and the camera marker.
// They hold what is drawn; the renderer of a backend reads them, the game only sets them.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace fw {

enum class Align { Left, Center, Right };

class Widget : public Component {
public:
    Color color;
    float width = 0, height = 0;  // drawn size in canvas units (scaled by the transform)
};

class Sprite : public Widget {
public:
    std::string spriteName;
    // Resizes to the picture's natural size in the atlas.
    void MakePixelPerfect();
    Drawn DrawnAs() const override { return Drawn::Sprite; }
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class Label : public Widget {
public:
    std::string text;
    float fontSize = 32;
    float maxWidth = 0;  // not 0: a longer text is drawn smaller, to fit this width
    Align align = Align::Center;
    Color outline{0, 0, 0, 0};  // alpha 0: no outline
    // What is drawn: "@key" is that key's text in the language shown (see TextTable).
    const std::string& Shown() const;
    Drawn DrawnAs() const override { return Drawn::Label; }
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;
};

// Draws its text as a row of glyph pictures; the text is a run of glyph names.
class SymbolLabel : public Widget {
public:
    std::string text;
    float spacing = 0;
    float glyphHeight = 0;  // 0: each glyph at its natural size
    Align align = Align::Center;
    std::vector<std::string> Glyphs() const;
    Drawn DrawnAs() const override { return Drawn::SymbolLabel; }
    // The drawn width in canvas units before the object's scale, as the renderer lays it out.
    float Width() const;
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;
};

// Lays its active children out in rows of `columns` (0: one row), centred on itself, when
// told to (`repositionNow`) and once at start.
class Grid : public Component {
public:
    float cellWidth = 100, cellHeight = 100;
    int columns = 0;
    bool repositionNow = true;
    void Reposition();
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    void Update() override {
        if (repositionNow) Reposition();
    }
};

class Button : public Component {
public:
    std::string handler;  // resolved on this object's components, then its ancestors'
    std::string arg;
    float width = 0, height = 0;  // hit box, centred on the object
    bool pressed = false;         // shown by the renderer while a finger is down
    void Click();
    bool Contains(const Vec3& worldPoint) const;
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;
    const Button* AsButton() const override { return this; }
};

class Camera : public Component {};

}  // namespace fw

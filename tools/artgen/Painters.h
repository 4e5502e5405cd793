// Which function draws which sprite: every sprite name the game lists needs one here.
// A new sprite: list it in assets/sprites.json with its size, then Add() a painter under the
// same name in the family file it belongs to (or a new family file registered below).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/Canvas.h"

namespace artgen {

class Font;

// Draws one sprite onto a canvas of its natural size (canvas.width() x canvas.height()).
using Painter = std::function<void(Canvas&)>;

class Painters {
public:
    // Throws on a name registered twice, so two families never fight over a sprite.
    void Add(const std::string& name, Painter painter);
    const Painter* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Painter> painters_;
};

// One registration function per art family, each in its own file.
void AddBlockArt(Painters& out);                     // BlockArt.cpp: cube*, cube_star*, cube_bg, cube_light
void AddEffectArt(Painters& out);                    // EffectArt.cpp: fx_*
void AddSceneryArt(Painters& out);                   // SceneryArt.cpp: bg_game, board_panel
void AddBannerArt(Painters& out);                    // BannerArt.cpp: Bonustip*
void AddGlyphArt(Painters& out, const Font& font);   // GlyphArt.cpp: glyph_* (symbol font)
void AddUiArt(Painters& out, const Font& font);      // UiArt.cpp: screens and popups (ui_*, hud_*, btn_*, icon_*, ...)
void AddHelpArt(Painters& out);                      // HelpArt.cpp: the how-to-play pages (help_*, icon_help, ...)

// All of the above. `font` must outlive the result.
Painters AllPainters(const Font& font);

}  // namespace artgen

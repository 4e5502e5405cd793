// Pictures for people: each sprite on its own, a contact sheet and a game-screen mock-up.
#pragma once
#include <string>
#include <vector>

#include "tools/artgen/Atlas.h"
#include "tools/artgen/Font.h"

namespace artgen {

// Writes DIR/<name>.png per sprite, DIR/contact_sheet.png and DIR/mockup.png (the latter only
// when the sprites it uses exist).
void WritePreview(const std::string& dir, const std::vector<Sprite>& sprites, const Font& font);

}  // namespace artgen

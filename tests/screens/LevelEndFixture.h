// A seeded game for the screens around a level's target and end: a new game, dead boards of a
// given size at a given level and score, and the places widgets take on the canvas.
#pragma once
#include "../common/GameFixture.h"
#include "game/SaveManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Widgets.h"

// Stored settings as a later start finds them: this record, and the language if one is given.
inline std::unique_ptr<fw::Settings> Stored(const GameData& record, const std::string& lang = "") {
    auto settings = std::make_unique<fw::MemorySettings>();
    settings->SetString("savedata", SaveManager::SerializeProperties(record));
    if (!lang.empty()) settings->SetString("lang", lang);
    return settings;
}

struct CanvasBox {
    float x0, y0, x1, y1;
    bool Overlaps(const CanvasBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class LevelEndFixture : public GameFixture {
protected:
    void StartNewGame() {
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);
        Settle();
    }

    // The level being played gets a board of `left` blocks with no pair, at `level` with `score`.
    void DeadBoard(int level, int score, int left) {
        std::vector<std::string> rows;
        for (int r = 0; r * 10 < left; ++r) {
            std::string row;
            for (int c = 0; c < 10 && r * 10 + c < left; ++c) row += "RYGBP"[(r + c) % 5];
            rows.insert(rows.begin(), row + std::string(10 - row.size(), '.'));
        }
        std::string picture;
        for (size_t i = rows.size(); i < 10; ++i) picture += "........../";
        for (size_t i = 0; i < rows.size(); ++i) picture += rows[i] + (i + 1 < rows.size() ? "/" : "");
        auto answer = driver->Handle("board " + picture);
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        SetLevel(level, score);
        cm()->EndIfNoMove();  // no move: game over, popup, sweep
    }

    // Where a sprite is drawn.
    static CanvasBox SpriteBox(const fw::SceneObject* o) {
        const auto* s = o->GetComponent<fw::Sprite>();
        const fw::Vec3 at = o->WorldPosition(), scale = o->WorldScale();
        const float w = s ? s->width * scale.x / 2 : 0, h = s ? s->height * scale.y / 2 : 0;
        return {at.x - w, at.y - h, at.x + w, at.y + h};
    }
    // Where a symbol label is drawn; its glyphs stand `height` tall before scaling.
    static CanvasBox SymbolBox(const fw::SceneObject* o, float height) {
        const auto* l = o->GetComponent<fw::SymbolLabel>();
        const fw::Vec3 at = o->WorldPosition(), scale = o->WorldScale();
        const float w = l ? l->Width() * scale.x : 0, h = height * scale.y / 2;
        const float left = !l || l->align == fw::Align::Center ? at.x - w / 2 : l->align == fw::Align::Left ? at.x : at.x - w;
        return {left, at.y - h, left + w, at.y + h};
    }

    // The combo tips on screen.
    std::vector<fw::SceneObject*> Tips() { return Effects("BonusPopUp"); }
};

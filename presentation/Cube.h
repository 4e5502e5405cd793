// One block of the board: its colour, creation number, cell and the record it owns,
// plus the widgets and tweens of its template. Owned by the block pool; reused across boards.
#pragma once
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/CubeData.h"
#include "platform/core/Curve.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

class Cube : public fw::Component {
public:
    enum ColorType { Nothing = 0, Red = 1, Yellow = 2, Green = 3, Blue = 4, Purple = 5 };
    static const char* ColorTypeName(ColorType t);

    ColorType colorType = Nothing;
    int color = 0;
    int index = 0;
    int row = 0;
    int originalRow = 0;
    int column = 0;
    int originalColumn = 0;
    CubeData cubeData;
    fw::Sprite* bg = nullptr;
    fw::TweenPosition* cubeTP = nullptr;
    fw::TweenScale* cubeTS = nullptr;
    fw::Curve beginningCurve;
    fw::Curve movingCurve;
    fw::SceneObject* cubeBg = nullptr;
    fw::TweenScale* cubeBgTS = nullptr;  // only while hinted
    fw::Curve cubeBgTSCurve;
    fw::TweenAlpha* cubeLightTA = nullptr;

    Cube();
    // Takes a block from "CubeSpawnPool" for the board's block `b`; the last block of a build
    // makes the board playable when it lands.
    static Cube* Create(const Block& b, bool last);
    // Takes the cell (and the previous one) the rules gave the block.
    void Take(const Block& b);
    void SwitchColor(int newColor);
    void Destroy(int index, bool settle);
    // The effects a burst of Destroy(k, settle) on `blocks` will spawn in one frame, asked of the
    // pool ahead, so they are built in the pauses before it rather than all in that frame.
    static void ExpectEffects(const std::vector<Cube*>& blocks, bool settle);
    void Select();
    Cell cell() const { return {row, column}; }
    void RefreshPosition(bool item3);
    void StartPrompt();
    void StopPrompt();

    // Where a block of this cell rests in the board layer.
    static fw::Vec3 RestingPosition(int row, int column) { return {70.f * column, 70.f * row, 0}; }
    // The board layer's origin in the screen layer, where effects and item popups stand.
    static constexpr fw::Vec3 kScreenOffset{-315, -411, 0};
    bool OnBoard() const;  // spawned and not yet destroyed

    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void OnDisable() override;

private:
    void Init(bool last);
    void SpawnEffects(int index, bool settle);
};

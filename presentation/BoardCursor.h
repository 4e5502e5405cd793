// The aim over the board: the keyboard's cursor (a frame around one cell) and the mouse's
// hover. While the board takes a move, the group under the aim is lit and the points a tap on
// it would score are shown beside it. The cursor shows from the first key and hides when the
// player takes the mouse or a finger. Lives on its own object under the UI root, made by the
// keyboard component; it reads the board and never changes it.
#pragma once
#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class Cube;
namespace fw {
class Label;
}

class BoardCursor : public fw::Component {
public:
    struct Cell {
        int row = 0, column = 0;
        bool operator==(const Cell&) const = default;
    };
    // Above the in-game screen (its item markers included), below the effects and every popup.
    static constexpr int kDepth = 16;

    // The cell under the shown cursor, or none while it is hidden.
    std::optional<Cell> cursor() const;
    bool shown() const { return shown_; }
    // Shows it where it was, on a block; the first key only brings it back.
    void Show();
    void Hide();
    // Moves it one cell (rows up, columns right), staying on the board's blocks; shows it first.
    // False when it was hidden (now shown, not moved) or stood at the edge.
    bool Move(int rows, int columns);
    // The block under the shown cursor, or null.
    Cube* CubeUnder() const;
    // The colour choice (1 to 4) the cursor frames while the colour selector is open; 0: none.
    int colourChoice() const { return choice_; }
    void StepColourChoice(int by);
    // The group the aim lights (empty when nothing is lit) and what a tap on it scores.
    const std::vector<fw::Ref<Cube>>& lit() const { return lit_; }
    int litValue() const { return litValue_; }

    // Brings the frame, the light and the value up to date (after a key; each frame anyway).
    void Refresh();

protected:
    void Start() override;
    void Update() override {
        changed_ = false;
        Refresh();
    }
    void OnDestroy() override;
    bool Animating() const override { return changed_; }

private:
    Cube* At(int row, int column) const;
    int Height(int column) const;  // blocks in that column
    int Columns() const;           // columns holding blocks (they close up to the left)
    void Clamp();
    Cube* Aimed() const;
    void Light(Cube* from);
    void Unlight();

    fw::SceneObject* frame_ = nullptr;
    fw::SceneObject* valueObject_ = nullptr;
    fw::Label* value_ = nullptr;
    Cell cell_;
    int wantedRow_ = 0;  // the row it goes back to when a taller column comes
    bool shown_ = false;
    int choice_ = 0;
    fw::Ref<Cube> choiceFor_;  // the block the colour choice was made for
    uint64_t pointerUses_ = 0;
    std::vector<fw::Ref<Cube>> lit_;
    int litValue_ = 0;
    bool changed_ = false;  // the picture changed this frame: it is drawn
};

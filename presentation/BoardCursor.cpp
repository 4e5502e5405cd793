#include "presentation/BoardCursor.h"

#include <algorithm>
#include <string>

#include "presentation/Cube.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "platform/core/KeyedList.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"
#include "presentation/MainGameUIManager.h"
#include "support/Texts.h"
#include "support/Tools.h"

namespace {
// The light a lit group shows: the block's own flash, held at a soft glow.
constexpr float kLitAlpha = 0.45f;
// The value stands this far above the aimed block, kept inside the canvas.
constexpr float kValueRise = 60, kValueMaxX = 270;
constexpr float kPlateWidth = 170;
}  // namespace

void BoardCursor::Start() {
    fw::SceneObject* frame = scene().CreateObject("frame", gameObject());
    auto* sprite = frame->AddComponent<fw::Sprite>();
    sprite->spriteName = "cursor";
    sprite->width = sprite->height = 88;
    frame->SetActive(false);
    frame_ = frame;

    // The value on a dark plate, readable over blocks of any colour.
    fw::SceneObject* value = scene().CreateObject("value", gameObject());
    value->depth = 1;
    fw::SceneObject* plate = scene().CreateObject("plate", value);
    auto* plateSprite = plate->AddComponent<fw::Sprite>();
    plateSprite->spriteName = "hud_plate";
    plateSprite->width = kPlateWidth;
    plateSprite->height = 48;
    fw::SceneObject* text = scene().CreateObject("text", value);
    text->depth = 1;
    value_ = text->AddComponent<fw::Label>();
    value_->fontSize = 32;
    value_->maxWidth = kPlateWidth - 20;
    value_->color = fw::Color::Rgb255(255, 236, 150);
    value_->outline = {0.16f, 0.05f, 0.25f, 1};
    value->SetActive(false);
    valueObject_ = value;
    pointerUses_ = scene().PointerUses();
}

void BoardCursor::OnDestroy() { Unlight(); }

std::optional<BoardCursor::Cell> BoardCursor::cursor() const {
    if (!shown_) return std::nullopt;
    return cell_;
}

Cube* BoardCursor::At(int row, int column) const {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->cubeManager) return nullptr;
    for (Cube* c : gm->cubeManager->AllCubeList)
        if (c->row == row && c->column == column && c->OnBoard()) return c;
    return nullptr;
}

int BoardCursor::Height(int column) const {
    GameManager* gm = GameManager::Instance();
    int h = 0;
    if (gm && gm->cubeManager)
        for (Cube* c : gm->cubeManager->AllCubeList)
            if (c->column == column && c->OnBoard()) h = std::max(h, c->row + 1);
    return h;
}

int BoardCursor::Columns() const {
    GameManager* gm = GameManager::Instance();
    int n = 0;
    if (gm && gm->cubeManager)
        for (Cube* c : gm->cubeManager->AllCubeList)
            if (c->OnBoard()) n = std::max(n, c->column + 1);
    return n;
}

// On a block: blocks fall and columns close up to the left, so the nearest block is lower
// in the same column, or in the last column left.
void BoardCursor::Clamp() {
    const int columns = Columns();
    if (columns == 0) return;  // nothing to stand on yet (a board being built): keep the cell
    cell_.column = std::clamp(cell_.column, 0, columns - 1);
    const int height = Height(cell_.column);
    cell_.row = std::clamp(wantedRow_, 0, std::max(height - 1, 0));
}

void BoardCursor::Show() {
    if (shown_) return;
    shown_ = true;
    pointerUses_ = scene().PointerUses();
    Clamp();
    Refresh();
}

void BoardCursor::Hide() {
    if (!shown_) return;
    shown_ = false;
    Refresh();
}

bool BoardCursor::Move(int rows, int columns) {
    if (!shown_) {
        Show();
        return false;
    }
    Clamp();
    const int column = cell_.column + columns;
    if (column < 0 || column >= Columns()) return false;
    const int height = Height(column);
    int row = columns != 0 ? std::min(wantedRow_, height - 1) : cell_.row + rows;
    if (row < 0 || row >= height) return false;
    cell_ = {row, column};
    if (rows != 0) wantedRow_ = row;
    Refresh();
    return true;
}

Cube* BoardCursor::CubeUnder() const { return shown_ ? At(cell_.row, cell_.column) : nullptr; }

void BoardCursor::StepColourChoice(int by) {
    if (choice_ == 0) return;
    choice_ = (choice_ - 1 + by % 4 + 4) % 4 + 1;
    Refresh();
}

// What the player aims at: the cursor's block while it shows, else the block under the mouse,
// if nothing is drawn over it.
Cube* BoardCursor::Aimed() const {
    if (shown_) return CubeUnder();
    const std::optional<fw::Vec3>& hover = scene().HoverPoint();
    if (!hover) return nullptr;
    fw::Button* b = scene().HitTest(*hover);
    Cube* c = b ? b->gameObject()->GetComponent<Cube>() : nullptr;
    return c && c->OnBoard() ? c : nullptr;
}

void BoardCursor::Unlight() {
    for (auto& r : lit_)
        if (Cube* c = r.get(); c && c->cubeLightTA && !c->cubeLightTA->enabled()) c->cubeLightTA->gameObject()->alpha = 0;
    if (!lit_.empty()) changed_ = true;
    lit_.clear();
    litValue_ = 0;
    if (valueObject_ && valueObject_->ActiveSelf()) {
        valueObject_->SetActive(false);
        changed_ = true;
    }
}

// The group of `from`, lit with its value: the rules' own search on the board as it is shown.
void BoardCursor::Light(Cube* from) {
    const CubeManager* cm = GameManager::Instance()->cubeManager;
    const std::vector<Cube*> group = cm->CubesAt(rules::Group(cm->ShownBoard(), from->cell()));
    if (group.size() < 2) return Unlight();  // a lone block does nothing
    const bool same = group.size() == lit_.size() &&
                      std::all_of(group.begin(), group.end(), [this](Cube* c) {
                          return std::any_of(lit_.begin(), lit_.end(), [c](auto& r) { return r.is(c); });
                      });
    if (!same) {
        Unlight();
        for (Cube* c : group) {
            if (c->cubeLightTA && !c->cubeLightTA->enabled()) c->cubeLightTA->gameObject()->alpha = kLitAlpha;
            lit_.push_back(c->ref<Cube>());
        }
        litValue_ = rules::GroupValue(static_cast<int>(group.size()), from->color);
        value_->text = Tr("board.group_value", {std::to_string(litValue_)});
        changed_ = true;
    }
    fw::Vec3 at = Cube::RestingPosition(from->row, from->column) + Cube::kScreenOffset + fw::Vec3{0, kValueRise, 0};
    at.x = std::clamp(at.x, -kValueMaxX, kValueMaxX);
    if (!valueObject_->ActiveSelf() || !(valueObject_->localPosition == at)) {
        valueObject_->localPosition = at;
        valueObject_->SetActive(true);
        changed_ = true;
    }
}

void BoardCursor::Refresh() {
    if (!frame_) return;  // not started yet
    GameManager* gm = GameManager::Instance();
    MainGameUIManager* ui = gm ? gm->mainGameUIManager.get() : nullptr;
    const bool inLevel = ui && !ui->gameObject()->Closing() && gm->level && gm->level->state() != Level::State::None;
    // The mouse or a finger took over: the keyboard's frame goes until the next key.
    if (scene().PointerUses() != pointerUses_) {
        pointerUses_ = scene().PointerUses();
        shown_ = false;
    }
    if (!inLevel) shown_ = false;
    if (shown_) Clamp();

    // The colour selector's choice starts at its first colour for each block it opens on.
    const Targeting targeting = TargetingOf(GameManager::ArmedItem());
    Cube* choosing = targeting == Targeting::BlockThenColour ? gm->cubeManager->ArmedCube() : nullptr;
    if (!choosing) {
        choice_ = 0;
        choiceFor_.reset();
    } else if (!choiceFor_.is(choosing)) {
        choice_ = 1;
        choiceFor_ = choosing->ref<Cube>();
    }

    // While an armed item's marker stands on the cursor's block, the marker is the cursor.
    Cube* marked = targeting == Targeting::Block ? gm->cubeManager->ArmedCube() : nullptr;
    const bool markerHere = marked && marked == CubeUnder();
    const bool frameOn = shown_ && Columns() > 0 && !markerHere;
    fw::Vec3 at = Cube::RestingPosition(cell_.row, cell_.column) + Cube::kScreenOffset;
    if (frameOn && choice_ > 0) {
        if (fw::SceneObject* n = (*ui)["cube" + std::to_string(choice_) + "color"].node())
            at = n->WorldPosition() - gameObject()->WorldPosition();
    }
    if (frame_->ActiveSelf() != frameOn || !(frame_->localPosition == at)) {
        frame_->localPosition = at;
        frame_->SetActive(frameOn);
        changed_ = true;
    }

    Cube* aimed = inLevel ? Aimed() : nullptr;
    const bool lights = aimed && gm->level->TakesMoves() && GameManager::ArmedItem() == 0 &&
                        UIManagerBase::Top() == ui;
    if (lights) Light(aimed);
    else Unlight();
}

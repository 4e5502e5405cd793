/*
 * Runs one block from spawn to despawn: its colour and cell, its tweens, its effects and the tap
 * on it. Create takes an object from the cube pool and Init drops it in from above; later, Take
 * only stores a new cell and RefreshPosition slides the block there. Select passes a tap to the
 * armed item or to the manager's clear, and Destroy spawns the effects and returns the object.
 * Since objects are reused, Init sets the tweens and their callbacks anew for each use.
 */
#include "presentation/Cube.h"

#include <map>

#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Pool.h"
#include "platform/core/Template.h"
#include "presentation/Effect_CubeLight.h"
#include "presentation/Effect_Star.h"
#include "presentation/MainGameUIManager.h"

const char* Cube::ColorTypeName(ColorType t) {
    switch (t) {
        case Nothing: return "Nothing";
        case Red: return "Red";
        case Yellow: return "Yellow";
        case Green: return "Green";
        case Blue: return "Blue";
        case Purple: return "Purple";
    }
    return "Nothing";
}

Cube::Cube() {
    RegisterHandler("Select", [this](const std::string&) { Select(); });
}

void Cube::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "Cube");
    bg = f.NodeRef("bg")->GetComponent<fw::Sprite>();
    if (!bg) ctx.Fail("Cube.bg needs a Sprite");
    const std::string self = f.String("self", "");
    cubeTP = dynamic_cast<fw::TweenPosition*>(ctx.Tween(self, f.String("cubeTP", "cubeTP")));
    cubeTS = dynamic_cast<fw::TweenScale*>(ctx.Tween(self, f.String("cubeTS", "cubeTS")));
    cubeBg = f.NodeRef("cubeBg");
    cubeLightTA = dynamic_cast<fw::TweenAlpha*>(ctx.Tween(f.String("light"), f.String("cubeLightTA", "cubeLightTA")));
    if (!cubeTP || !cubeTS || !cubeLightTA) ctx.Fail("Cube tweens have the wrong types");
    beginningCurve = f.CurveValue("beginningCurve");
    movingCurve = f.CurveValue("movingCurve");
    // RefreshPosition rewrites the key at index 1, which has to be an inner key with one on either
    // side.
    if (movingCurve.length() < 3) ctx.Fail("Cube.movingCurve needs at least three keys");
    cubeBgTSCurve = f.CurveValue("cubeBgTSCurve");
    f.Done();
}

// Null when the pool gives nothing. Colour, id and cell must be set before Init, which derives the
// sprite, the resting place and the delays from them.
Cube* Cube::Create(const Block& b, bool last) {
    GameManager* gm = GameManager::Instance();
    fw::SceneObject* obj = gm->cubeSpawnPool->Spawn("Cube");
    if (!obj) return nullptr;
    obj->name = "Cube" + std::to_string(b.id);
    Cube* cube = obj->GetComponent<Cube>();
    cube->color = b.color;
    cube->index = b.id;
    cube->row = b.row;
    cube->column = b.column;
    cube->Init(last);
    return cube;
}

// Changes the data only: the picture stays where it is until RefreshPosition is called, and the
// sprite keeps its colour.
void Cube::Take(const Block& b) {
    color = b.color;
    colorType = static_cast<ColorType>(color);
    row = b.row;
    column = b.column;
    originalRow = b.originalRow;
    originalColumn = b.originalColumn;
    cubeData = {color, row, column};
}

void Cube::Init(bool last) {
    colorType = static_cast<ColorType>(color);
    originalRow = row;
    originalColumn = column;
    cubeData = {color, row, column};
    bg->spriteName = "cube" + std::to_string(color);

    // Drop in from above the board at a random x; rows land bottom first, 0.1 s apart.
    cubeTP->from = {static_cast<float>(Rand().Range(0, 630)), 780, 0};
    cubeTP->ResetToBeginning();
    cubeTP->to = RestingPosition(row, column);
    // Row 3 waits 0.55 to 0.6 s and lands 0.3 s later; the random part keeps a row from landing in
    // step.
    cubeTP->delay = 0.25f + 0.1f * row + Rand().Range(0.f, 0.05f);
    cubeTP->duration = 0.3f;
    cubeTP->curve = beginningCurve;

    // Only the block created last makes the board playable when it lands.
    cubeTP->ClearOnFinished();
    if (last) {
        // The manager is looked up when the block lands, not now, as it may be gone by then.
        cubeTP->AddOnFinished([] {
            if (GameManager* g = GameManager::Instance()) g->cubeManager->GameStart();
        });
    }
    cubeTP->PlayForward();
    cubeTS->ResetToBeginning();
    cubeTS->PlayForward();

    cubeLightTA->ResetToBeginning();
    cubeLightTA->delay = static_cast<float>(index / 100);  // whole-number division: block 100 flashes a second late
    cubeLightTA->PlayForward();
}

void Cube::SwitchColor(int newColor) {
    color = newColor;
    cubeData.color = newColor;
    bg->spriteName = "cube" + std::to_string(newColor);
}

// A block pointer can outlive the block's time on the board, because the object goes back to the
// pool; this tells the two apart.
bool Cube::OnBoard() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->cubeSpawnPool->IsSpawned(gameObject());
}

void Cube::SpawnEffects(int idx, bool settle) {
    GameManager* gm = GameManager::Instance();
    const fw::Vec3 at = gameObject()->localPosition + kScreenOffset;
    if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_CubeExplosion" + std::to_string(color)))
        fx->localPosition = at;
    if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_CubeLight")) {
        fx->localPosition = at;
        // When the board is swept the light gets -1 in place of the block's place in the order,
        // and no star is spawned.
        if (auto* light = fx->GetComponent<Effect_CubeLight>()) light->Build(color, settle ? -1 : idx);
    }
    if (!settle) {
        if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_Star")) {
            fx->localPosition = at;
            if (auto* star = fx->GetComponent<Effect_Star>()) star->Build(color, idx);
        }
    }
}

void Cube::ExpectEffects(const std::vector<Cube*>& blocks, bool settle) {
    fw::Pool* pool = GameManager::Instance()->uiSpawnPool;
    std::map<int, size_t> byColour;
    // Explosions are pooled by colour, so blocks of colours 1, 1 and 3 announce two of the first
    // kind and one of the third.
    for (const Cube* b : blocks) ++byColour[b->color];
    for (auto [c, n] : byColour) pool->Expect("Effect_CubeExplosion" + std::to_string(c), n);
    pool->Expect("Effect_CubeLight", blocks.size());
    if (!settle) {
        pool->Expect("Effect_Star", blocks.size());
        pool->Expect("Effect_AddScore", blocks.size());  // one as each star lands on the score
    }
}

// The effects come first because they read the block's position and colour, which belong to it
// only until the despawn.
void Cube::Destroy(int idx, bool settle) {
    cubeLightTA->SetEnabled(false);
    SpawnEffects(idx, settle);
    gameObject()->localScale = {0, 0, 0};
    GameManager::Instance()->cubeSpawnPool->Despawn(gameObject());
}

void Cube::Select() {
    GameManager* gm = GameManager::Instance();
    if (!gm->level->TakesMoves()) return;
    // With an item armed the tap chooses a block for the item and never starts a clear.
    if (const int armed = GameManager::ArmedItem()) {
        if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->ChooseForItem(armed, this);
        return;
    }
    // The level runs the sequence, not the block, since this block returns to the pool before the
    // clear is over.
    gm->level->Run(gm->cubeManager->FindNearByCubes(this));
}

void Cube::RefreshPosition(bool item3) {
    const fw::Vec3 rest = RestingPosition(row, column);
    // A block already in place keeps its tween untouched, so only those that really move are
    // animated.
    if (gameObject()->localPosition == rest) return;
    cubeTP->from = gameObject()->localPosition;
    cubeTP->ResetToBeginning();
    cubeTP->to = rest;
    cubeTP->delay = 0;
    cubeTP->duration = item3 ? 0.35f : 0.15f;
    if (item3) {
        cubeTP->curve = beginningCurve;
    } else {
        // The dip before the move is the same distance whatever the move's length.
        const int d = row != originalRow ? row - originalRow : column - originalColumn;
        // The key's value depends on the length of the move, negative for a fall or a shift to the
        // left: two rows down give d = -2 and a value of -0.32, five rows give -0.2. A change of
        // row decides first; the column counts only when the row is unchanged.
        fw::Keyframe key = movingCurve.keys()[1];
        key.time = 0.2f;
        key.value = -0.04f * static_cast<float>(d + 10);
        movingCurve.MoveKey(1, key);
        cubeTP->curve = movingCurve;
    }
    // Without this the block created last would still carry its landing callback and call
    // GameStart again after a later move.
    cubeTP->ClearOnFinished();
    cubeTP->PlayForward();
}

void Cube::StartPrompt() {
    cubeBgTS = cubeBg->GetComponent<fw::TweenScale>();
    // The tween is added on the first prompt and reused if one is already running, so repeated
    // calls don't stack tweens. It swings between full size and 0.9 until StopPrompt removes it.
    if (!cubeBgTS) cubeBgTS = cubeBg->AddComponent<fw::TweenScale>();
    cubeBgTS->duration = 0.5f;
    cubeBgTS->delay = 0;
    cubeBgTS->from = {1, 1, 1};
    cubeBgTS->to = {0.9f, 0.9f, 0.9f};
    cubeBgTS->style = fw::TweenStyle::PingPong;
    cubeBgTS->curve = cubeBgTSCurve;
    cubeBgTS->ResetToBeginning();
    cubeBgTS->PlayForward();
}

void Cube::StopPrompt() {
    if (!cubeBgTS) return;
    // The pulse can be cut off at any size, say 0.95, so the scale is put back by hand. Calling
    // this with no prompt running does nothing.
    cubeBg->localScale = {1, 1, 1};
    cubeBg->RemoveComponent(cubeBgTS);
    cubeBgTS = nullptr;
}

// A block that leaves the board in mid-pulse drops the tween here, so its next use doesn't start
// with it.
void Cube::OnDisable() { StopPrompt(); }

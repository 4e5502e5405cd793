#include "screens/WinPopup.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Pool.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"
#include "presentation/MainGameUIManager.h"

namespace {

constexpr float kMarkScale = 0.4f;  // of the banner's big star
constexpr float kMarkGap = 10;      // between the mark and the target's text
// Where the mark goes when there is no HUD to stand beside (canvas, the HUD's target line).
const fw::Vec3 kMarkWithoutHud{-60, 592, 0};

bool LevelPlayed() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->level && gm->level->Playing();
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

WinPopup::WinPopup() = default;

fw::SceneObject* WinPopup::ShowWinPopup() {
    fw::SceneObject* obj = GameManager::Instance()->uiSpawnPool->Spawn("WinPopup");
    if (!obj) return nullptr;
    obj->name = "WinPopup";
    if (auto* popup = obj->GetComponent<WinPopup>()) popup->Build();
    return obj;
}

bool WinPopup::TipOnScreen() {
    const fw::Pool* pool = GameManager::Instance()->uiSpawnPool;
    for (auto& ch : pool->layer()->children())
        if (ch->name == "BonusPopUp" && ch->ActiveSelf() && pool->IsSpawned(ch.get())) return true;
    return false;
}

static void Replay(fw::SceneObject* o) {
    for (fw::Tweener* t : o->GetComponents<fw::Tweener>()) {
        t->ResetToBeginning();
        t->PlayForward();
    }
    for (auto& ch : o->children())
        if (ch->ActiveSelf()) Replay(ch.get());
}

void WinPopup::Build() {
    StopAllSequences();
    SetShown("root", false);
    SetShown("mark", false);
    StartSequence(Play());
}

void WinPopup::Enter() {
    fw::SceneObject* root = (*this)["root"].node();
    if (!root) return;
    root->SetActive(true);
    if (fw::SceneObject* star = root->Find("star1")) star->SetActive(true);
    root->localScale = fw::Vec3::One();
    root->alpha = 1;
    // While the level goes on the banner says so; a level won by its end reward is over.
    SetShown("caption", LevelPlayed());
    Replay(root);
    phase_ = Phase::Shown;
}

fw::Sequence WinPopup::Play() {
    phase_ = Phase::Waiting;
    while (TipOnScreen()) co_await fw::NextFrame();
    Enter();
    if (!LevelPlayed()) co_return;  // it stays until the next level takes it away
    // Read while the board is built or settles, and a while after, before the player goes on.
    while (GameManager::cubeIsMoving() && LevelPlayed()) co_await fw::NextFrame();
    const double until = Now() + kShowSeconds;
    while (Now() + 1e-4 < until && LevelPlayed()) co_await fw::NextFrame();

    // Off the board: the big star flies to its mark while the banner fades.
    phase_ = Phase::Settling;
    fw::SceneObject* root = (*this)["root"].node();
    fw::SceneObject* mark = (*this)["mark"].node();
    if (!root || !mark) co_return;
    fw::SceneObject* star = root->Find("star1");
    const fw::Vec3 from = star ? star->localPosition : fw::Vec3{}, to = MarkPlace();
    if (star) star->SetActive(false);  // the mark is that star, on its way
    mark->SetActive(true);
    const double start = Now();
    for (;;) {
        const float t = static_cast<float>(std::min(1.0, (Now() - start) / kSettleSeconds));
        const float e = Smooth(t);
        mark->localPosition = fw::Lerp(from, to, e);
        const float s = 1 + (kMarkScale - 1) * e;
        mark->localScale = {s, s, 1};
        root->alpha = 1 - e;
        const float r = 1 - 0.4f * e;
        root->localScale = {r, r, 1};
        if (t >= 1) break;
        co_await fw::NextFrame();
    }
    Settled();
}

void WinPopup::MakeWay() {
    if (phase_ != Phase::Shown && phase_ != Phase::Settling) return;
    StopAllSequences();
    Settled();
}

void WinPopup::Settled() {
    SetShown("root", false);
    if (fw::SceneObject* mark = (*this)["mark"].node()) {
        mark->SetActive(true);
        mark->localPosition = MarkPlace();
        mark->localScale = {kMarkScale, kMarkScale, 1};
    }
    phase_ = Phase::Settled;
}

fw::Vec3 WinPopup::MarkPlace() {
    fw::Vec3 world = kMarkWithoutHud;
    const fw::SceneObject* mark = (*this)["mark"].node();
    const float half = mark && mark->GetComponent<fw::Sprite>() ? mark->GetComponent<fw::Sprite>()->width * kMarkScale / 2 : 0;
    if (MainGameUIManager* ui = GameManager::Instance()->mainGameUIManager.get()) {
        // Left of the target's text, whatever its length.
        if (const fw::SceneObject* target = (*ui)["target"].node())
            if (const auto* label = target->GetComponent<fw::SymbolLabel>()) {
                const fw::Vec3 at = target->WorldPosition();
                const float w = label->Width() * target->WorldScale().x;
                const float left = label->align == fw::Align::Left ? at.x : label->align == fw::Align::Right ? at.x - w : at.x - w / 2;
                world = {left - kMarkGap - half, at.y, 0};
            }
    }
    const fw::SceneObject* self = gameObject();
    const fw::Vec3 origin = self->WorldPosition(), scale = self->WorldScale();
    return {(world.x - origin.x) / scale.x, (world.y - origin.y) / scale.y, 0};
}

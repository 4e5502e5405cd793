#include "screens/WinPopup.h"

#include "game/GameManager.h"
#include "platform/core/Pool.h"
#include "platform/core/Tween.h"

fw::SceneObject* WinPopup::ShowWinPopup() {
    fw::SceneObject* obj = GameManager::Instance()->uiSpawnPool->Spawn("WinPopup");
    if (!obj) return nullptr;
    obj->name = "WinPopup";
    if (auto* popup = obj->GetComponent<WinPopup>()) popup->Build();
    return obj;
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
    if (fw::SceneObject* root = (*this)["root"].node()) Replay(root);
}

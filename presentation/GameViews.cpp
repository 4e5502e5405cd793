/*
 * Subscribes on Awake to the game manager's events and turns them into screens, popups, camera
 * shake and board sequences. The attach event creates the board view that the build and settling
 * handlers use unchecked, so it has to come before them. Screens and popups are kept as references
 * on the game manager and looked up again when an event arrives, because they may have closed in
 * between.
 */
#include "presentation/GameViews.h"

#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Scene.h"
#include "presentation/CameraShake.h"
#include "presentation/CubeManager.h"
#include "presentation/KeyboardPlay.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"
#include "screens/GiftPopup.h"
#include "screens/HowToPlayPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/WinPopup.h"

void GameViews::Awake() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    GameEvents& e = gm->events;
    // Looked up on each call, not captured once, because showLevelScreen puts a new screen in
    // place of the old.
    auto hud = [gm] { return gm->mainGameUIManager.get(); };
    e.attach.Subscribe([gm](fw::SceneObject* controller) {
        gm->cubeManager = controller->AddComponent<CubeManager>();
        controller->AddComponent<KeyboardPlay>();
        if (fw::SceneObject* camera = gm->scene().mainCamera) gm->cameraShake = camera->AddComponent<CameraShake>();
    });
    e.showMenu.Subscribe([] { HowToPlayPopup::ShowOnFirstRun(MainMenuUIManager::ShowMainMenuUI()); });
    e.showLevelScreen.Subscribe([gm] {
        // A screen already closing is left alone, so Close isn't called on it twice.
        if (MainGameUIManager* old = gm->mainGameUIManager.get(); old && !old->gameObject()->Closing()) old->Close();
        if (MainGameUIManager* ui = MainGameUIManager::ShowMainGameUI()) gm->mainGameUIManager = ui->ref<MainGameUIManager>();
    });
    e.levelNumbersChanged.Subscribe([hud] {
        if (MainGameUIManager* ui = hud()) ui->UpdateUI();
    });
    // The build is a timed sequence, so it is handed to the level to run instead of finishing
    // inside this event.
    e.buildBoard.Subscribe([gm] { gm->level->Run(gm->cubeManager->InitCubeList()); });
    e.targetReached.Subscribe([gm] {
        // While the stored popup still exists, a repeated event opens no second one.
        if (!gm->winPopup)
            if (fw::SceneObject* w = WinPopup::ShowWinPopup()) gm->winPopup = w->ref();
    });
    e.levelEnding.Subscribe([gm] {
        if (GameOverPopup* popup = GameOverPopup::ShowGameOverPopup()) gm->gameOverPopup = popup->ref<GameOverPopup>();
    });
    e.settling.Subscribe([gm] {
        if (GameOverPopup* popup = gm->gameOverPopup.get()) popup->AddRewardScore();
        gm->cubeManager->Reset();
    });
    e.won.Subscribe([gm] { gm->uiSpawnPool->Spawn("Effect_Firework"); });
    e.lost.Subscribe([gm] {
        if (GameOverPopup* popup = gm->gameOverPopup.get()) popup->GameOver();
    });
    e.leftLevel.Subscribe([hud] {
        if (MainGameUIManager* ui = hud(); ui && !ui->gameObject()->Closing()) ui->Close();
    });
    e.shake.Subscribe([gm](float time, float strength) {
        if (gm->cameraShake) gm->cameraShake->StartShake(time, strength);
    });
    e.itemsChanged.Subscribe([hud] {
        if (MainGameUIManager* ui = hud()) ui->UpdateItemCount();
    });
    // The gift waits for any other popup (pause, how to play, an advert...) to close first.
    e.giftDue.Subscribe([gm] {
        // The gift opens when nothing, the level screen or the main menu is on top. Otherwise the
        // handler returns without noting the gift anywhere, so it takes another giftDue event to
        // show it.
        if (UIManagerBase* top = UIManagerBase::Top();
            top && top != gm->mainGameUIManager.get() && !dynamic_cast<MainMenuUIManager*>(top))
            return;
        GiftPopup::ShowGiftPopup(2, GiftPopup::DiamondsAndItems());
    });
    e.attemptEnding.Subscribe([hud] {
        if (MainGameUIManager* ui = hud()) ui->PutItemsAway();
    });
    e.attemptPopupsClosed.Subscribe([gm] {
        if (GameOverPopup* popup = gm->gameOverPopup.get(); popup && !popup->gameObject()->Closing()) popup->Close();
    });
    e.attemptEffectsGone.Subscribe([gm] {
        if (gm->cubeManager) {
            // The pulse stops before the blocks go back to the pool: Reset empties the board list
            // but leaves the hinted group set, which would then still point at despawned blocks.
            gm->cubeManager->StopPrompt();
            gm->cubeManager->Reset();
        }
    });
}

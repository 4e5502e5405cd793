#include "game/Level.h"

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "platform/core/Pool.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"

Level::Hold& Level::Hold::operator=(Hold&& o) noexcept {
    if (this != &o) {
        Release();
        level_ = std::move(o.level_);
        attempt_ = o.attempt_;
        o.level_.reset();
    }
    return *this;
}

void Level::Hold::Release() {
    if (auto c = level_.lock()) static_cast<Level*>(c.get())->Released(attempt_);
    level_.reset();
}

Level::Level() {
    RegisterHandler("NextLevel", [](const std::string&) {
        if (GameManager* gm = GameManager::Instance()) gm->NextLevel();
    });
}

void Level::Begin() {
    End();
    SetState(State::Playing);
}

void Level::End() {
    // First: holds and callbacks of the ending attempt are stale from here on.
    ++attempt_;
    StopAllSequences();
    CancelInvoke("");
    build_.reset();
    holds_ = 0;
    owed_ = 0;
    GameManager* gm = GameManager::Instance();
    if (MainGameUIManager* ui = gm ? gm->mainGameUIManager.get() : nullptr) {
        ui->CloseItem1Popup();
        ui->CloseItem2Popup();
        ui->DisableItemUsingEffect(3);
    }
    GameManager::isUsingItem1 = GameManager::isUsingItem2 = false;
    GameManager::usingItem1Cube.reset();
    GameManager::usingItem2Cube.reset();
    for (auto& p : popups_)
        if (UIManagerBase* popup = p.get(); popup && !popup->gameObject()->Closing()) popup->Close();
    popups_.clear();
    if (gm) {
        if (GameOverPopup* popup = gm->gameOverPopup.get(); popup && !popup->gameObject()->Closing()) popup->Close();
        gm->gameOverPopup.reset();
        gm->winPopup.reset();
        if (gm->uiSpawnPool) gm->uiSpawnPool->DespawnAll();  // stars, tips, bolts, the win popup
        if (gm->cubeManager) {
            gm->cubeManager->StopPrompt();
            gm->cubeManager->Reset();
        }
        if (gm->cubeSpawnPool) gm->cubeSpawnPool->DespawnAll();
    }
    continued = false;
    state_ = State::None;
    UpdateFlags();
}

bool Level::TakesMoves() const {
    return state_ == State::Playing && !GameManager::cubeIsMoving && !GameManager::gameOver;
}

void Level::SetState(State s) {
    state_ = s;
    UpdateFlags();
}

void Level::UpdateFlags() const {
    GameManager::cubeIsMoving = holds_ > 0;
    GameManager::isGaming = state_ == State::Playing;
    GameManager::gameOver = state_ == State::Sweeping;
}

fw::SequenceRef Level::Run(fw::Sequence seq) { return StartSequence(std::move(seq)); }

Level::Hold Level::HoldBoard() {
    ++holds_;
    UpdateFlags();
    return Hold(weak_from_this(), attempt_);
}

void Level::Released(int attempt) {
    if (attempt != attempt_ || holds_ == 0) return;
    --holds_;
    UpdateFlags();
}

bool Level::Pay(int attempt, int points) {
    if (attempt != attempt_) return false;
    owed_ -= points;
    return true;
}

void Level::Own(UIManagerBase* popup) {
    if (popup) popups_.push_back(popup->ref<UIManagerBase>());
}

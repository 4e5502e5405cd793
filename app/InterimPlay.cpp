/*
 * Runs the level loop under a plain HUD. Start creates the HUD and the first board; Update
 * refreshes the numbers and, after a game over has been seen and the board has emptied, moves to
 * the next level or begins a new game. Both keep the running board sequence in build_, which
 * Update waits for.
 */
#include "app/InterimPlay.h"

#include <algorithm>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "support/Tools.h"

// An empty board earns 3800, three blocks left earn 2660, and ten or more earn nothing.
int InterimPlay::RewardFor(int blocksLeft) { return std::max(0, 3800 - 380 * std::min(blocksLeft, 10)); }

void InterimPlay::Start() {
    fw::Scene& s = scene();
    fw::SceneObject* root = GameManager::UIRoot.get();
    fw::SceneObject* hud = s.resources().LoadTemplate("Scene/InterimHud", s.sprites())->Instantiate(s, root);
    level_ = hud->Find("level")->GetComponent<fw::SymbolLabel>();
    target_ = hud->Find("target")->GetComponent<fw::SymbolLabel>();
    score_ = hud->Find("score")->GetComponent<fw::SymbolLabel>();
    GameManager* gm = GameManager::Instance();
    GameManager::newGame = true;
    gm->gameStatus->NewGame();
    build_ = gm->StartSequence(gm->cubeManager->InitCubeList());
    ShowHud();
}

void InterimPlay::ShowHud() {
    const GameStatus* st = GameManager::Instance()->gameStatus;
    level_->text = Tools::ParseLevelNumberToBitmap(st->currentLevel);
    target_->text = Tools::ParseTargetScoreNumberToBitmap(st->targetScore);
    score_->text = Tools::ParseScoreNumberToBitmap(st->currentScore);
}

void InterimPlay::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->cubeManager) return;
    ShowHud();
    // Counts the blocks once, when the game over is first seen; recomputing while the board
    // empties would raise the reward.
    if (GameManager::gameOver && !sawGameOver_) {
        sawGameOver_ = true;
        reward_ = RewardFor(static_cast<int>(gm->cubeManager->AllCubeList.size()));
    }
    if (build_.Running() || GameManager::gameOver || GameManager::cubeIsMoving || !gm->cubeManager->AllCubeList.empty()) return;
    if (!sawGameOver_) return;
    sawGameOver_ = false;
    GameStatus* st = gm->gameStatus;
    // The reward counts towards the target, so it can still carry a level that fell short.
    if (st->currentScore + reward_ >= st->targetScore) {
        st->AddScore(reward_);
        st->NextLevel();
    } else {
        GameManager::newGame = true;
        st->NewGame();
    }
    build_ = gm->StartSequence(gm->cubeManager->InitCubeList());
}

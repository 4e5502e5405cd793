// The bomb: the confirmed block and its eight neighbours, cleared as one group.
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "items/ItemTable.h"
#include "presentation/BonusPopup.h"
#include "presentation/MainGameUIManager.h"

void CubeManager::Bomb(Cube* cube) {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(kItems[0].sound);
    result = std::make_shared<CubeList>(CubeList{cube});
    static const int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (auto& o : offsets) {
        for (Cube* c : AllCubeList) {
            if (c->row == cube->row + o[0] && c->column == cube->column + o[1]) {
                result->push_back(c);
                break;
            }
        }
    }
    promptStartTime = 0;
    StopPrompt();
    // The tip shows what the clear scores: the blocks in the order it destroys them.
    SortNearByCubes(*result);
    if (result->size() >= 3) BonusPopup::ShowBonusPopup(true, DestroyOrder(*result));
    gm->level->Run(Normal(result));
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->CloseItem1Popup();
}

// The board controller's data and the board-ready step; the rules live in the files beside it.
#include "board/CubeManager.h"

#include "game/GameManager.h"
#include "game/Level.h"
#include "support/BlockPalette.h"

CubeManager::CubeManager() {
    for (size_t i = 0; i < kBlockPalette.size(); ++i)
        cubeColorValueList[i] = fw::Color::Rgb255(kBlockPalette[i].r, kBlockPalette[i].g, kBlockPalette[i].b);
}

void CubeManager::GameStart() {
    // Ends the hold InitCubeList took before it began building.
    GameManager::Instance()->level->ReleaseBuild();
    promptStartTime = static_cast<float>(Now());
    if (GameManager::Instance()->level->continued) CheckAvailableCubes(false);
}

void CubeManager::EmptyLists() {
    AllCubeList.clear();
    AllCubeDataList.clear();
    // Ten empty lists, not none: AddToBoard indexes them by row and column without a bounds check.
    RowCubeList.assign(10, {});
    ColumnCubeList.assign(10, {});
}

void CubeManager::AddToBoard(Cube* cube) {
    // Append order matters: GenerateBoard finds neighbours by position, so block 12 reads entry 10
    // as its left and entry 1 as the one below.
    AllCubeList.push_back(cube);
    // Points into the block itself, so the entry must go when the block does.
    AllCubeDataList.push_back(&cube->cubeData);
    RowCubeList[cube->row].push_back(cube);
    ColumnCubeList[cube->column].push_back(cube);
}

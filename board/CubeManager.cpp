// The board controller's data and the board-ready step; the rules live in the files beside it.
#include "board/CubeManager.h"

#include "game/GameManager.h"
#include "game/Level.h"

CubeManager::CubeManager() {
    cubeColorValueList[0] = fw::Color::Rgb255(248, 42, 45);
    cubeColorValueList[1] = fw::Color::Rgb255(248, 220, 44);
    cubeColorValueList[2] = fw::Color::Rgb255(171, 248, 44);
    cubeColorValueList[3] = fw::Color::Rgb255(42, 187, 248);
    cubeColorValueList[4] = fw::Color::Rgb255(215, 44, 248);
}

void CubeManager::GameStart() {
    GameManager::Instance()->level->ReleaseBuild();
    promptStartTime = static_cast<float>(Now());
    if (GameManager::Instance()->level->continued) CheckAvailableCubes(false);
}

void CubeManager::EmptyLists() {
    AllCubeList.clear();
    AllCubeDataList.clear();
    RowCubeList.assign(10, {});
    ColumnCubeList.assign(10, {});
}

void CubeManager::AddToBoard(Cube* cube) {
    AllCubeList.push_back(cube);
    AllCubeDataList.push_back(&cube->cubeData);
    RowCubeList[cube->row].push_back(cube);
    ColumnCubeList[cube->column].push_back(cube);
}

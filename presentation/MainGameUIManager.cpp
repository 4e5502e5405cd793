#include "presentation/MainGameUIManager.h"

void MainGameUIManager::SwitchItem1Popup(bool, Cube*) {}
void MainGameUIManager::SwitchItem2Popup(bool, Cube*) {}
void MainGameUIManager::ScoreScale() {}

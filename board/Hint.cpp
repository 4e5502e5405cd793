// The hint: after 4 idle seconds the largest group pulses; the census that picks it.
#include <algorithm>
#include <string>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "support/MyDebug.h"

void CubeManager::Update() {
    if (promptHolds_ > 0) return;
    // The slack absorbs float rounding of the stored start time.
    if (promptStartTime != 0 && Now() - promptStartTime + 1e-4 >= 4.0 && !GameManager::gameOver) StartPrompt();
}

void CubeManager::HoldPrompt() {
    if (promptHolds_++ > 0) return;
    promptHeldAt_ = Now();
    promptHeldStart_ = promptStartTime;
    promptHeldPulse_.reset();
    if (promptCubeList && !promptCubeList->empty()) {
        for (Cube* c : *promptCubeList) c->StopPrompt();
        promptHeldPulse_ = promptCubeList;
    }
}

void CubeManager::ReleasePrompt() {
    if (promptHolds_ == 0 || --promptHolds_ > 0) return;
    // Only what the hold stopped goes on: a clear, a new board or the level's end meanwhile
    // gave the hint a new start (or none) of its own.
    if (promptStartTime != 0 && promptStartTime == promptHeldStart_)
        promptStartTime += static_cast<float>(Now() - promptHeldAt_);
    if (promptHeldPulse_ && promptHeldPulse_ == promptCubeList)
        for (Cube* c : *promptCubeList) c->StartPrompt();
    promptHeldPulse_.reset();
}

void CubeManager::StartPrompt() {
    promptStartTime = 0;
    promptCubeList = std::make_shared<CubeList>();
    CubeGroupStatistics();
    if (promptCubeList && promptCubeList->size() >= 2)
        for (Cube* c : *promptCubeList) c->StartPrompt();
}

void CubeManager::StopPrompt() {
    if (!promptCubeList || promptCubeList->empty()) return;
    for (Cube* c : *promptCubeList) c->StopPrompt();
    promptCubeList.reset();
}

void CubeManager::CubeGroupStatistics() {
    cubeGroupDic.clear();
    cubeGroupList.clear();
    for (Cube* b : AllCubeList) {
        // A block of a recorded group would only find that group again.
        const bool known = std::any_of(cubeGroupList.begin(), cubeGroupList.end(), [b](const CubeListPtr& g) {
            return std::find(g->begin(), g->end(), b) != g->end();
        });
        if (known) continue;
        SearchGroup(b);
        cubeGroupList.push_back(result);
        const int size = static_cast<int>(result->size());
        auto entry = std::find_if(cubeGroupDic.begin(), cubeGroupDic.end(), [size](auto& e) { return e.first == size; });
        if (entry == cubeGroupDic.end()) cubeGroupDic.push_back({size, {result}});
        else entry->second.push_back(result);
    }
    int largest = 0;
    for (auto& [size, groups] : cubeGroupDic) {
        const std::string count = std::to_string(groups.size());
        if (size == 1) {
            MyDebug::Log("单独颜色相同组合数量" + count + "个");
        } else {
            std::string line = std::to_string(size) + "个颜色相同组合数量" + count + "个 : ";
            for (auto& g : groups) line += std::string(Cube::ColorTypeName(g->front()->colorType)) + " ";
            MyDebug::Log(line);
        }
        if (size > largest) {
            largest = size;
            promptCubeList = groups.front();
        }
    }
}

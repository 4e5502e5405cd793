// The combo tip over the board for clears of three or more: a banner by size, count and points.
#pragma once
#include <vector>

#include "platform/core/Tween.h"
#include "platform/core/KeyedList.h"
#include "screens/UIManagerBase.h"

class Cube;

class BonusPopup : public UIManagerBase {
public:
    fw::TweenPosition* labelTp = nullptr;
    fw::TweenScale* labelTs = nullptr;
    fw::TweenAlpha* labelTa = nullptr;
    fw::TweenAlpha* popupTa = nullptr;
    fw::TweenPosition* popupTp = nullptr;
    bool bomb = false;
    std::vector<Cube*> list;

    static void ShowBonusPopup(bool bomb, const std::vector<Cube*>& list);
    void Build();
    static const char* BannerFor(int count);
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;
};

// The gift offer: watch a reward video, receive what the opener attached. Three variants.
#pragma once
#include <functional>

#include "screens/UIManagerBase.h"

class GiftPopup : public UIManagerBase {
public:
    int giftIndex = 0;
    std::function<void()> onPurchase;

    GiftPopup();
    static void ShowGiftPopup(int index, std::function<void()> onPurchase);
    void Purchase();
    void Close() override;

protected:
    void Init() override;

private:
    void InitUI();
};

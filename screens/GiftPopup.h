// The gift offer: watch a reward video, receive what the opener attached. Three variants.
#pragma once
#include <functional>

#include "screens/UIManagerBase.h"

class GiftPopup : public UIManagerBase {
public:
    int giftIndex = 0;
    std::function<void()> onPurchase;

    GiftPopup();
    static GiftPopup* ShowGiftPopup(int index, std::function<void()> onPurchase);
    // The gift most openers attach: 200 diamonds, 10 bombs and 10 shuffles (no colour switch),
    // with the in-game item counts refreshed where that screen is open.
    static std::function<void()> DiamondsAndItems();
    // Says first that the player is short of diamonds (`needed` for what was asked), when a
    // press the player could not pay for opened this offer.
    void SayDiamondsShort(int needed);
    void Purchase();
    void Close() override;

protected:
    void Init() override;

private:
    void InitUI();
};

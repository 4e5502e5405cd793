/*
 * Offers a gift for watching a reward video. ShowGiftPopup stores the variant and the reward
 * first, since Init draws the variant from giftIndex; Purchase starts the video, and its callback
 * runs the reward and closes the popup. Opening and closing also set the static giftPopupIsOpen
 * and giftPopupTimer on GameManager.
 */
#include "screens/GiftPopup.h"

#include <string>

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "game/Grants.h"
#include "presentation/MainGameUIManager.h"
#include "screens/PathTools.h"
#include "support/Texts.h"
#include "support/Tools.h"

static const fw::Color kWhite{1, 1, 1, 1};

GiftPopup::GiftPopup() {
    RegisterHandler("Purchase", [this](const std::string&) { Purchase(); });
    RegisterHandler("Close", [this](const std::string&) { Close(); });
}

GiftPopup* GiftPopup::ShowGiftPopup(int index, std::function<void()> purchase) {
    auto* popup = Instantiate<GiftPopup>(PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_GiftPopup),
                                         "GiftPopup");
    if (!popup) return nullptr;
    popup->giftIndex = index;
    popup->onPurchase = std::move(purchase);
    popup->Init();
    return popup;
}

std::function<void()> GiftPopup::DiamondsAndItems() {
    return [] {
        GameManager* gm = GameManager::Instance();
        gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIWindow);
        GrantToPlayer(Grants::kGift);
    };
}

void GiftPopup::Init() {
    InitUI();
    UIManagerBase::Init();
}

void GiftPopup::InitUI() {
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIWindow);
    GameManager::giftPopupIsOpen = true;
    GameManager::giftPopupTimer = 0;
    // The variant picks its node by name: index 3 shows "gift3" here and "exitbtn1" below.
    SetShown("gift" + std::to_string(giftIndex), true);
    switch (giftIndex) {
        case 2:
            SetShown("exitbtn1", true);
            (*this)["price2"].Set(kWhite);
            (*this)["exitbtn1color"].Set(kWhite);
            break;
        case 3:
            SetShown("exitbtn1", true);
            (*this)["exitbtn1color"].Set(kWhite);
            break;
        case 4:
            SetShown("exitbtn2", true);
            (*this)["exitbtn2color"].Set(kWhite);
            break;
        default: break;
    }
}

// Called on a popup already shown, as GameOverPopup::Reborn does with 5, the diamonds a revive
// costs.
void GiftPopup::SayDiamondsShort(int needed) {
    (*this)["short"].Set(Tr("gift.short", {std::to_string(needed)}));
    SetShown("short", true);
}

void GiftPopup::Purchase() {
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    fw::Ref<GiftPopup> self = ref<GiftPopup>();
    AdManager::Instance()->PlayRewardVideo([self] {
        GiftPopup* p = self.get();
        if (!p) return;  // closed by its exit button meanwhile: nothing is granted
        // The reward runs before the close, while the popup is still open; the check matters
        // because calling an empty std::function throws.
        if (p->onPurchase) p->onPurchase();
        p->Close();
    });
}

void GiftPopup::Close() {
    // A second close, such as an exit press followed by the video's callback, would play the click
    // again and set giftPopupTimer anew.
    if (gameObject()->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    GameManager::giftPopupIsOpen = false;
    GameManager::giftPopupTimer = static_cast<float>(Now());
    UIManagerBase::Close();
}

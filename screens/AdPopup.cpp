/*
 * Offers a reward video: ShowAdPopup stores the text and the reward before Init writes the text,
 * and PlayAD runs the reward and closes the popup when the video's callback comes.
 */
#include "screens/AdPopup.h"

#include "ads/AdManager.h"
#include "screens/PathTools.h"

AdPopup::AdPopup() {
    RegisterHandler("PlayAD", [this](const std::string&) { PlayAD(); });
    RegisterHandler("Close", [this](const std::string&) { Close(); });
}

fw::SceneObject* AdPopup::ShowAdPopup(const std::string& text, std::function<void()> play) {
    auto* popup = Instantiate<AdPopup>(PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_AdPopup), "AdPopup");
    if (!popup) return nullptr;
    popup->content = text;
    popup->onPlay = std::move(play);
    fw::SceneObject* obj = popup->gameObject();
    popup->Init();
    return obj;
}

void AdPopup::Init() {
    (*this)["content"].Set(content);
    UIManagerBase::Init();
}

void AdPopup::PlayAD() {
    // The callback may come after the popup is gone; the ref then gives null and no reward runs.
    fw::Ref<AdPopup> self = ref<AdPopup>();
    AdManager::Instance()->PlayRewardVideo([self] {
        AdPopup* p = self.get();
        if (!p) return;
        if (p->onPlay) p->onPlay();
        p->UIManagerBase::Close();
    });
}

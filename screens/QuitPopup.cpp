/*
 * Opens a single quit question under the UI root and carries out the answer. Both answers play the
 * click and close the popup; Quit first passes the request to AdManager when there is one.
 */
#include "screens/QuitPopup.h"

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "screens/PathTools.h"

QuitPopup::QuitPopup() {
    RegisterHandler("Quit", [this](const std::string&) { Quit(); });
    RegisterHandler("Close", [this](const std::string&) { Close(); });
}

fw::SceneObject* QuitPopup::ShowQuitPopup() {
    // A popup that is already closing is passed over, so asking again at that moment opens a fresh
    // one instead of returning one about to vanish.
    if (fw::SceneObject* root = GameManager::UIRoot.get())
        for (auto& ch : root->children())
            if (ch->GetComponent<QuitPopup>() && !ch->Closing()) return ch.get();
    auto* popup = Instantiate<QuitPopup>(PathTools::PopupUIPrefabPath + kTemplate, kTemplate);
    if (!popup) return nullptr;
    if (GameManager* gm = GameManager::Instance()) gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIWindow);
    popup->Init();
    return popup->gameObject();
}

void QuitPopup::Quit() {
    if (gameObject()->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // The host ends the program; closing it saves as every end does.
    if (AdManager* ads = AdManager::Instance()) ads->Quit();
    // The base Close is called directly, since this class's own would play the click a second
    // time.
    UIManagerBase::Close();
}

void QuitPopup::Close() {
    if (gameObject()->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    UIManagerBase::Close();
}

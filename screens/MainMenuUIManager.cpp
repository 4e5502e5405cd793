/*
 * Runs the main menu: fills in its labels and buttons from the saved game data, then starts a new
 * or continued game, or opens an offer. Init fills the screen first, then listens for diamond
 * changes until OnDestroy. An empty lastData decides both what the menu shows and whether
 * continuing costs diamonds. Starting a game closes the menu; the offers leave it open.
 */
#include "screens/MainMenuUIManager.h"

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "game/Grants.h"
#include "game/SaveManager.h"
#include "game/ItemTable.h"
#include "screens/AdPopup.h"
#include "screens/GiftPopup.h"
#include "screens/PathTools.h"
#include "screens/QuitPopup.h"
#include "support/Texts.h"
#include "support/Tools.h"

MainMenuUIManager::MainMenuUIManager() {
    RegisterHandler("NewGame", [this](const std::string&) { NewGame(); });
    RegisterHandler("LoadGame", [this](const std::string&) { LoadGame(); });
    RegisterHandler("OpenGift", [this](const std::string&) { OpenGift(); });
    RegisterHandler("PlayAD", [this](const std::string&) { PlayAD(); });
    // The back key's action here (no button shows it): ask before quitting.
    RegisterHandler("AskToQuit", [](const std::string&) { QuitPopup::ShowQuitPopup(); });
}

fw::SceneObject* MainMenuUIManager::ShowMainMenuUI() {
    auto* menu = Instantiate<MainMenuUIManager>(PathTools::GetPathByUIType(MenuUI_Prefab_Type_Enum::UI_Prefab_Type_MainMenuUI),
                                                "MainMenuPanel");
    if (!menu) return nullptr;
    fw::SceneObject* obj = menu->gameObject();
    menu->Init();
    return obj;
}

void MainMenuUIManager::Init() {
    InitUI();
    // The callback holds this menu's pointer, so the token must be kept and given back in
    // OnDestroy, or a later diamond change would call into a destroyed menu.
    diamondToken_ = GameStatus::UpdateDiamondEvent.Subscribe([this](int d) { UpdateDiamond(d); });
    UIManagerBase::Init();
}

void MainMenuUIManager::OnDestroy() {
    // A zero token means Init never subscribed, so there is nothing to give back.
    if (diamondToken_) GameStatus::UpdateDiamondEvent.Unsubscribe(diamondToken_);
    diamondToken_ = 0;
}

static bool NoBoardSaved(const GameData& d) { return d.lastData.empty(); }

void MainMenuUIManager::InitUI() {
    GameManager* gm = GameManager::Instance();
    GameData& data = gm->gameData;
    UpdateDiamond(data.diamond);
    SetShown("btn_loadgame", data.lastLevel != 0);
    // Both follow the same test LoadGame uses to charge, so the price shows exactly when it would
    // be asked; keep them in step.
    SetShown("reborn", NoBoardSaved(data));
    SetShown("btn_diamond", NoBoardSaved(data));
    (*this)["btngrid"].Set(true);
    // A first run has no level to show: no "level 0".
    SetShown("levelplate", data.lastLevel != 0);
    (*this)["lastlevel"].Set(Tools::ParseLevelNumberToBitmap(data.lastLevel));
    // The best score, once there is one.
    SetShown("best", data.highScore > 0);
    (*this)["best"].Set(Tr("menu.best", {std::to_string(data.highScore)}));
    // firstOpen is static, so the welcome grant is made by the first menu of a run only. Menus
    // shown later, such as on return from a game, open the gift offer instead.
    if (GameManager::firstOpen) {
        GameManager::firstOpen = false;
        gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIWindow);
        GrantToPlayer(Grants::kWelcome);
        // The notice names the first login: later starts grant the same and say nothing.
        if (gm->saveManager->RecordFound()) SetShown("notice", false);
    } else {
        OpenGift();
        SetShown("notice", false);
    }
    SetShown("btn_ad", true);
}

void MainMenuUIManager::UpdateDiamond(int diamond) { (*this)["diamond"].Set(Tools::ParseDiamondNumberToBitmap(diamond)); }

void MainMenuUIManager::NewGame() {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIStart);
    gm->StartGame(true);
    Close();
}

void MainMenuUIManager::LoadGame() {
    GameManager* gm = GameManager::Instance();
    // With a stored board, continuing is free. Without one it costs 10 diamonds: at 9 the gift
    // offer opens, says what is short and the menu stays; at exactly 10 the diamonds are spent and
    // the game starts.
    if (NoBoardSaved(gm->gameData)) {
        if (gm->gameData.diamond < 10) {
            if (GiftPopup* offer = GiftPopup::ShowGiftPopup(3, GiftPopup::DiamondsAndItems())) offer->SayDiamondsShort(10);
            return;
        }
        gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIStart);
        // Paid before StartGame, and only after the balance check above, so the count can't drop
        // below zero here.
        gm->gameStatus->UseDiamond(10);
    } else {
        gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIStart);
    }
    gm->StartGame(false);
    Close();
}

void MainMenuUIManager::OpenGift() {
    GiftPopup::ShowGiftPopup(3, GiftPopup::DiamondsAndItems());
}

// What the advert grants, by the names the item buttons and gifts use ("星星爆破x1,改变颜色x1,重新排列x1").
std::string MainMenuUIManager::AdvertReward() {
    return Tr("ad.items");  // composed from the item table and the advert's grant
}

void MainMenuUIManager::PlayAD() {
    // The callback captures nothing, so granting the reward doesn't depend on this menu still
    // existing.
    AdPopup::ShowAdPopup(AdvertReward(), [] { GrantToPlayer(Grants::kAdvert); });
}

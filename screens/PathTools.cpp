/*
 * Turns a template kind into the path it is loaded from, a folder constant followed by the
 * template's name. A kind without a template goes through Missing, which logs it and gives an
 * empty path instead of throwing.
 */
#include "screens/PathTools.h"

#include "support/MyDebug.h"

// With a name the log line uses it and ignores the value; with null it falls back to the number.
static std::string Missing(const char* name, int value) {
    MyDebug::Log((name ? std::string(name) : std::to_string(value)) + " Path is Null!");
    return {};
}

std::string PathTools::GetPathByUIType(MenuUI_Prefab_Type_Enum type) {
    switch (type) {
        case MenuUI_Prefab_Type_Enum::UI_Prefab_Type_MainMenuUI: return MainMneuUIPrefabPath + "MainMenuPanel";
        case MenuUI_Prefab_Type_Enum::UI_Prefab_Nothing: return Missing("UI_Prefab_Nothing", 0);
    }
    // Reached only by a value outside the enumerators: a cast 7 logs "7 Path is Null!". The switch
    // has no default, so compilers can warn when a new kind is left out.
    return Missing(nullptr, static_cast<int>(type));
}

std::string PathTools::GetPathByGamePrefabType(GameUI_Prefab_Type_Enum type) {
    switch (type) {
        case GameUI_Prefab_Type_Enum::Game_Prefab_Type_MainGameUI: return MainGameUIPrefabPath + "MainGamePanel";
        case GameUI_Prefab_Type_Enum::Game_Prefab_Nothing: return Missing("Game_Prefab_Nothing", 0);
    }
    return Missing(nullptr, static_cast<int>(type));
}

std::string PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum type) {
    switch (type) {
        case Popup_Prefab_Type_Enum::Popup_Prefab_Type_PausePopup: return PopupUIPrefabPath + "PausePopup";
        case Popup_Prefab_Type_Enum::Popup_Prefab_Type_GameOverPopup: return PopupUIPrefabPath + "GameOverPopup";
        case Popup_Prefab_Type_Enum::Popup_Prefab_Type_GiftPopup: return PopupUIPrefabPath + "GiftPopup";
        case Popup_Prefab_Type_Enum::Popup_Prefab_Type_AdPopup: return PopupUIPrefabPath + "AdPopup";
        case Popup_Prefab_Type_Enum::Popup_Prefab_Type_HowToPlayPopup: return PopupUIPrefabPath + "HowToPlayPopup";
        case Popup_Prefab_Type_Enum::Popup_Prefab_Nothing: return Missing("Popup_Prefab_Nothing", 0);
    }
    // A new popup kind needs both its enumerator and a case above, or it ends here with an empty
    // path.
    return Missing(nullptr, static_cast<int>(type));
}

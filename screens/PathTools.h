// Where the screens' templates live, by template kind.
#pragma once
#include <string>

enum class MenuUI_Prefab_Type_Enum { UI_Prefab_Nothing = 0, UI_Prefab_Type_MainMenuUI = 1 };
enum class GameUI_Prefab_Type_Enum { Game_Prefab_Nothing = 0, Game_Prefab_Type_MainGameUI = 1 };
enum class Popup_Prefab_Type_Enum {
    Popup_Prefab_Nothing = 0,
    Popup_Prefab_Type_PausePopup = 1,
    Popup_Prefab_Type_GameOverPopup = 2,
    Popup_Prefab_Type_GiftPopup = 3,
    Popup_Prefab_Type_AdPopup = 4,
    Popup_Prefab_Type_HowToPlayPopup = 5,
};

class PathTools {
public:
    static inline const std::string MainMneuUIPrefabPath = "UIPrefabs/MainMenu/";
    static inline const std::string MainGameUIPrefabPath = "UIPrefabs/MainGame/";
    static inline const std::string PopupUIPrefabPath = "UIPrefabs/Popup/";

    // The empty path, with a " Path is Null!" log line, for a value without a template.
    static std::string GetPathByUIType(MenuUI_Prefab_Type_Enum type);
    static std::string GetPathByGamePrefabType(GameUI_Prefab_Type_Enum type);
    static std::string GetPathByPopupType(Popup_Prefab_Type_Enum type);
};

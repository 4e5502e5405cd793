// Asks before the game quits (the back key on the main menu): yes asks the host to quit,
// no or the back key again closes it.
#pragma once
#include "platform/core/Object.h"
#include "screens/UIManagerBase.h"

class QuitPopup : public UIManagerBase {
public:
    static constexpr const char* kTemplate = "QuitPopup";

    QuitPopup();
    // One at a time: while one is open it is returned and no second one opens.
    static fw::SceneObject* ShowQuitPopup();
    void Quit();
    void Close() override;
};

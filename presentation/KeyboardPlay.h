// Keyboard play: the keys reach the screen on top as its own buttons would be pressed, so
// every rule and guard of a tap holds. In a level the arrows walk the board's cursor and
// Enter or Space taps the block under it (the bomb's marker follows the cursor; the colour
// selector takes arrows and 1 to 4); Tab and 1 to 3 are the item buttons, P the pause button,
// the back keys (Escape, Backspace, the phone's back key) put an armed item away or pause.
// Every other screen takes the keys through its focus (screens/ScreenFocus.h): the arrows and
// Tab move it over the screen's buttons, Enter and Space press it, the back keys close the
// popup or do what its template says. Lives on the controller's object; makes the cursor's
// object under the UI root.
#pragma once
#include "platform/core/Object.h"

class BoardCursor;
class MainGameUIManager;

class KeyboardPlay : public fw::Component {
public:
    BoardCursor* cursor() const { return cursor_; }
    // Whether the screen on top uses the key now (a page leaves the others to the browser).
    static bool Wants(fw::Key key);

protected:
    void Start() override;
    void OnDestroy() override;
    void OnKey(fw::Key key) override;

private:
    void InLevel(MainGameUIManager* ui, fw::Key key);
    void Walk(int rows, int columns);
    void CycleItems(MainGameUIManager* ui);
    void TapUnderCursor();
    BoardCursor* cursor_ = nullptr;
};

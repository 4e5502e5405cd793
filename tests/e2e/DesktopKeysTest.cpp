// The window's keys: what a GLFW key event becomes for the game.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "platform/desktop/DesktopWindow.h"

namespace {

using fw::Key;

// Passes GLFW key codes, actions and modifier bits straight to the static KeyOf, with no window
// opened, and checks which game key comes back, or a false result for none. One table drives the
// press, release and modifier checks; unmapped keys and auto-repeat follow on their own.
TEST(DesktopKeys, TheGamesKeysAndNothingElse) {
    // Two codes may share a game key: main and keypad Enter both give Key::Enter.
    const struct {
        int glfw;
        Key key;
    } keys[] = {{GLFW_KEY_UP, Key::Up},         {GLFW_KEY_DOWN, Key::Down},       {GLFW_KEY_LEFT, Key::Left},
                {GLFW_KEY_RIGHT, Key::Right},   {GLFW_KEY_ENTER, Key::Enter},     {GLFW_KEY_KP_ENTER, Key::Enter},
                {GLFW_KEY_SPACE, Key::Space},   {GLFW_KEY_ESCAPE, Key::Escape},   {GLFW_KEY_BACKSPACE, Key::Backspace},
                {GLFW_KEY_TAB, Key::Tab},       {GLFW_KEY_1, Key::Digit1},        {GLFW_KEY_KP_4, Key::Digit4},
                {GLFW_KEY_P, Key::P}};
    for (const auto& k : keys) {
        EXPECT_EQ(fw::DesktopWindow::KeyOf(k.glfw, GLFW_PRESS, 0), k.key) << k.glfw;
        EXPECT_EQ(fw::DesktopWindow::KeyOf(k.glfw, GLFW_PRESS, GLFW_MOD_SHIFT), k.key) << "Shift+P is still P";
        // A release mapped to a key would make one keystroke count twice.
        EXPECT_FALSE(fw::DesktopWindow::KeyOf(k.glfw, GLFW_RELEASE, 0));
        EXPECT_FALSE(fw::DesktopWindow::KeyOf(k.glfw, GLFW_PRESS, GLFW_MOD_CONTROL)) << "Ctrl+P is the desktop's";
        EXPECT_FALSE(fw::DesktopWindow::KeyOf(k.glfw, GLFW_PRESS, GLFW_MOD_ALT));
    }
    // Shift as a key gives nothing, though as a modifier it leaves P unchanged.
    for (int other : {GLFW_KEY_5, GLFW_KEY_A, GLFW_KEY_F1, GLFW_KEY_LEFT_SHIFT})
        EXPECT_FALSE(fw::DesktopWindow::KeyOf(other, GLFW_PRESS, 0)) << other;
    // Held down: only the arrows repeat.
    EXPECT_EQ(fw::DesktopWindow::KeyOf(GLFW_KEY_LEFT, GLFW_REPEAT, 0), Key::Left);
    // Enter maps on a press above, so only the repeat action can make this false.
    EXPECT_FALSE(fw::DesktopWindow::KeyOf(GLFW_KEY_ENTER, GLFW_REPEAT, 0));
    EXPECT_FALSE(fw::DesktopWindow::KeyOf(GLFW_KEY_ESCAPE, GLFW_REPEAT, 0));
}

}  // namespace

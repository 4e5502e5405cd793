/*
 * Maps keys to their script names and back. KeyOfName searches kAllKeys through KeyName, so the
 * switch is the only name table and a key must be in both to be found by name.
 */
#include "platform/core/Keys.h"

namespace fw {

std::string_view KeyName(Key key) {
    switch (key) {
        case Key::Up: return "up";
        case Key::Down: return "down";
        case Key::Left: return "left";
        case Key::Right: return "right";
        case Key::Enter: return "enter";
        case Key::Space: return "space";
        case Key::Escape: return "escape";
        case Key::Backspace: return "backspace";
        case Key::Tab: return "tab";
        case Key::Digit1: return "1";
        case Key::Digit2: return "2";
        case Key::Digit3: return "3";
        case Key::Digit4: return "4";
        case Key::P: return "p";
        case Key::Back: return "back";
    }
    // Reached only by a value outside the enum.
    return "";
}

std::optional<Key> KeyOfName(std::string_view name) {
    for (Key k : kAllKeys)
        if (KeyName(k) == name) return k;
    // The match is exact and case-sensitive: "Enter" finds nothing.
    return std::nullopt;
}

}  // namespace fw

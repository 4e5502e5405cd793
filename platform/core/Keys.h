// The keys the backends send to the scene, and their names in scripts (`key enter`).
#pragma once
#include <optional>
#include <string_view>

namespace fw {

enum class Key { Up, Down, Left, Right, Enter, Space, Escape, Backspace, Tab, Digit1, Digit2, Digit3, Digit4, P, Back };

// Held down, only the arrows repeat (the cursor walks on); any other key acts once.
constexpr bool Repeats(Key k) { return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right; }

// "up", "enter", "1", "p", "back", ...
std::string_view KeyName(Key key);
std::optional<Key> KeyOfName(std::string_view name);
// Every key, in the order above.
inline constexpr Key kAllKeys[] = {Key::Up,     Key::Down,   Key::Left,   Key::Right,  Key::Enter,
                                   Key::Space,  Key::Escape, Key::Backspace, Key::Tab, Key::Digit1,
                                   Key::Digit2, Key::Digit3, Key::Digit4, Key::P,      Key::Back};

}  // namespace fw

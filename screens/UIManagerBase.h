// Base of every screen and popup: the template's keyed list looked up by key, a two-stage
// Init with a one-shot hook, and Close, which runs its hook and destroys the screen.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/KeyedList.h"

class UIManagerBase : public fw::Component {
public:
    using MyDictionay = std::pair<std::string, fw::BoundProperty>;

    // Seconds a screen opened over another ignores taps.
    static constexpr double kTapGuard = fw::kNewScreenTapGuard;

    std::function<void()> extraInit;
    std::function<void()> onClose;

    // The keyed list as authored in the template, in order.
    const std::vector<MyDictionay>& onSceneItems() const;
    // The first entry under `key`; throws "Dont contain this key : " + key when there is none.
    fw::BoundProperty& operator[](const std::string& key) { return GetPropertyFromList(key); }

    virtual void Close();
    virtual void RemoveTween(fw::SceneObject* target);

    // The screen the player sees on top (and whose buttons a finger would reach): the last
    // drawn open screen under the UI root; none while something else is over every screen
    // (a host's video) or no screen is open.
    static UIManagerBase* Top();
    // Presses its shown button of that handler (and argument, when not empty) as a tap would,
    // without the tap's guard; false when it shows no such button.
    bool PressButton(const std::string& handler, const std::string& arg = "");

    // The show pattern: load the template at `path`, instantiate it under the UI root at its
    // origin, name it, and hand back its screen component (not yet initialised).
    template <class T>
    static T* Instantiate(const std::string& path, const std::string& name) {
        return dynamic_cast<T*>(InstantiateBase(path, name));
    }

protected:
    virtual void Init();
    // Shows or hides the object of the bound property's target.
    void SetShown(const std::string& key, bool shown);

private:
    fw::BoundProperty& GetPropertyFromList(const std::string& key);
    static UIManagerBase* InstantiateBase(const std::string& path, const std::string& name);
};

// What closes `popup` when something that owns it ends (a level's attempt): nothing once it has
// closed by itself.
std::function<void()> Closer(UIManagerBase* popup);

// Raised by a look-up of a key the template lacks; nothing catches it in the game, so the
// operation that asked ends there and the frame goes on.
struct MissingKeyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

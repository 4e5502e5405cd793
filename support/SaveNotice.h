// Tells the player on screen when progress is not being stored (a read-only data folder, a full
// disk, another instance owning the save, a lock that cannot be used, a record the game refuses
// to store), once when it starts and once when saving works again; and, once, when a damaged
// save was found and kept aside.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/core/Widgets.h"

class SaveNotice : public fw::Component {
public:
    static constexpr float kShowSeconds = 5.0f;
    // Keys of the text table.
    static inline const std::string kNotSaving = "save.not_saving";
    static inline const std::string kOtherInstance = "save.other_instance";
    static inline const std::string kLockUnusable = "save.lock_unusable";
    static inline const std::string kSavingAgain = "save.saving_again";
    static inline const std::string kRefused = "save.refused";          // no args
    static inline const std::string kKeptAside = "save.kept_aside";     // {0}: where it was kept
    static inline const std::string kPartlyKept = "save.partly_kept";   // {0}: where it was kept

    // The text on screen now (in the language shown), empty when none.
    std::string Shown() const;
    // Shows the text of `key` for a while, after what is showing now; a text already waiting
    // or showing is not queued twice.
    void Tell(const std::string& key, const std::vector<std::string>& args = {});

protected:
    void Awake() override;
    void Update() override;

private:
    struct Message {
        std::string key;
        std::vector<std::string> args;
        bool operator==(const Message&) const = default;
    };
    void ShowFront();
    fw::Label* label_ = nullptr;
    fw::Settings::Storage told_ = fw::Settings::Storage::Ok;
    bool damageTold_ = false;
    std::deque<Message> queue_;  // the front one shows while left_ > 0
    float left_ = 0;
};

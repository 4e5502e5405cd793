// Tells the player on screen when progress is not being stored (a read-only data folder, a full
// disk, another instance owning the save), once when it starts and once when saving works again.
#pragma once
#include <string>

#include "platform/core/Settings.h"
#include "platform/core/Widgets.h"

class SaveNotice : public fw::Component {
public:
    static constexpr float kShowSeconds = 5.0f;
    // Keys of the text table.
    static inline const std::string kNotSaving = "save.not_saving";
    static inline const std::string kOtherInstance = "save.other_instance";
    static inline const std::string kSavingAgain = "save.saving_again";

    // The text on screen now (in the language shown), empty when none.
    std::string Shown() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void Show(const std::string& key);
    fw::Label* label_ = nullptr;
    fw::Settings::Storage told_ = fw::Settings::Storage::Ok;
    float left_ = 0;
};

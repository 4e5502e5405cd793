// Tells the player on screen when progress is not being stored (a read-only data folder, a full
// disk, another instance owning the save), once when it starts and once when saving works again.
#pragma once
#include <string>

#include "platform/core/Settings.h"
#include "platform/core/Widgets.h"

class SaveNotice : public fw::Component {
public:
    static constexpr float kShowSeconds = 5.0f;
    static inline const std::string kNotSaving = "进度无法保存：存档写入失败";
    static inline const std::string kOtherInstance = "另一个游戏正在使用存档，本局进度不会保存";
    static inline const std::string kSavingAgain = "存档恢复正常，进度已保存";

    // The text on screen now, empty when none.
    std::string Shown() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void Show(const std::string& text);
    fw::Label* label_ = nullptr;
    fw::Settings::Storage told_ = fw::Settings::Storage::Ok;
    float left_ = 0;
};

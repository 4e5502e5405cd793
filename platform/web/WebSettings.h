// Stored settings in the page's localStorage, under keys of our own prefix. Values are kept
// in memory too: when the browser refuses a write (private mode, full quota) the game goes on
// with what it has, says so in the log, and the next write that succeeds stores it all.
#pragma once
#include <map>
#include <string>

#include "platform/core/Settings.h"

namespace fw {

class WebSettings : public Settings {
public:
    static constexpr const char* kPrefix = "cubefall:";
    // Reads every key of ours that the page's storage holds.
    WebSettings();
    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    // Removes only our keys; whatever else the site keeps stays.
    void DeleteAll() override;
    // False while the last write was refused.
    bool stored() const { return unstored_.empty(); }

private:
    void Flush();
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> unstored_;  // keys whose last write was refused
    bool refusing_ = false;                 // said once until a write succeeds again
};

}  // namespace fw

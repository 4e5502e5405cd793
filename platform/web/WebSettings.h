// Stored settings in the page's localStorage, under keys of our own prefix. Every write goes
// through at once (the game writes at its save points). Values are kept in memory too: when the
// browser refuses a write (private mode, full quota, storage disabled) the game goes on with what
// it has, the player is told (StorageState), and the next save point stores it all.
// One tab writes at a time: the page's save lock (web/page.js, settled before the game starts)
// says whether this tab holds it; a tab without it stores nothing and says so.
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
    Storage StorageState() const override;
    std::string StorageProblem() const override { return problem_; }
    // False while some value is only in memory.
    bool stored() const { return unstored_.empty(); }
    // The page's save lock changed hands (this tab handed it over): the notice follows.
    void LockChanged() { Flush(); }

private:
    bool Owner() const;
    void Flush();
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> unstored_;  // keys whose value is not in storage yet
    std::string problem_;                   // why the last write was refused; empty when fine
    bool readFailed_ = false;               // what storage holds is unknown for this visit
};

}  // namespace fw

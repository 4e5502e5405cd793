// Stored settings in one JSON file. Every write is atomic (temporary file, flush, rename), so a
// crash or power cut keeps the previous state. A damaged file is moved aside, never deleted.
#pragma once
#include <string>

#include "platform/core/Settings.h"

namespace fw {

class FileSettings : public Settings {
public:
    explicit FileSettings(std::string path);
    bool HasKey(const std::string& key) const override { return mem_.HasKey(key); }
    std::string GetString(const std::string& key, const std::string& fallback) const override {
        return mem_.GetString(key, fallback);
    }
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    const std::string& path() const { return path_; }
    // False when the last write failed (disk full, no permission); the old file stays.
    bool lastWriteOk() const { return lastWriteOk_; }

    // The user's data folder for the game: $XDG_DATA_HOME/cubefall, else ~/.local/share/cubefall.
    static std::string DefaultFolder();

private:
    void Write();
    std::string path_;
    MemorySettings mem_;
    bool lastWriteOk_ = true;
};

}  // namespace fw

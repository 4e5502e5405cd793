// Stored settings in one JSON file. Every write is atomic (a temporary file of its own, flush,
// rename), so a crash or power cut keeps the previous state. A damaged file is moved aside, never
// deleted. One instance at a time writes a data folder: a second one plays from what it read
// and stores nothing.
#pragma once
#include <string>

#include "platform/core/Settings.h"

namespace fw {

class FileSettings : public Settings {
public:
    // A settings file larger than this is not ours; it is moved aside unread.
    static constexpr long long kMaxFileSize = 1 << 20;

    explicit FileSettings(std::string path);
    ~FileSettings() override;
    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;

    bool HasKey(const std::string& key) const override { return mem_.HasKey(key); }
    std::string GetString(const std::string& key, const std::string& fallback) const override {
        return mem_.GetString(key, fallback);
    }
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    Storage StorageState() const override {
        if (otherInstance_) return Storage::OtherInstance;
        if (lockUnusable_) return folderReadOnly_ ? Storage::Failing : Storage::LockUnusable;
        return problem_.empty() ? Storage::Ok : Storage::Failing;
    }
    std::string StorageProblem() const override { return problem_; }
    Damage FoundDamaged() const override { return damage_; }

    const std::string& path() const { return path_; }
    // False when the last write failed (disk full, no permission, another instance); the old file stays.
    bool lastWriteOk() const { return problem_.empty(); }
    // True when another instance holds the data folder: nothing is written. (A lock that cannot
    // be used at all writes nothing either, until it can: StorageState says LockUnusable.)
    bool sharedReadOnly() const { return otherInstance_; }

    // The values of a settings text. Entries that are not text are dropped and named in `why`
    // (the rest are kept); a text damaged past JSON keeps the entries that still read, a line
    // each, and says so in `why`; false when nothing of it reads as a JSON object.
    static bool ParseText(const std::string& text, MemorySettings& out, std::string* why);
    // The text Write stores for these values.
    static std::string FormatText(const MemorySettings& values);

    // Whether `name` is one of the temporary files Write makes for the settings file `settingsName`.
    static bool IsOwnTemporary(const std::string& name, const std::string& settingsName);

    // The user's data folder for the game: $XDG_DATA_HOME/cubefall (when absolute), else
    // ~/.local/share/cubefall, else cubefall-data in the working folder (as an absolute path).
    // `note` says what the player should hear of: an ignored XDG_DATA_HOME, no HOME.
    static std::string DefaultFolder(std::string* note = nullptr);

private:
    bool TakeLock();
    void Read();
    void KeepAside(const std::string& why, bool move);
    void RemoveStaleTemporaries();
    void Write();
    std::string path_;
    MemorySettings mem_;
    std::string problem_;
    int lockFd_ = -1;
    bool otherInstance_ = false;
    bool lockUnusable_ = false;
    bool folderReadOnly_ = false;  // the reason the lock cannot be opened
    // A damaged file found while the lock could not be taken: kept aside by the first write.
    std::string pendingAside_;
    bool pendingMove_ = false;
    Damage damage_;
    unsigned tmpCounter_ = 0;
};

}  // namespace fw

// Stored settings: string values under string keys. Backends decide where they live.
#pragma once
#include <map>
#include <string>

namespace fw {

class Settings {
public:
    virtual ~Settings() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Whether set values reach lasting storage, for telling the player when they do not.
    // LockUnusable: whether another instance owns the store cannot be told, so nothing is written.
    enum class Storage { Ok, Failing, OtherInstance, LockUnusable };
    virtual Storage StorageState() const { return Storage::Ok; }
    // What went wrong, for the log (empty when Ok).
    virtual std::string StorageProblem() const { return {}; }
    // A damaged store found at the start and kept for the player: under which name (empty when
    // none), and whether what could be read of it is still in use.
    struct Damage {
        std::string keptAs;
        bool partly = false;
    };
    virtual Damage FoundDamaged() const { return {}; }
};

class MemorySettings : public Settings {
public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    std::string GetString(const std::string& key, const std::string& fallback) const override {
        auto it = values_.find(key);
        return it == values_.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override { values_[key] = value; }
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    const std::map<std::string, std::string>& Values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace fw

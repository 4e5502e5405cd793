// Stores the player record as one Base64 text under "savedata" in the scene's stored settings,
// and reads it back. An unreadable text is never thrown away: it is kept under
// "savedata.damaged" and the game starts from the default record.
#pragma once
#include <optional>
#include <string>

#include "game/GameData.h"
#include "platform/core/Object.h"

namespace fw {
class Settings;
}

class SaveManager : public fw::Component {
public:
    // Where an unreadable "savedata" text is kept; only the newest one is kept.
    static inline const std::string damagedKey = "savedata.damaged";
    static constexpr int maxLevel = GameData::maxLevel;

    // Stores the record. A record that Load would refuse is not stored, so the last good one stays.
    void Save(const GameData& dataToSave);
    // The stored record, or the default one when nothing readable is stored.
    GameData Load();
    // Whether the last Load found a record stored (readable or not): false on a first start.
    bool RecordFound() const { return recordFound_; }

    // The text to store: Base64 of the record's portable binary form.
    static std::string SerializeProperties(const GameData& dataToSave);
    // The record at the start of `content` (what follows it is ignored), or nothing when
    // `content` holds no readable, valid GameData; `why` then says what is wrong.
    static std::optional<GameData> DeserializeProperties(const std::string& content, std::string* why = nullptr);
    // The record in `bytes` (an archive, not Base64). The checksum test can be skipped so that
    // the loader's fuzzer reaches the fields behind it.
    static std::optional<GameData> ReadRecord(const std::string& bytes, bool verifyChecksum, std::string* why = nullptr);
    // Empty when the game can play from the record, else what would break it.
    static std::string Validate(const GameData& data);

private:
    // A stored key one flipped bit away from saveKey, or empty.
    std::string NearMissKey(const fw::Settings& settings) const;
    void KeepDamaged(const std::string& content, const std::string& why);

    const std::string saveKey = "savedata";
    bool recordFound_ = false;
};

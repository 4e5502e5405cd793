// The player record in stored settings: cereal's portable binary form with class versions,
// as Base64 text. Reading parses into a staging record and validates it before anyone sees it.
#include "game/SaveManager.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/external/base64.hpp>

#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "support/MyDebug.h"
#include "support/SaveNotice.h"

static_assert(sizeof(int) == 4, "the record stores its numbers as 32-bit");

// Version 0 records end after highScore; their sound switches keep the default (on).
// From version 2 the record comes after a header, "CF" and a CRC-32 of the record's bytes, so a
// flipped bit is caught instead of loading as another diamond balance or board. The header is
// outside the record, so no flip inside it can pass a record off as an older, unchecked one.
static constexpr std::uint32_t kGameDataVersion = 2;
static constexpr std::uint32_t kCubeDataVersion = 0;
CEREAL_CLASS_VERSION(GameData, kGameDataVersion)
CEREAL_CLASS_VERSION(CubeData, kCubeDataVersion)

namespace {

// The version of the last GameData read: checked records must be of a checked version.
thread_local std::uint32_t tReadVersion = 0;

const std::string kMagic = "CF";
constexpr size_t kHeaderSize = 6;  // magic, CRC-32 little-endian

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Thrown while reading; the message ends up in the log line.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void CheckVersion(const char* type, std::uint32_t version, std::uint32_t known) {
    if (version > known)
        throw Unreadable(std::string(type) + " version " + std::to_string(version) + " is newer than this game");
}

// Read through a byte: a bool holding anything but 0 or 1 is undefined behaviour.
template <class Archive>
bool LoadBool(Archive& ar, const char* field) {
    std::uint8_t b = 0;
    ar(b);
    if (b > 1) throw Unreadable(std::string(field) + " is not a switch");
    return b == 1;
}

// Canonical Base64 only (standard alphabet, "=" padding, no line breaks): cereal's decoder
// would silently stop at the first stray character and read half a record.
bool IsBase64(const std::string& s) {
    if (s.size() % 4 != 0) return false;
    size_t pad = 0;
    if (!s.empty() && s.back() == '=') pad = s.size() >= 2 && s[s.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i + pad < s.size(); ++i)
        if (cereal::base64::chars.find(s[i]) == std::string::npos) return false;
    return true;
}

}  // namespace

// Free functions in the record types' own (global) namespace, where cereal looks for them;
// static so they stay private to this file.
template <class Archive>
static void save(Archive& ar, const CubeData& c, std::uint32_t) {
    ar(c.color, c.row, c.column);
}

template <class Archive>
static void load(Archive& ar, CubeData& c, std::uint32_t version) {
    CheckVersion("CubeData", version, kCubeDataVersion);
    ar(c.color, c.row, c.column);
}

template <class Archive>
static void save(Archive& ar, const GameData& d, std::uint32_t) {
    ar(d.diamond, d.item1Count, d.item2Count, d.item3Count, d.lastLevel, d.lastScore);
    ar(cereal::make_size_tag(static_cast<cereal::size_type>(d.lastData.size())));
    for (const CubeData& c : d.lastData) ar(c);
    ar(d.highScore, d.sound, d.music);
}

template <class Archive>
static void load(Archive& ar, GameData& d, std::uint32_t version) {
    CheckVersion("GameData", version, kGameDataVersion);
    tReadVersion = version;
    ar(d.diamond, d.item1Count, d.item2Count, d.item3Count, d.lastLevel, d.lastScore);
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    // One record at a time: a damaged count runs out of bytes instead of reserving memory for it.
    d.lastData.clear();
    for (cereal::size_type i = 0; i < count; ++i) {
        CubeData c;
        ar(c);
        d.lastData.push_back(c);
    }
    ar(d.highScore);
    if (version >= 1) {
        d.sound = LoadBool(ar, "sound");
        d.music = LoadBool(ar, "music");
    }
}

std::string SaveManager::SerializeProperties(const GameData& dataToSave) {
    std::ostringstream out(std::ios::binary);
    {
        // Little-endian always, so the same record gives the same text on every machine.
        cereal::PortableBinaryOutputArchive ar(out, cereal::PortableBinaryOutputArchive::Options::LittleEndian());
        ar(dataToSave);
    }
    const std::string record = out.str();
    const std::uint32_t crc = Crc32(record);
    std::string bytes = kMagic;
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((crc >> (8 * k)) & 0xFF);
    bytes += record;
    return cereal::base64::encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<GameData> SaveManager::DeserializeProperties(const std::string& content, std::string* why) {
    if (!IsBase64(content)) {
        if (why) *why = "not Base64 text";
        return std::nullopt;
    }
    return ReadRecord(cereal::base64::decode(content), true, why);
}

std::optional<GameData> SaveManager::ReadRecord(const std::string& bytes, bool verifyChecksum, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<GameData> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const bool checked = bytes.compare(0, kMagic.size(), kMagic) == 0;
    if (checked && bytes.size() < kHeaderSize) return fail("cut record");
    const std::string record = checked ? bytes.substr(kHeaderSize) : bytes;
    // The archive's first byte says the byte order (0 big, 1 little); anything else is not ours.
    if (record.empty() || static_cast<unsigned char>(record[0]) > 1) return fail("not a saved record");
    GameData staged;
    try {
        std::istringstream in(record, std::ios::binary);
        cereal::PortableBinaryInputArchive ar(in);
        tReadVersion = 0;
        ar(staged);
        if (checked != (tReadVersion >= 2))
            return fail(checked ? "an old record version behind a checksum" : "a checked record version without its checksum");
        if (checked && verifyChecksum) {
            std::uint32_t stored = 0;
            for (int k = 0; k < 4; ++k) stored |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 + k])) << (8 * k);
            const std::streamoff end = in.tellg();
            if (end < 0 || stored != Crc32(record.substr(0, static_cast<size_t>(end)))) return fail("checksum mismatch");
        }
    } catch (const std::exception& e) {
        return fail(std::string("unreadable record: ") + e.what());
    }
    if (std::string fault = Validate(staged); !fault.empty()) return fail(fault);
    return staged;
}

std::string SaveManager::Validate(const GameData& data) {
    // Only what play can use: a negative level picks a colour grade outside its table, and every
    // number stays far enough below the int limit that the next clear or grant cannot wrap it.
    auto range = [](const char* field, int value, int hi) -> std::string {
        if (value >= 0 && value <= hi) return {};
        return std::string(field) + " " + std::to_string(value) + " is out of range";
    };
    for (std::string fault : {range("diamond", data.diamond, GameData::maxDiamond),
                              range("item1Count", data.item1Count, GameData::maxItemCount),
                              range("item2Count", data.item2Count, GameData::maxItemCount),
                              range("item3Count", data.item3Count, GameData::maxItemCount),
                              range("lastLevel", data.lastLevel, GameData::maxLevel),
                              range("lastScore", data.lastScore, GameData::maxScore),
                              range("highScore", data.highScore, GameData::maxScore)})
        if (!fault.empty()) return fault;
    // A board has at most one block a cell; the board build checks each record's cell and colour.
    if (data.lastData.size() > 100) return "lastData holds " + std::to_string(data.lastData.size()) + " blocks";
    return {};
}

void SaveManager::Save(const GameData& dataToSave) {
    if (std::string fault = Validate(dataToSave); !fault.empty()) {
        MyDebug::Log("Error: " + saveKey + " not saved-> " + fault);
        // Never silent: the player hears that progress is not being kept.
        if (SaveNotice* notice = scene().FindComponent<SaveNotice>()) notice->Tell(SaveNotice::kRefused);
        return;
    }
    fw::Settings* settings = scene().settings;
    if (!settings) {
        MyDebug::Log("Error: " + saveKey + " not saved-> no stored settings");
        return;
    }
    settings->SetString(saveKey, SerializeProperties(dataToSave));
    MyDebug::Log("SAVE DATA");
}

GameData SaveManager::Load() {
    GameData data;
    recordFound_ = false;
    fw::Settings* settings = scene().settings;
    if (!settings) {
        MyDebug::Log("Error: " + saveKey + " does not exist-> set default value ");
        return data;
    }
    std::string key = saveKey;
    if (!settings->HasKey(key)) {
        // A flipped bit in the key name would otherwise start a new player without a word.
        key = NearMissKey(*settings);
        if (key.empty()) {
            MyDebug::Log("Error: " + saveKey + " does not exist-> set default value ");
            return data;
        }
    }
    recordFound_ = true;
    const std::string content = settings->GetString(key);
    std::string why;
    if (std::optional<GameData> stored = DeserializeProperties(content, &why)) {
        if (key != saveKey) MyDebug::Log("Error: " + saveKey + " found under " + key + "-> loaded from there");
        return *stored;
    }
    if (key != saveKey) why += ", stored under " + key;
    KeepDamaged(content, why);
    return data;
}

std::string SaveManager::NearMissKey(const fw::Settings& settings) const {
    for (size_t i = 0; i < saveKey.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string k = saveKey;
            k[i] = static_cast<char>(k[i] ^ (1 << bit));
            if (settings.HasKey(k)) return k;
        }
    return {};
}

// "savedata" itself is left alone: the next Save replaces it, and by then the text is kept here.
void SaveManager::KeepDamaged(const std::string& content, const std::string& why) {
    fw::Settings& settings = *scene().settings;
    if (!settings.HasKey(damagedKey) || settings.GetString(damagedKey) != content)
        settings.SetString(damagedKey, content);
    MyDebug::Log("Error: " + saveKey + " is damaged (" + why + ")-> kept as " + damagedKey + ", set default value ");
    // Only when it is kept on disk: an instance that cannot write is told that instead.
    if (settings.StorageState() != fw::Settings::Storage::Ok) return;
    if (SaveNotice* notice = scene().FindComponent<SaveNotice>()) notice->Tell(SaveNotice::kKeptAside, {damagedKey});
}

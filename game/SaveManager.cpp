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

static_assert(sizeof(int) == 4, "the record stores its numbers as 32-bit");

// Version 0 records end after highScore; their sound switches keep the default (on).
static constexpr std::uint32_t kGameDataVersion = 1;
static constexpr std::uint32_t kCubeDataVersion = 0;
CEREAL_CLASS_VERSION(GameData, kGameDataVersion)
CEREAL_CLASS_VERSION(CubeData, kCubeDataVersion)

namespace {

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
    const std::string bytes = out.str();
    return cereal::base64::encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<GameData> SaveManager::DeserializeProperties(const std::string& content, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<GameData> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!IsBase64(content)) return fail("not Base64 text");
    const std::string bytes = cereal::base64::decode(content);
    // The archive's first byte says the byte order (0 big, 1 little); anything else is not ours.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > 1) return fail("not a saved record");
    GameData staged;
    try {
        std::istringstream in(bytes, std::ios::binary);
        cereal::PortableBinaryInputArchive ar(in);
        ar(staged);
    } catch (const std::exception& e) {
        return fail(std::string("unreadable record: ") + e.what());
    }
    if (std::string fault = Validate(staged); !fault.empty()) return fail(fault);
    return staged;
}

std::string SaveManager::Validate(const GameData& data) {
    // A negative level picks a colour grade outside its table, a huge one overflows the target.
    // The board records are left to the board build, which falls back to a new board.
    if (data.lastLevel < 0 || data.lastLevel > maxLevel)
        return "lastLevel " + std::to_string(data.lastLevel) + " is out of range";
    return {};
}

void SaveManager::Save(const GameData& dataToSave) {
    if (std::string fault = Validate(dataToSave); !fault.empty()) {
        MyDebug::Log("Error: " + saveKey + " not saved-> " + fault);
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
    fw::Settings* settings = scene().settings;
    if (!settings || !settings->HasKey(saveKey)) {
        MyDebug::Log("Error: " + saveKey + " does not exist-> set default value ");
        return data;
    }
    const std::string content = settings->GetString(saveKey);
    std::string why;
    if (std::optional<GameData> stored = DeserializeProperties(content, &why)) return *stored;
    KeepDamaged(content, why);
    return data;
}

// "savedata" itself is left alone: the next Save replaces it, and by then the text is kept here.
void SaveManager::KeepDamaged(const std::string& content, const std::string& why) {
    fw::Settings& settings = *scene().settings;
    if (!settings.HasKey(damagedKey) || settings.GetString(damagedKey) != content)
        settings.SetString(damagedKey, content);
    MyDebug::Log("Error: " + saveKey + " is damaged (" + why + ")-> kept as " + damagedKey + ", set default value ");
}

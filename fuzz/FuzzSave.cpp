// The saved-record loader, then play continued from every record it accepts: whatever the
// validator lets through must never crash, wrap a number or leave a record that cannot be saved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzGame.h"
#include "game/SaveManager.h"
#include "tools/bot/AutoPlayer.h"

namespace {

void PlayFrom(const GameData& record, uint32_t seed) {
    auto settings = std::make_unique<fw::MemorySettings>();
    fw::MemorySettings& stored = *settings;
    settings->SetString("savedata", SaveManager::SerializeProperties(record));
    fuzz::Game game(std::move(settings), seed);
    AutoPlayer player(seed, {.itemChance = 0.15, .pauseChance = 0.02});
    game("frames 2");
    // A few dozen decisions: continue, clear, items, the level's end; then the program closes.
    for (int i = 0; i < 24; ++i) {
        const nlohmann::json state = game("state");
        for (const std::string& cmd : player.Decide(state)) game(cmd);
        game("advance 0.5");
    }
    game("quit");
    const std::string text = stored.GetString("savedata", "");
    std::string why;
    if (!SaveManager::DeserializeProperties(text, &why)) fuzz::Finding("the game saved a record it cannot read: " + why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // As stored text, and as the bytes under the Base64 with the checksum test skipped, so the
    // fields behind it are reached.
    SaveManager::DeserializeProperties(bytes);
    std::optional<GameData> record = SaveManager::ReadRecord(bytes, false);
    if (!record) return 0;
    if (!SaveManager::Validate(*record).empty()) fuzz::Finding("ReadRecord accepted a record Validate refuses");
    PlayFrom(*record, static_cast<uint32_t>(size));
    return 0;
}

// The saved-record loader, then play continued from every record it accepts, on values: whatever
// the validator lets through must never crash, wrap a number, break the board or leave a record
// that cannot be saved. No scene is booted, so an input costs microseconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/LevelRules.h"
#include "fuzz/FuzzGame.h"
#include "game/SaveManager.h"

namespace {

// The level a continued game starts from this record, as the controller and the build make it.
rules::LevelState Continued(const GameData& record, fw::Random& random) {
    rules::LevelState s;
    s.level = record.lastLevel;
    s.score = s.originalScore = record.lastScore;
    s.target = rules::TargetFor(s.level);
    if (!record.lastData.empty() && Board::Validate(record.lastData).empty()) {
        s.board = Board::FromRecords(record.lastData);
    } else {
        std::array<int, 5> counts{20, 20, 20, 20, 20};
        std::array<float, 5> tendency{};
        tendency.fill(random.Range(-1.f, 1.f));
        s.board = rules::Generate(counts, tendency, random);
        for (int n : counts)
            if (n != 0) fuzz::Finding("generation left colours unplaced");
    }
    s.placed = true;
    return s;
}

void Check(const rules::LevelState& s, const GameData& record) {
    if (std::string fault = Board::Validate(s.board.Records()); !fault.empty()) fuzz::Finding("a move broke the board: " + fault);
    if (s.score < 0 || s.owed < 0 || s.owed > s.score) fuzz::Finding("the score went wrong: " + std::to_string(s.score));
    if (!s.Ended() && !rules::HasMove(s.board)) fuzz::Finding("a level goes on without a pair on its board");
    // What leaving now stores must be a record the game can read back.
    const rules::ResumePoint at = rules::ResumeFrom(s);
    GameData stored = record;
    stored.lastLevel = at.level;
    stored.lastScore = at.score;
    stored.lastData = at.keepsBoard ? at.board.Records() : std::vector<CubeData>{};
    if (std::string fault = SaveManager::Validate(stored); !fault.empty()) fuzz::Finding("the game would store a record it refuses: " + fault);
}

void PlayFrom(const GameData& record, uint32_t seed) {
    fw::Random random(seed);
    rules::LevelState s = Continued(record, random);
    if (!rules::HasMove(s.board)) {
        rules::Outcome end;
        end.state = s;
        rules::EndLevel(end);
        s = end.state;
    }
    // A few dozen moves: mostly taps on the largest group, now and then an item.
    for (int i = 0; i < 40 && !s.Ended(); ++i) {
        Check(s, record);
        rules::Move move;
        const int dice = random.Range(0, 20);
        const Block& any = s.board[random.Range(0, s.board.size())];
        if (dice == 0) move = {rules::Move::Kind::Bomb, any.cell()};
        else if (dice == 1) move = {rules::Move::Kind::SwitchColour, any.cell(), random.Range(1, 6)};
        else if (dice == 2) move = {rules::Move::Kind::Shuffle};
        else if (dice == 3) move = {rules::Move::Kind::Tap, any.cell()};
        else move = {rules::Move::Kind::Tap, rules::HintGroup(s.board).front()};
        const rules::Outcome out = rules::Apply(s, move, random);
        if (out.acted) s = out.state;
        s.owed = 0;  // every star lands before the next move
    }
    Check(s, record);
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

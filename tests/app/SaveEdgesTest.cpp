// The save at the game's edges, through seeded headless games: the last level and the top score
// stay storable on every way out, and the player is told when a save is refused, a damaged save
// was kept aside, or the data folder's lock cannot be used.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/GameFixture.h"
#include "game/SaveManager.h"
#include "platform/core/Settings.h"
#include "platform/desktop/FileSettings.h"
#include "support/SaveNotice.h"
#include "support/Texts.h"

namespace {

namespace fs = std::filesystem;

// Settings the test keeps when the game that used them is gone.
class SharedSettings : public fw::Settings {
public:
    explicit SharedSettings(fw::MemorySettings& store) : store_(store) {}
    bool HasKey(const std::string& key) const override { return store_.HasKey(key); }
    std::string GetString(const std::string& key, const std::string& fallback) const override {
        return store_.GetString(key, fallback);
    }
    void SetString(const std::string& key, const std::string& value) override { store_.SetString(key, value); }
    void DeleteKey(const std::string& key) override { store_.DeleteKey(key); }
    void DeleteAll() override { store_.DeleteAll(); }

private:
    fw::MemorySettings& store_;
};

class SaveEdgesTest : public GameFixture {
protected:
    void SetUp() override {}  // each test boots on the settings it needs

    void BootOn(fw::MemorySettings& store, uint32_t seed = 3) { Boot(seed, std::make_unique<SharedSettings>(store)); }
    nlohmann::json Notice() { return driver->Handle("state")["notice"]; }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Closes the program as the player does; the destroy handling saves.
    void Leave() {
        driver.reset();
        game.reset();
    }
};

// At the last level a won level is played again at that level, and a score at the top stays
// there with the level-end reward: each way out stores a record the next start can read.
TEST_F(SaveEdgesTest, TheLastLevelAndTheTopScoreStayStorableOnEveryWayOut) {
    struct Case {
        const char* when;
        double after;  // seconds after the last clear
    };
    const Case cases[] = {
        {"while the dead board is swept", 1.0},
        {"once the level is won, the reward still flying", 2.4},
        {"once the reward has landed", 4.0},
        {"on the last level again", 8.0},
    };
    const int startScore = GameData::maxScore - 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fw::MemorySettings store;
        GameData record;
        record.lastLevel = GameData::maxLevel;
        record.lastScore = startScore;  // past the target: the level is won once its board ends
        record.diamond = 100;
        store.SetString("savedata", SaveManager::SerializeProperties(record));
        BootOn(store);
        Advance(1);
        Press("MainMenuPanel", "LoadGame");
        Advance(0.5);
        Settle();
        ASSERT_EQ(gm()->gameStatus->currentLevel, GameData::maxLevel);
        PutBoard({"RRGB"});
        Tap(0, 0);  // two blocks stay, no pair: the level ends
        Advance(c.after);
        EXPECT_LE(gm()->gameStatus->currentLevel, GameData::maxLevel);
        EXPECT_LE(gm()->gameStatus->currentScore, GameData::maxScore);
        Leave();
        std::string why;
        const std::optional<GameData> stored = SaveManager::DeserializeProperties(store.GetString("savedata", ""), &why);
        ASSERT_TRUE(stored) << why;
        EXPECT_EQ(stored->lastLevel, GameData::maxLevel);
        // The clear and the reward are in, capped at the top.
        EXPECT_EQ(stored->lastScore, GameData::maxScore);
        EXPECT_FALSE(Logged("not saved")) << "a refused save";
    }
}

TEST_F(SaveEdgesTest, ARefusedSaveIsToldOnScreen) {
    fw::MemorySettings store;
    BootOn(store);
    Advance(1);
    EXPECT_TRUE(Notice().is_null());
    GameData bad;
    bad.lastLevel = GameData::maxLevel + 1;
    gm()->saveManager->Save(bad);
    Frames(1);
    EXPECT_EQ(Notice(), Tr(SaveNotice::kRefused));
    EXPECT_FALSE(store.HasKey("savedata"));
    Leave();
}

class SaveEdgesFileTest : public SaveEdgesTest {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / ("cubefall-edges-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.json").string();
    }
    void TearDown() override {
        GameFixture::TearDown();
        fs::remove_all(dir);
    }
    void BootOnFile() { Boot(3, std::make_unique<fw::FileSettings>(path)); }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string KeptAside() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find("damaged") != std::string::npos) return e.path().filename().string();
        return {};
    }
    fs::path dir;
    std::string path;
};

TEST_F(SaveEdgesFileTest, ADamagedSaveKeptAsideIsToldOnceWithItsName) {
    GameData record;
    record.lastLevel = 4;
    const std::string good = SaveManager::SerializeProperties(record);
    struct Case {
        const char* what;
        std::string file;
        std::string key;      // the text shown
        bool fileKept;        // else the record, under savedata.damaged
        int levelAfterwards;  // the record the game plays from
    };
    const Case cases[] = {
        {"a file that is no JSON", "{\"savedata\": \"" + good, SaveNotice::kKeptAside, true, 0},
        {"a bad byte in another line", "{\n \"lang\": \"z\xffh\",\n \"savedata\": \"" + good + "\"\n}", SaveNotice::kPartlyKept, true, 4},
        {"a damaged record", "{\"savedata\": \"AAAA" + good.substr(4) + "\"}", SaveNotice::kKeptAside, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(path, std::ios::binary) << c.file;
        BootOnFile();
        Frames(2);
        EXPECT_EQ(gm()->gameData.lastLevel, c.levelAfterwards);
        const std::string kept = c.fileKept ? KeptAside() : SaveManager::damagedKey;
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(Notice(), Tr(c.key, {kept}));
        Advance(SaveNotice::kShowSeconds + 0.5);
        EXPECT_TRUE(Notice().is_null());
        Leave();
        // The next start finds nothing damaged: it says nothing.
        BootOnFile();
        Frames(2);
        EXPECT_TRUE(Notice().is_null()) << Notice().dump();
        Leave();
    }
}

TEST_F(SaveEdgesFileTest, AnUnusableLockIsToldAndNothingIsWritten) {
    GameData record;
    record.lastLevel = 2;
    { fw::FileSettings(path).SetString("savedata", SaveManager::SerializeProperties(record)); }
    const std::string before = Read(path);
    fs::remove(path + ".lock");
    fs::create_directory(path + ".lock");
    BootOnFile();
    Frames(2);
    EXPECT_EQ(Notice(), Tr(SaveNotice::kLockUnusable));
    Press("MainMenuPanel", "NewGame");  // level 1 over the stored level 2...
    Advance(3);
    Leave();
    EXPECT_EQ(Read(path), before);  // ...is never written
}

}  // namespace

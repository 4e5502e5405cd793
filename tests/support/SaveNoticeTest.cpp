// The player is told on screen when progress stops reaching the disk, and again when it does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/desktop/FileSettings.h"
#include "support/Texts.h"
#include "platform/headless/RecordingAudio.h"
#include "support/SaveNotice.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    explicit Game(const std::string& path) {
        auto rec = std::make_unique<fw::RecordingAudio>();
        fw::RecordingAudio& audio = *rec;
        GameOptions options;
        options.seed = 5;
        options.seeded = true;
        auto file = std::make_unique<fw::FileSettings>(path);
        settings = file.get();
        scene = std::make_unique<GameScene>(options, std::move(file), std::move(rec));
        driver = std::make_unique<HeadlessDriver>(*scene, audio, 1.0 / 60);
    }
    nlohmann::json notice() { return driver->Handle("state")["notice"]; }
    void Run(const std::string& c) { driver->Handle(c); }
    fw::FileSettings* settings = nullptr;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessDriver> driver;
};

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("cubefall-notice-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        old = fw::Log::SetSink([](const std::string&) {});
    }
    void TearDown() override {
        fw::Log::SetSink(std::move(old));
        fs::remove_all(dir);
    }
    fs::path dir;
    fw::Log::Sink old;
};

TEST_F(SaveNoticeTest, AFailingSaveIsToldOnceAndItsRecoveryToo) {
    Game game((dir / "settings.json").string());
    game.Run("advance 1");
    EXPECT_TRUE(game.notice().is_null());
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = before;
    tiny.rlim_cur = 8;  // a full disk, as the write sees it
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    game.Run("press MainMenuPanel NewGame");
    game.Run("advance 3");
    game.Run("press MainGamePanel Pause");
    game.Run("advance 1");
    game.Run("press PausePopup BackToMenu");  // a save point
    game.Run("frames 2");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(game.settings->StorageState(), fw::Settings::Storage::Failing);
    EXPECT_EQ(game.notice(), Tr(SaveNotice::kNotSaving));
    game.Run("advance 6");
    EXPECT_TRUE(game.notice().is_null());  // shown for a while, not for ever
    game.Run("press MainMenuPanel LoadGame");
    game.Run("advance 3");
    game.Run("press MainGamePanel Pause");
    game.Run("advance 1");
    game.Run("press PausePopup BackToMenu");
    game.Run("frames 2");
    EXPECT_EQ(game.notice(), Tr(SaveNotice::kSavingAgain));
}

TEST_F(SaveNoticeTest, ASecondInstanceSaysItWillNotSave) {
    // The first instance: its settings hold the folder's lock.
    fw::FileSettings first((dir / "settings.json").string());
    first.SetString("savedata", "the first one's");
    Game second((dir / "settings.json").string());
    second.Run("frames 2");
    EXPECT_EQ(second.notice(), Tr(SaveNotice::kOtherInstance));
    second.Run("quit");  // closing saves, but not over the first's record
    first.SetString("more", "x");
    EXPECT_TRUE(first.lastWriteOk());
    // What is on disk is still the first one's (read by a third, read-only instance).
    EXPECT_EQ(fw::FileSettings((dir / "settings.json").string()).GetString("savedata", ""), "the first one's");
}

}  // namespace

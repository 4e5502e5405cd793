// The save a backend without a clean exit (the page) makes when it is hidden: what the
// destroy handling stores, with the running game left as it is.
#include "tests/common/GameFixture.h"

#include "platform/core/Settings.h"

namespace {

class SaveSnapshotTest : public GameFixture {};

TEST_F(SaveSnapshotTest, StoresWhatClosingStoresAndLeavesTheGameAlone) {
    ASSERT_TRUE(driver->Handle("press MainMenuPanel NewGame")["ok"].get<bool>());
    Advance(3);
    ASSERT_TRUE(GameManager::isGaming());
    const GameData before = gm()->gameData;
    const auto board = driver->Handle("state")["board"];

    gm()->SaveSnapshot();
    const std::string snapshot = game->settings()->GetString("savedata");
    ASSERT_FALSE(snapshot.empty());
    // The in-memory record and the game are untouched: the level goes on.
    EXPECT_EQ(gm()->gameData.lastLevel, before.lastLevel);
    EXPECT_EQ(gm()->gameData.lastScore, before.lastScore);
    EXPECT_EQ(gm()->gameData.lastData, before.lastData);
    EXPECT_TRUE(GameManager::isGaming());
    EXPECT_EQ(driver->Handle("state")["board"], board);

    // Closing now stores the very same text.
    driver.reset();
    game->Shutdown();
    EXPECT_EQ(game->settings()->GetString("savedata"), snapshot);
}

TEST_F(SaveSnapshotTest, InTheMenuStoresTheRecordAsItIs) {
    gm()->SaveSnapshot();
    const std::string snapshot = game->settings()->GetString("savedata");
    ASSERT_FALSE(snapshot.empty());
    driver.reset();
    game->Shutdown();
    EXPECT_EQ(game->settings()->GetString("savedata"), snapshot);
}

}  // namespace

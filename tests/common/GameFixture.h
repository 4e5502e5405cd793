// Boots the whole game scene headless with a fixed seed, and puts boards on it from
// pictures (rows top first, one letter a colour: R Y G B P, '.' for empty).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/GameStatus.h"
#include "platform/core/Pool.h"
#include "platform/headless/RecordingAudio.h"
#include "support/MyDebug.h"
#include "support/Tools.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override { Boot(7); }
    void TearDown() override {
        driver.reset();
        game.reset();
        MyDebug::observer = nullptr;
    }

    // A new run with this seed; its settings in memory unless others are given.
    // `language` not empty: shown whatever the settings hold, as the driver's --lang.
    void Boot(uint32_t seed, std::unique_ptr<fw::Settings> settings = nullptr, const std::string& language = "") {
        driver.reset();
        game.reset();
        GameOptions options;
        options.seed = seed;
        options.seeded = true;
        if (!language.empty()) {
            options.language = language;
            options.languageForced = true;
        }
        auto rec = std::make_unique<fw::RecordingAudio>();
        audio = rec.get();
        if (!settings) settings = std::make_unique<fw::MemorySettings>();
        game = std::make_unique<GameScene>(options, std::move(settings), std::move(rec));
        driver = std::make_unique<HeadlessDriver>(*game, *audio, kStep);
        MyDebug::observer = [this](const std::string& s) { log.push_back(s); };
    }

    GameManager* gm() const { return game->game(); }
    CubeManager* cm() const { return gm()->cubeManager; }
    fw::Scene& scene() { return game->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene().Frame(kStep);
    }
    void Advance(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }

    // Rows are the lowest rows of the board, top first; shorter rows are padded with '.'.
    static std::string Picture(std::initializer_list<std::string> rows) {
        std::vector<std::string> all(10 - rows.size(), std::string(10, '.'));
        for (const std::string& r : rows) all.push_back(r + std::string(10 - r.size(), '.'));
        std::string out;
        for (size_t i = 0; i < all.size(); ++i) out += (i ? "/" : "") + all[i];
        return out;
    }

    // Puts the board on through the driver and runs frames until it is playable.
    void PutBoard(std::initializer_list<std::string> rows) {
        auto answer = driver->Handle("board " + Picture(rows));
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        log.clear();
        audio->played.clear();
    }

    // The board as the player sees it: lowest `n` rows, top first, trailing dots kept.
    std::vector<std::string> Rows(int n) const {
        std::vector<std::string> rows(n, std::string(10, '.'));
        for (Cube* c : cm()->AllCubeList)
            if (c->OnBoard() && c->row < n) rows[n - 1 - c->row][c->column] = ".RYGBP"[c->color];
        return rows;
    }

    // The score as if points had been scored: the display and the level agree on it.
    void SetScore(int score) {
        gm()->gameStatus->currentScore = score;
        gm()->level->SetScore(score);
    }
    // The level's numbers as if it had been reached with this score.
    void SetLevel(int level, int score) {
        GameStatus* st = gm()->gameStatus;
        st->currentLevel = level;
        st->targetScore = Tools::CalcTargetScoreByLevel(level);
        st->currentScore = st->originalScore = score;
        st->gameOverReward = 3800;
        gm()->level->StartValue(level, st->targetScore, score);
    }

    // Blocks shown in a column.
    size_t Height(int column) const {
        size_t h = 0;
        for (Cube* c : cm()->AllCubeList) h += c->column == column && c->OnBoard();
        return h;
    }

    Cube* At(int row, int column) const {
        for (Cube* c : cm()->AllCubeList)
            if (c->row == row && c->column == column && c->OnBoard()) return c;
        return nullptr;
    }

    void Tap(int row, int column) {
        Cube* c = At(row, column);
        ASSERT_NE(c, nullptr) << "no block at " << row << "," << column;
        scene().QueueTap(c->gameObject()->ref());
    }

    // Runs frames until the board is still again (or the time is up); returns the seconds taken.
    double Settle(double limit = 10) {
        const double start = scene().time();
        Frames(1);
        while (GameManager::cubeIsMoving() && scene().time() - start < limit) Frames(1);
        return scene().time() - start;
    }

    // Spawned effects of one template in the effects layer.
    std::vector<fw::SceneObject*> Effects(const std::string& name) {
        std::vector<fw::SceneObject*> out;
        for (auto& ch : gm()->uiSpawnPool->layer()->children())
            if (ch->name == name && gm()->uiSpawnPool->IsSpawned(ch.get())) out.push_back(ch.get());
        return out;
    }

    // Screens through the driver, as a player would use them.
    fw::SceneObject* Screen(const std::string& name) const { return driver->Screen(name); }
    void Drive(const std::string& command) {
        auto answer = driver->Handle(command);
        ASSERT_TRUE(answer["ok"].get<bool>()) << command << ": " << answer.dump();
        Frames(1);
    }
    // A player's finger: it lands once the screen takes taps (one that has just opened over
    // another ignores them for a moment).
    void Press(const std::string& screen, const std::string& handler, const std::string& arg = "") {
        WaitForTaps(screen);
        Drive("press " + screen + " " + handler + (arg.empty() ? "" : " " + arg));
    }
    void WaitForTaps(const std::string& screen) {
        if (fw::SceneObject* s = Screen(screen))
            while (scene().unscaledTime() + kStep + 1e-9 < s->TapsFrom()) Frames(1);
    }
    std::string Text(const std::string& screen, const std::string& key) {
        return driver->Handle("text " + screen + " " + key)["text"].get<std::string>();
    }
    bool Shown(const std::string& screen, const std::string& key) {
        return driver->Handle("text " + screen + " " + key)["shown"].get<bool>();
    }

    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (auto& p : audio->played) out.push_back(p);
        audio->played.clear();
        return out;
    }

    std::unique_ptr<GameScene> game;
    std::unique_ptr<HeadlessDriver> driver;
    fw::RecordingAudio* audio = nullptr;
    std::vector<std::string> log;
};

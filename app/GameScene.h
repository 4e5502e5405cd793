// Assembles the game's scene (camera, "UI Root" with the board and effect layers, the two
// pools with their templates, the game controller) on the backends it is given.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"

class GameManager;

struct GameOptions {
    uint32_t seed = 0;
    bool seeded = false;        // without a seed every run differs
    std::string dataDir;        // empty: settings in memory only
    std::string assetsDir;      // empty: the source tree's assets
    // Not empty: the sprite list read from this compact table (the page's, laid out at build
    // time) instead of the assets' sprites.json.
    std::string spriteTable;
    // Not empty: the templates as the build expanded them, read from this bundle instead of
    // expanding the sources (the page's; Resources::UseExpanded).
    std::string expandedTemplates;
    bool clearData = false;
    int testLevel = 0;
    // The language shown: the stored choice, else this one (from the system); with
    // languageForced this one whatever was stored.
    std::string language = "zh";
    bool languageForced = false;
    int channel = 0;            // not 0: the host announces this distribution channel at start
    // Test boards: with testData every level takes these colour counts; with testTendencySet
    // (or testData) every level takes this tendency.
    bool testData = false;
    std::array<int, 5> testColors{20, 20, 20, 20, 20};
    bool testTendencySet = false;
    float testTendency = 0;
    // The pools' templates come later, through LoadPools (the page draws its first frame sooner);
    // nothing may be spawned before they are all in.
    bool poolsLater = false;
};

// Registers every game component under its type name for the templates.
void RegisterGameComponents();

class GameScene {
public:
    // Takes the backends: settings, audio and host live as long as the scene. Without a
    // host the calls to it are recorded (fw::RecordingHost).
    GameScene(const GameOptions& options, std::unique_ptr<fw::Settings> settings,
              std::unique_ptr<fw::AudioDevice> audio, std::unique_ptr<fw::HostBridge> host = nullptr);
    ~GameScene();
    fw::Scene& scene() { return *scene_; }
    GameManager* game() const { return game_; }
    fw::AudioDevice* audio() const { return audio_.get(); }
    fw::Settings* settings() const { return settings_.get(); }
    fw::HostBridge* host() const { return host_.get(); }
    // The layer every screen stands in ("UI Root"), where a host may show its own overlays.
    fw::SceneObject* uiRoot() const { return uiRoot_.get(); }
    // Makes up to `instances` pooled objects ahead of need (a full board of blocks, the effects
    // of a big clear); false once the pools hold all they are meant to. Backends call it in
    // idle moments after the first frame, so no frame of play has to create them.
    bool Prewarm(int instances);
    // Cheap enough for every turn of a loop: a spawn took from a reserve, or a wish is new, so
    // Prewarm may have work again.
    bool PoolsWantMore() const;
    // Loads up to `templates` of the pools' templates still to come (GameOptions::poolsLater);
    // false once all are in.
    bool LoadPools(int templates);
    // Ends the run as the program's end does: every object is destroyed with its hooks.
    void Shutdown();

private:
    std::unique_ptr<fw::Settings> settings_;
    fw::Ref<fw::SceneObject> uiRoot_;
    std::unique_ptr<fw::AudioDevice> audio_;
    std::unique_ptr<fw::HostBridge> host_;
    std::unique_ptr<fw::Scene> scene_;
    GameManager* game_ = nullptr;
    std::vector<std::function<void()>> poolLoads_;  // still to come, in order
};

/*
 * Assembles a playable game on a fw::Scene: the constructor connects the services it is given,
 * loads sprites, texts and templates, builds the object tree, then boots the scene. Pool templates
 * are queued as closures in poolLoads_, which LoadPools runs in order, either inside the
 * constructor or later in portions. After that the frame loop calls Prewarm in its spare time and
 * asks PoolsWantMore whether to begin again. The scene holds plain pointers to services this class
 * owns, so Shutdown ends the scene before them.
 */
#include "app/GameScene.h"

#include "app/DataDir.h"
#include <algorithm>
#include <random>
#include <stdexcept>

#include "ads/AdManager.h"
#include "presentation/Cube.h"
#include "game/GameManager.h"
#include "presentation/GameViews.h"
#include "platform/core/Pool.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "platform/headless/RecordingHost.h"
#include "presentation/AutoRelase.h"
#include "presentation/BonusPopup.h"
#include "presentation/Effect_CubeLight.h"
#include "presentation/Effect_Lightning.h"
#include "presentation/Effect_Star.h"
#include "presentation/Effect_SwitchColor.h"
#include "presentation/MainGameUIManager.h"
#include "support/BlockPalette.h"
#include "screens/AdPopup.h"
#include "screens/GameOverPopup.h"
#include "screens/GiftPopup.h"
#include "screens/HowToPlayPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/PausePopup.h"
#include "screens/QuitPopup.h"
#include "screens/ScreenFocus.h"
#include "screens/WinPopup.h"
#include "support/SaveNotice.h"
#include "support/Texts.h"
#include "support/ShowFPS.h"

// The constructor runs this before it loads a template, so the names are known by then.
// GameManager, GameViews, AdManager and SaveNotice are not listed; the constructor adds them by
// type.
void RegisterGameComponents() {
    fw::ComponentRegistry::Register<Cube>("Cube");
    fw::ComponentRegistry::Register<AutoRelase>("AutoRelase");
    fw::ComponentRegistry::Register<Effect_CubeLight>("Effect_CubeLight");
    fw::ComponentRegistry::Register<Effect_Star>("Effect_Star");
    fw::ComponentRegistry::Register<Effect_Lightning>("Effect_Lightning");
    fw::ComponentRegistry::Register<BonusPopup>("BonusPopup");
    fw::ComponentRegistry::Register<ShowFPS>("ShowFPS");
    fw::ComponentRegistry::Register<MainMenuUIManager>("MainMenuUIManager");
    fw::ComponentRegistry::Register<MainGameUIManager>("MainGameUIManager");
    fw::ComponentRegistry::Register<GameOverPopup>("GameOverPopup");
    fw::ComponentRegistry::Register<PausePopup>("PausePopup");
    fw::ComponentRegistry::Register<GiftPopup>("GiftPopup");
    fw::ComponentRegistry::Register<HowToPlayPopup>("HowToPlayPopup");
    fw::ComponentRegistry::Register<AdPopup>("AdPopup");
    fw::ComponentRegistry::Register<QuitPopup>("QuitPopup");
    fw::ComponentRegistry::Register<ScreenFocus>("ScreenFocus");
    fw::ComponentRegistry::Register<WinPopup>("WinPopup");
    fw::ComponentRegistry::Register<Effect_SwitchColor>("Effect_SwitchColor");
}

// A null host is replaced by a RecordingHost, so host_ needs no check below. Missing data or an
// unsupported language ends construction with std::runtime_error, which the desktop's StartUp
// turns into its failure text.
GameScene::GameScene(const GameOptions& options, std::unique_ptr<fw::Settings> settings,
                     std::unique_ptr<fw::AudioDevice> audio, std::unique_ptr<fw::HostBridge> host)
    : settings_(std::move(settings)), audio_(std::move(audio)),
      host_(host ? std::move(host) : std::make_unique<fw::RecordingHost>()) {
    RegisterGameComponents();
    GameManager::ResetClassState();
    scene_ = std::make_unique<fw::Scene>();
    fw::Scene& s = *scene_;
    s.settings = settings_.get();
    s.audio = audio_.get();
    s.host = host_.get();
    // The host points back at the scene; Shutdown clears this, because the host outlives the
    // scene.
    host_->scene = &s;
    // Must match the name of the object that carries AdManager, created further down, since that
    // component registers the handlers for the host's reports.
    host_->receiver = AdManager::kObjectName;
    s.random().Seed(options.seeded ? options.seed : std::random_device{}());
#ifdef __EMSCRIPTEN__
    // The page always names its preloaded folder: the desktop's search beside the program (and
    // the file system library it needs) stays out of the page's download.
    const std::string data = options.assetsDir;
#else
    const std::string data = options.assetsDir.empty() ? FindDataDir() : options.assetsDir;
#endif
    if (data.empty()) throw std::runtime_error("the game's data is not beside the program (assets/ or ../share/cubefall/)");
    s.resources().SetRoot(data);
    if (!options.expandedTemplates.empty()) {
        std::string bundle;
        if (!fw::ReadWholeFile(options.expandedTemplates, bundle)) throw std::runtime_error("no templates at " + options.expandedTemplates);
        s.resources().UseExpanded(bundle, options.expandedTemplates);
    }

    std::string catalog;
    if (!options.spriteTable.empty()) {
        if (!fw::ReadWholeFile(options.spriteTable, catalog)) throw std::runtime_error("no sprite table at " + options.spriteTable);
        s.sprites().LoadCompact(catalog, options.spriteTable);
    } else {
#ifdef __EMSCRIPTEN__
        // The page always has its compact table: the text form's reader stays out of its code.
        throw std::runtime_error("the page needs its sprite table");
#else
        if (!s.resources().ReadText("sprites.json", catalog))
            throw std::runtime_error("no sprite catalogue in " + s.resources().root());
        s.sprites().LoadJson(catalog, s.resources().FullPath("sprites.json"));
#endif
    }
    LoadTexts(s);
    // A forced language skips the stored one. With "en" stored and "zh" in the options, the game
    // starts in "en", or in "zh" when forced.
    const std::string stored = options.languageForced ? std::string() : StoredLanguage(s);
    if (!ShowLanguage(s, stored.empty() ? options.language : stored, false))
        throw std::runtime_error("the game does not speak \"" + options.language + "\" (it speaks zh, en)");

    fw::SceneObject* camera = s.CreateObject("Main Camera");
    camera->AddComponent<fw::Camera>();
    s.mainCamera = camera;

    fw::SceneObject* uiRoot = s.CreateObject("UI Root");
    uiRoot_ = uiRoot->ref();
    s.resources().LoadTemplate("Scene/Backdrop", s.sprites())->Instantiate(s, uiRoot);
    fw::SceneObject* board = s.CreateObject("Board", uiRoot);
    board->localPosition = Cube::kScreenOffset;
    // Depth orders the layers: the board at 10, the effects at 20, the save notice at 1000.
    board->depth = 10;
    fw::SceneObject* effects = s.CreateObject("Effects", uiRoot);
    effects->depth = 20;

    // Above every screen: the player hears of a save that does not reach the disk.
    fw::SceneObject* notice = s.CreateObject("SaveNotice", uiRoot);
    notice->localPosition = {0, 330, 0};
    notice->depth = 1000;
    notice->AddComponent<SaveNotice>();

    // The pools now; their templates (and how many of each to make ahead) now or, on the page,
    // after the first frame, one template at a time.
    fw::Pool* cubes = s.CreatePool("CubeSpawnPool", board);
    fw::Pool* ui = s.CreatePool("UISpawnPool", effects);
    // The queued closures may run long after the constructor returns. They hold the pools'
    // pointers and a reference to the scene on the heap, so they are good only while scene_ lives.
    poolLoads_.push_back([cubes, &s] { cubes->AddTemplate("Cube", s.resources().LoadTemplate("Pools/Cube", s.sprites())); });
    // One explosion per block colour, from one template.
    for (int c = 1; c <= static_cast<int>(kBlockPalette.size()); ++c)
        poolLoads_.push_back([ui, &s, c] {
            // Names count from 1 and the palette from 0: c = 1 adds Effect_CubeExplosion1 with the
            // colour kBlockPalette[0]. The closure copies c because the loop has moved on when it
            // runs.
            ui->AddTemplate("Effect_CubeExplosion" + std::to_string(c),
                            s.resources().LoadTemplate("Pools/Effect_CubeExplosion", s.sprites(),
                                                       {{"n", c}, {"color", kBlockPalette[c - 1].Hex()}}));
        });
    for (const char* name : {"Effect_CubeLight", "Effect_Star", "Effect_Lightning", "Effect_AddScore", "Effect_Firework", "BonusPopUp", "WinPopup", "Effect_SwitchColor"})
        poolLoads_.push_back([ui, &s, name] { ui->AddTemplate(name, s.resources().LoadTemplate(std::string("Pools/") + name, s.sprites())); });

    // A full board of blocks, and at hand the effects of an ordinary clear; a bigger one makes the
    // rest as its blocks go (one or two a frame), and the reserves fill up again after it.
    poolLoads_.push_back([cubes, ui] {
        // This entry stays last in the queue, so the templates it names have been added before
        // their counts are set.
        cubes->SetPrewarm("Cube", 100);
        for (int c = 1; c <= 5; ++c) ui->SetReserve("Effect_CubeExplosion" + std::to_string(c), 8);
        for (auto [name, count] : {std::pair{"Effect_CubeLight", 10}, {"Effect_Star", 10}, {"Effect_AddScore", 8},
                                   {"Effect_Lightning", 4}, {"BonusPopUp", 2}, {"Effect_Firework", 1}, {"WinPopup", 1},
                                   {"Effect_SwitchColor", 1}})
            ui->SetReserve(name, static_cast<size_t>(count));
    });
    // With poolsLater set, the caller has to call LoadPools until it returns false; until then the
    // pools lack templates.
    if (!options.poolsLater) LoadPools(static_cast<int>(poolLoads_.size()));

    fw::SceneObject* controller = s.CreateObject("GameManager");
    game_ = controller->AddComponent<GameManager>();
    // The views hear the controller from its start; the controller's object keeps its own order.
    s.CreateObject("GameViews")->AddComponent<GameViews>();
    game_->clearData = options.clearData;
    game_->testLevel = options.testLevel;
    game_->testData = options.testData;
    game_->testColors = options.testColors;
    // Test data implies a set tendency: with testData alone, the whole cubeColorRandomList is
    // still filled with testTendency.
    game_->testTendencySet = options.testData || options.testTendencySet;
    game_->testTendency = options.testTendency;
    if (options.testData) game_->cubeColorList = options.testColors;
    if (game_->testTendencySet) game_->cubeColorRandomList.fill(options.testTendency);
    s.CreateObject(AdManager::kObjectName)->AddComponent<AdManager>();
    s.Boot();
    // Sent after Boot, when AdManager is in place to answer. Channel 3 arrives as the text "3",
    // becomes ChannelType_Mi and leads to a 31-second banner interval; 0 is no channel, so nothing
    // is reported.
    if (options.channel != 0) host_->Report("GetChannel", std::to_string(options.channel));
}

// Runs up to the given number of queued loads from the front and returns whether some remain. A
// negative count runs none and a large one is cut to the queue: 12 entries taken 5 at a time go as
// 5, 5 and 2, returning true, true, false.
bool GameScene::LoadPools(int templates) {
    size_t n = std::min(poolLoads_.size(), static_cast<size_t>(std::max(templates, 0)));
    for (size_t i = 0; i < n; ++i) poolLoads_[i]();
    poolLoads_.erase(poolLoads_.begin(), poolLoads_.begin() + static_cast<std::ptrdiff_t>(n));
    return !poolLoads_.empty();
}

// False once the scene is gone; a pool that does not exist is skipped.
bool GameScene::PoolsWantMore() const {
    if (!scene_) return false;
    for (const char* pool : {"CubeSpawnPool", "UISpawnPool"})
        if (const fw::Pool* p = scene_->GetPool(pool); p && p->WantsMore()) return true;
    return false;
}

// Each pass makes at most one instance, and the effects get a turn only when the cubes' pool has
// nothing to make. True means the last pass made something, not that more is due: after the final
// instance Prewarm(1) still returns true, and the next call returns false.
bool GameScene::Prewarm(int instances) {
    if (!scene_) return false;
    bool more = true;
    for (int i = 0; i < instances && more; ++i) {
        more = false;
        for (const char* pool : {"CubeSpawnPool", "UISpawnPool"})
            if (fw::Pool* p = scene_->GetPool(pool); p && p->PrewarmOne()) {
                more = true;
                break;
            }
    }
    return more;
}

// Can be called more than once; the destructor calls it again. Ending the scene saves the game, so
// settings, sound and host must still exist at that point.
void GameScene::Shutdown() {
    poolLoads_.clear();  // they name the scene's pools
    scene_.reset();
    if (host_) host_->scene = nullptr;
    // The controller belonged to the scene and went with it.
    game_ = nullptr;
}

// Shutdown runs before the members are destroyed, so the scene goes first whatever order they are
// declared in.
GameScene::~GameScene() { Shutdown(); }

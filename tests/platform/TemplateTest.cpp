// Templates: what an instance gets from its file, the load-time checks that name the file
// and the node at fault, keyed lists, and button handlers found on ancestors.
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"
#include "tests/platform/SceneFixture.h"

namespace {

using nlohmann::json;

// A screen-like component with plain fields, a node reference and a tween reference.
class Scoreboard : public fw::Component {
public:
    std::string title;
    int best = 0;
    // Both pointers refer to objects in the same instance's tree and stay null if the file does
    // not name them.
    fw::SceneObject* scoreNode = nullptr;
    fw::Tweener* show = nullptr;
    // Copied in Awake, so a test can tell whether Configure had already run by then.
    std::string titleAtAwake;
    int awakes = 0, enables = 0;
    // Once set it stays set, so one early OnEnable is remembered even if Awake follows.
    bool enabledBeforeAwake = false;
    std::vector<std::string> closes;
    int shown = 0;

    void Configure(const json& j, fw::TemplateContext& ctx) override {
        fw::Fields f(j, ctx, "Scoreboard");
        title = f.String("title");
        best = f.Int("best");
        // The two references are optional, since one test adds a Scoreboard that has nothing but
        // its type.
        if (f.Has("score")) scoreNode = f.NodeRef("score");
        if (f.Has("show")) {
            // A tween is named by the path of its node and its own name. The at calls throw if
            // either is left out of the file.
            const json& t = f.Raw("show");
            show = ctx.Tween(t.at("node").get<std::string>(), t.at("tween").get<std::string>());
        }
        f.Done();
    }

protected:
    void Awake() override {
        ++awakes;
        titleAtAwake = title;
        // These are the names the template's button and, in one test, its tween ask for; the
        // lookup climbs from their node to this component.
        RegisterHandler("OnClose", [this](const std::string& arg) { closes.push_back(arg); });
        RegisterHandler("OnShown", [this](const std::string&) { ++shown; });
    }
    void OnEnable() override {
        if (awakes == 0) enabledBeforeAwake = true;
        ++enables;
    }
};

// Parse is handed the text itself, so this name serves to show up in error messages, where the
// tests look for it.
const char* kFile = "UIPrefabs/Popup/ScorePopup";

// The good template that most tests share. They change it by array index, for example
// /children/0/children/1 for Icon and /children/0/components/1 for the tween, so anything added
// here belongs at the end of its list, or those tests will alter the wrong place.
const char* kPopup = R"({
  "name": "Popup", "pos": [0, 100], "depth": 5,
  "components": [{"type": "Scoreboard", "title": "Best", "best": 7, "score": "Panel/Score",
                  "show": {"node": "Panel", "tween": "show"}}],
  "children": [
    {"name": "Panel", "scale": [2, 2, 1],
     "components": [{"type": "Sprite", "sprite": "panel"},
                    {"type": "TweenScale", "name": "show", "from": [0, 0, 1], "to": [1, 1, 1],
                     "duration": 0.3, "curve": "easeOut"}],
     "children": [
       {"name": "Score", "components": [{"type": "Label", "text": "0", "fontSize": 40}]},
       {"name": "Icon", "components": [{"type": "Sprite", "sprite": "cube1", "size": [50, 50]}]},
       {"name": "Close", "pos": [150, 120],
        "components": [{"type": "Button", "handler": "OnClose", "arg": "x", "size": [80, 80]}]},
       {"name": "Hidden", "active": false, "components": [{"type": "Sprite", "sprite": "cube1"}]}
     ]}
  ],
  "keys": {"score": {"node": "Panel/Score", "property": "text"},
           "icon": {"node": "Panel/Icon", "property": "sprite"}}
})";

class Templates : public cftest::SceneTest {
protected:
    void SetUp() override {
        fw::ComponentRegistry::Register<Scoreboard>("Scoreboard");
        // Two catalogues are filled alike: the fixture's own, which Parse checks against, and the
        // scene's, which instances are built with. A sprite known to the first alone parses and
        // then fails to instantiate, which FailedInstanceLeavesNothingBehind relies on.
        for (auto* catalog : {&sprites, &scene.sprites()}) {
            catalog->Add("panel", {400, 300});
            catalog->Add("cube1", {68, 68});
            catalog->Add("cube2", {68, 68});
        }
    }
    // Template::Parse takes text, so the JSON that a test has altered is written out and read
    // again.
    std::shared_ptr<fw::Template> Parse(const json& j) { return fw::Template::Parse(j.dump(), kFile, sprites); }
    fw::SpriteCatalog sprites;
};

TEST_F(Templates, InstanceGetsNodesComponentsAndFields) {
    auto t = Parse(json::parse(kPopup));
    EXPECT_EQ(t->name(), "Popup");
    // A null parent puts the instance under the scene's root.
    fw::SceneObject* root = t->Instantiate(scene, nullptr);
    ASSERT_EQ(root->parent(), scene.root());
    EXPECT_EQ(root->localPosition, (fw::Vec3{0, 100, 0}));
    EXPECT_EQ(root->depth, 5);

    fw::SceneObject* panel = root->Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->localScale, (fw::Vec3{2, 2, 1}));
    EXPECT_EQ(panel->GetComponent<fw::Sprite>()->width, 400);  // natural size from the catalog
    // The size given in the file wins over the catalogue's 68.
    EXPECT_EQ(root->Find("Panel/Icon")->GetComponent<fw::Sprite>()->width, 50);
    auto* label = root->Find("Panel/Score")->GetComponent<fw::Label>();
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_FALSE(root->Find("Panel/Hidden")->ActiveSelf());
    auto* button = root->Find("Panel/Close")->GetComponent<fw::Button>();
    EXPECT_EQ(button->handler, "OnClose");
    EXPECT_EQ(button->arg, "x");

    auto* tween = fw::FindTween<fw::TweenScale>(panel, "show");
    ASSERT_NE(tween, nullptr);
    EXPECT_FLOAT_EQ(tween->duration, 0.3f);
    EXPECT_EQ(tween->to, (fw::Vec3{1, 1, 1}));
    EXPECT_FALSE(tween->enabled());  // tweens wait for a play unless the file says otherwise

    auto* board = root->GetComponent<Scoreboard>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->title, "Best");
    EXPECT_EQ(board->best, 7);
    EXPECT_EQ(board->scoreNode, root->Find("Panel/Score"));
    EXPECT_EQ(board->show, tween);  // a tween on a node built after the one that names it
    EXPECT_EQ(board->awakes, 1);
    EXPECT_EQ(board->titleAtAwake, "Best");  // fields are in place before Awake
    EXPECT_EQ(board->enables, 1);
}

// Loaded with the scene's own catalogue, the first instance is the load's checked build, woken
// as any: every instance (under an active or an inactive layer, or prepared for a pool) is a
// whole tree of its own, alike.
TEST_F(Templates, TheLoadsBuildIsTheFirstInstanceOfMany) {
    // Calls Template::Parse directly and not the helper, because the load's build is reused only
    // with the scene's own catalogue.
    auto t = fw::Template::Parse(json::parse(kPopup).dump(), kFile, scene.sprites());
    auto* off = scene.CreateObject("off");
    off->SetActive(false);
    // Elements in braces are evaluated from left to right, so roots[0] is the first instance made
    // and roots[1] is the one under the inactive layer.
    std::vector<fw::SceneObject*> roots{t->Instantiate(scene, nullptr), t->Instantiate(scene, off)};
    // Prepare needs just the catalogue and builds a tree outside the scene; Adopt takes it over by
    // move and puts it under the scene's root.
    fw::Template::Prepared spare = t->Prepare(scene.sprites());
    roots.push_back(fw::Template::Adopt(std::move(spare), scene, nullptr));
    for (size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE(i);
        fw::SceneObject* root = roots[i];
        EXPECT_EQ(root->parent(), i == 1 ? off : scene.root());
        auto* board = root->GetComponent<Scoreboard>();
        ASSERT_NE(board, nullptr);
        // Compared with the same root's nodes: a reference still pointing into another instance's
        // tree would fail here.
        EXPECT_EQ(board->scoreNode, root->Find("Panel/Score"));
        EXPECT_EQ(board->show, fw::FindTween<fw::TweenScale>(root->Find("Panel"), "show"));
        EXPECT_EQ(board->awakes, 1);
        EXPECT_EQ(board->enables, i == 1 ? 0 : 1);
        EXPECT_EQ(root->Find("Panel")->GetComponent<fw::Sprite>()->width, 400);
        // Compares each instance with all earlier ones, so no pair may share a Panel.
        for (size_t k = 0; k < i; ++k) EXPECT_NE(root->Find("Panel"), roots[k]->Find("Panel"));
    }
    // The first instance is the tree built by the load itself. Destroying it must harm neither the
    // other instances nor the template, which builds one more below.
    scene.Destroy(roots[0]);
    Step();
    EXPECT_EQ(roots[1]->GetComponent<Scoreboard>()->best, 7);
    EXPECT_EQ(t->Instantiate(scene, nullptr)->GetComponent<Scoreboard>()->title, "Best");
}

TEST_F(Templates, UnderAnInactiveParentTheInstanceStaysOff) {
    auto t = Parse(json::parse(kPopup));
    auto* layer = scene.CreateObject("layer");
    layer->SetActive(false);
    auto* board = t->Instantiate(scene, layer)->GetComponent<Scoreboard>();
    // Awake runs even under an inactive parent; only OnEnable waits until the layer is switched
    // on.
    EXPECT_EQ(board->awakes, 1);
    EXPECT_EQ(board->enables, 0);
    layer->SetActive(true);
    EXPECT_EQ(board->enables, 1);
}

// A sprite switched off by its file must not announce the components below it early.
TEST_F(Templates, DisabledSpriteLeavesOthersToWakeFirst) {
    json j = json::parse(kPopup);
    // Switches off Panel's own sprite, then gives Score, a child of Panel, a Scoreboard. If
    // disabling the sprite during the build announced the whole branch, that Scoreboard would see
    // OnEnable before Awake.
    j["children"][0]["components"][0]["enabled"] = false;
    j["children"][0]["children"][0]["components"].push_back({{"type", "Scoreboard"}});
    fw::SceneObject* root = Parse(j)->Instantiate(scene, nullptr);
    EXPECT_FALSE(root->Find("Panel")->GetComponent<fw::Sprite>()->enabled());
    auto* inner = root->Find("Panel/Score")->GetComponent<Scoreboard>();
    EXPECT_FALSE(inner->enabledBeforeAwake);
    EXPECT_EQ(inner->enables, 1);
}

TEST_F(Templates, FailedInstanceLeavesNothingBehind) {
    sprites.Add("retired", {10, 10});  // known when parsed, gone from the scene's atlas
    json j = json::parse(kPopup);
    // Gives Icon the sprite that only the fixture's catalogue has, so Parse accepts the file and
    // the fault comes up while the instance is being built.
    j["children"][0]["children"][1]["components"][0]["sprite"] = "retired";
    auto t = Parse(j);
    auto* layer = scene.CreateObject("layer");
    EXPECT_THROW(t->Instantiate(scene, layer), fw::TemplateError);
    // A partly built tree must not stay attached to the parent it was meant for.
    EXPECT_TRUE(layer->children().empty());
    // One more frame runs, in which anything left of the failed instance would be met.
    Step();
}

struct BadTemplate {
    // Also becomes the test's name once all but letters and digits are dropped, so two texts must
    // still differ after that.
    const char* what;
    const char* pointer;  // where in the good template the fault goes
    json value;
    std::vector<std::string> named;  // each must appear in the message, besides the file
};

class TemplateErrors : public Templates, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(TemplateErrors, NameTheFileTheNodeAndTheFault) {
    const BadTemplate& c = GetParam();
    json j = json::parse(kPopup);
    // Assigning through a JSON pointer replaces an existing value or adds a missing last key. That
    // is how /colour brings in an unknown property while the path of a type changes a known one.
    j[json::json_pointer(c.pointer)] = c.value;
    try {
        Parse(j);
        // FAIL records the failure and returns from the test, so it does not end up in the catch
        // below.
        FAIL() << c.what << ": parsed";
    } catch (const fw::TemplateError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(kFile), std::string::npos) << msg;
        // The name is searched with its quotes, so "Panel" is not satisfied by a message that
        // speaks of "Panel/Icon".
        for (auto& n : c.named) EXPECT_NE(msg.find("\"" + n + "\""), std::string::npos) << c.what << ": " << msg;
    }
}

// Each case puts one fault into the good template. Nodes are named by their path below the root,
// and the root by its own name, Popup. Among the keyed lists, txt is no property at all, while
// text is a real one that Icon lacks because it has no Label.
INSTANTIATE_TEST_SUITE_P(
    , TemplateErrors,
    ::testing::Values(
        BadTemplate{"unknown node property", "/children/0/children/2/colour", 1, {"Panel/Close", "colour"}},
        BadTemplate{"unknown property of the root", "/colour", 1, {"Popup", "colour"}},
        BadTemplate{"unknown component", "/children/0/children/1/components/0/type", "Sprit", {"Panel/Icon", "Sprit"}},
        BadTemplate{"unknown sprite", "/children/0/children/1/components/0/sprite", "cube9", {"Panel/Icon", "cube9"}},
        BadTemplate{"unknown component field", "/children/0/children/0/components/0/colr", "#ffffff",
                    {"Panel/Score", "colr"}},
        BadTemplate{"keyed list: unknown node", "/keys/score/node", "Panel/Scor", {"score", "Panel/Scor"}},
        BadTemplate{"keyed list: unknown property", "/keys/icon/property", "txt", {"icon", "Panel/Icon", "txt"}},
        BadTemplate{"keyed list: property the node lacks", "/keys/icon/property", "text", {"icon", "Panel/Icon", "text"}},
        BadTemplate{"tween reference: no such tween", "/components/0/show/tween", "hide", {"Popup", "hide", "Panel"}},
        BadTemplate{"tween reference: no such node", "/components/0/show/node", "Panl", {"Popup", "Panl"}},
        BadTemplate{"tween style", "/children/0/components/1/style", "bounce", {"Panel"}}),
    [](const ::testing::TestParamInfo<BadTemplate>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "unknown
        // sprite" becomes unknownsprite.
        std::string n;
        for (char ch : std::string(param.param.what))
            if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
        return n;
    });

TEST_F(Templates, KeyedListSetsTextAndSprite) {
    fw::SceneObject* root = Parse(json::parse(kPopup))->Instantiate(scene, nullptr);
    auto* keys = root->GetComponent<fw::KeyedList>();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->Find("score"), nullptr);
    // Set takes text for either kind of entry: score writes it to the label, icon takes it as the
    // name of a sprite.
    keys->Find("score")->Set("1250");
    keys->Find("icon")->Set("cube2");
    EXPECT_EQ(root->Find("Panel/Score")->GetComponent<fw::Label>()->text, "1250");
    EXPECT_EQ(root->Find("Panel/Icon")->GetComponent<fw::Sprite>()->spriteName, "cube2");
    EXPECT_EQ(keys->Find("score")->Get(), "1250");
    EXPECT_EQ(keys->Find("nope"), nullptr);
}

TEST_F(Templates, ButtonHandlerFoundOnTheTemplatesRoot) {
    fw::SceneObject* root = Parse(json::parse(kPopup))->Instantiate(scene, nullptr);
    // The tap waits in a queue until Step runs a frame. Close has no handler of its own, so the
    // lookup goes up past Panel to the Scoreboard on the root, passing on the button's arg.
    scene.QueueTap(root->Find("Panel/Close")->ref());
    Step();
    EXPECT_EQ(root->GetComponent<Scoreboard>()->closes, (std::vector<std::string>{"x"}));
}

TEST_F(Templates, TweenFinishCallsAHandlerOfAnAncestor) {
    json j = json::parse(kPopup);
    // Index 1 is Panel's TweenScale, the same tween that the board's show field refers to.
    j["children"][0]["components"][1]["onFinished"] = "OnShown";
    fw::SceneObject* root = Parse(j)->Instantiate(scene, nullptr);
    auto* board = root->GetComponent<Scoreboard>();
    board->show->PlayForward();
    // The 30 frames must outlast the tween's 0.3 seconds, so a frame has to be longer than 10 ms.
    // Expecting exactly one call also shows that the frames after the end do not repeat it.
    Step(30);
    EXPECT_EQ(board->shown, 1);
}

// The screen that shows a popup handles its buttons; the popup's file cannot know it.
class Screen : public fw::Component {
public:
    std::vector<std::string> args;

protected:
    void Awake() override {
        RegisterHandler("OnRetry", [this](const std::string& arg) { args.push_back(arg); });
    }
};

TEST_F(Templates, ButtonHandlerFoundOnAnAncestorOutsideTheTemplate) {
    const char* toast = R"({"name": "Toast", "children": [
        {"name": "Retry", "components": [{"type": "Button", "handler": "OnRetry", "arg": "level", "size": [10, 10]}]}]})";
    // No component in the template handles OnRetry, and Parse must accept that: the handler is
    // looked up when the button is tapped.
    auto t = Parse(json::parse(toast));
    auto* uiRoot = scene.CreateObject("UI Root");
    auto* screen = uiRoot->AddComponent<Screen>();
    // The parent decides which handler is found: from Retry the search passes the toast's root and
    // reaches the Screen on UI Root.
    fw::SceneObject* inst = t->Instantiate(scene, uiRoot);
    scene.QueueTap(inst->Find("Retry")->ref());
    Step();
    EXPECT_EQ(screen->args, (std::vector<std::string>{"level"}));
}

TEST_F(Templates, ResourcesLoadByPathAndCache) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "cubefall-resources";
    std::filesystem::create_directories(dir / "UIPrefabs");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded. The same holds for the files written in the tests below.
    std::ofstream(dir / "UIPrefabs" / "Toast.json") << R"({"name": "Toast"})";
    fw::Resources res;
    res.SetRoot(dir.string());
    auto t = res.LoadTemplate("UIPrefabs/Toast", sprites);
    EXPECT_EQ(t->name(), "Toast");
    // The second load must return the very same object and not an equal one read anew.
    EXPECT_EQ(res.LoadTemplate("UIPrefabs/Toast", sprites), t);
    try {
        res.LoadTemplate("UIPrefabs/Missing", sprites);
        FAIL() << "loaded a missing template";
    } catch (const fw::TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("UIPrefabs/Missing.json"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Templates, ParametersAndNestedTemplatesWithTheirKeys) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "cubefall-nested";
    // Slot declares its parameters with default values. "$x" as a whole value becomes the number
    // itself, which pos needs, while ${n} is filled in within a longer text: with n = 2 the key
    // reads slot2badge.
    std::filesystem::create_directories(dir / "UI");
    // A button used twice with other parameters; its keys join the panel's under its node.
    std::ofstream(dir / "UI" / "Slot.json") << R"({"params": {"n": 1, "x": 0}, "name": "slot${n}", "pos": ["$x", 5, 0],
        "children": [{"name": "badge"}], "keys": [{"key": "slot${n}badge", "node": "badge", "property": "active"}]})";
    // A name or depth beside "use" replaces the template's own, so the slots are found as a and b
    // and not as slot1 and slot2.
    std::ofstream(dir / "UI" / "Panel.json") << R"({"name": "Panel", "children": [{"name": "row", "children": [
        {"use": "UI/Slot", "with": {"n": 1, "x": -70}, "name": "a"},
        {"use": "UI/Slot", "with": {"n": 2, "x": 70}, "name": "b", "depth": 3}]}],
        "keys": {"row": {"node": "row", "property": "active"}}})";
    // Typo passes a parameter that Slot does not declare; Unset uses one that nothing declares.
    std::ofstream(dir / "UI" / "Typo.json") << R"({"name": "T", "children": [{"use": "UI/Slot", "with": {"m": 1}}]})";
    std::ofstream(dir / "UI" / "Unset.json") << R"({"name": "T", "pos": ["$y", 0, 0]})";
    fw::Resources res;
    res.SetRoot(dir.string());
    auto t = res.LoadTemplate("UI/Panel", sprites);
    fw::SceneObject* panel = t->Instantiate(scene, nullptr);
    fw::SceneObject* a = panel->Find("row/a");
    fw::SceneObject* b = panel->Find("row/b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->localPosition.x, -70);
    EXPECT_EQ(b->localPosition.x, 70);
    EXPECT_EQ(b->depth, 3);
    auto* keys = panel->GetComponent<fw::KeyedList>();
    ASSERT_NE(keys, nullptr);
    std::vector<std::string> names;
    for (auto& [k, v] : keys->entries) names.push_back(k);
    // The panel's own key and one from each slot. The slots' keys differ only because n is part of
    // them.
    EXPECT_EQ(names, (std::vector<std::string>{"row", "slot1badge", "slot2badge"}));
    // The nested template wrote its node as badge; in the panel the entry must lead to the badge
    // below b and not to the one below a.
    EXPECT_EQ(keys->Find("slot2badge")->node(), b->Find("badge"));
    // The same template with other values is a template of its own.
    auto one = res.LoadTemplate("UI/Slot", sprites, {{"n", 7}});
    EXPECT_EQ(one->name(), "slot7");
    // Loading without values uses the default n = 1, so the cache must tell the two apart.
    EXPECT_NE(res.LoadTemplate("UI/Slot", sprites), one);
    for (const char* bad : {"UI/Typo", "UI/Unset"}) {
        try {
            res.LoadTemplate(bad, sprites);
            // ADD_FAILURE does not leave the test, so the second bad template is tried even if the
            // first one loads.
            ADD_FAILURE() << bad << " loaded";
        } catch (const fw::TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find("parameter"), std::string::npos) << e.what();
        }
    }
    // Expanded at build time, with no source to read, the panel is the same tree.
    fw::Resources bundled;
    // The root is a folder that does not exist, so what loads below can only come from the bundle.
    bundled.SetRoot((dir / "nowhere").string());
    bundled.UseExpanded(fw::ExpandedTemplates(res, {"UI/Panel", "UI/Slot"}), "templates.bin");
    EXPECT_EQ(bundled.LoadTemplate("UI/Panel", sprites)->json(), t->json());
    EXPECT_EQ(bundled.LoadTemplate("UI/Slot", sprites)->json(), res.LoadTemplate("UI/Slot", sprites)->json());
    std::filesystem::remove_all(dir);
}

// The page's templates come expanded by the build: every one of the game's templates comes back
// from the compact form as the tree its source expands to.
TEST(CompactJson, TheGamesTemplatesComeBackAsExpanded) {
    const auto root = std::filesystem::path(CUBEFALL_SOURCE_DIR) / "assets";
    // Paths are stored as LoadTemplate takes them: relative to the assets folder, with forward
    // slashes and no extension.
    std::vector<std::string> paths;
    for (const char* dir : {"UIPrefabs", "Pools", "Scene"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / dir))
            if (e.path().extension() == ".json")
                paths.push_back(std::filesystem::relative(e.path(), root).replace_extension().generic_string());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(paths.size(), 10u);
    fw::Resources source;
    source.SetRoot(root.string());
    for (const auto& path : paths) {
        // An empty object passes no values, so each template expands with its own defaults.
        const json expanded = source.Expand(path, json::object());
        EXPECT_EQ(fw::FromCompactJson(fw::CompactJson(expanded)), expanded) << path;
    }
    // The loop tests trees one at a time; this packs them all into one bundle and has it accepted
    // as a whole.
    EXPECT_NO_THROW(fw::Resources().UseExpanded(fw::ExpandedTemplates(source, paths), "templates.bin"));
}

TEST(CompactJson, EveryKindOfValueComesBackExactly) {
    // Picked for the edges: UINT64_MAX does not fit a signed 64-bit integer, 0.1 has no exact
    // binary form, an object key may be empty, and text that looks like a parameter must stay
    // text.
    for (const json& j : {json(nullptr), json(true), json(false), json(0), json(-7), json(INT64_MIN),
                          json(UINT64_MAX), json(0.1), json(-0.0), json(1e300), json(0.5f), json(""),
                          json("$x ${y} \u4f60\u597d"), json::array(), json::object(),
                          json::parse(R"({"b": [1, 2.5, {"a": null}], "a": {"": "x"}})")}) {
        const json back = fw::FromCompactJson(fw::CompactJson(j));
        EXPECT_EQ(back, j) << j.dump();
        // Comparing values is not enough, since the JSON library treats 1 and 1.0 as equal. The
        // type check tells integers from fractions, and the dump below tells -0.0 from 0.0.
        EXPECT_EQ(back.type(), j.type()) << j.dump();
        EXPECT_EQ(back.dump(), j.dump());
    }
}

TEST_F(Templates, ADamagedBundleIsRefusedAndTheLoadsGoOnAsBefore) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "cubefall-bundle";
    std::filesystem::create_directories(dir / "UI");
    std::ofstream(dir / "UI" / "Slot.json") << R"({"params": {"n": 1}, "name": "slot${n}"})";
    fw::Resources res;
    res.SetRoot(dir.string());
    // Slot expands with its default, so the bundle holds a tree named slot1.
    const std::string bundle = fw::ExpandedTemplates(res, {"UI/Slot"});
    // Cut anywhere, or with bytes after it: refused, naming the file; the sources still load.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), bundle.size() / 2, bundle.size() - 1}) {
        try {
            res.UseExpanded(bundle.substr(0, cut), "templates.bin");
            ADD_FAILURE() << "took a bundle cut at " << cut;
        } catch (const fw::TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find("templates.bin"), std::string::npos) << e.what();
        }
    }
    // The bundle must be used up to its last byte: one more and it is refused.
    EXPECT_THROW(res.UseExpanded(bundle + "x", "templates.bin"), fw::TemplateError);
    // The refused bundles leave res as it was, so this load expands Slot.json.
    EXPECT_EQ(res.LoadTemplate("UI/Slot", sprites)->name(), "slot1");
    // A bundle whose tree is damaged inside: its load says where.
    std::string bad = bundle;
    // Counted from the end: 5 bytes of "slot1", the 4 before them, then the tag, which is size -
    // 10. This holds while the bundle has this one template and the name's value comes last in it.
    bad[bad.size() - std::string("slot1").size() - 4 - 1] = char(99);  // the tag of the name's value
    fw::Resources other;
    other.SetRoot(dir.string());
    // Accepted without a throw: damage inside one tree comes to light when that template is
    // loaded.
    other.UseExpanded(bad, "templates.bin");
    try {
        other.LoadTemplate("UI/Slot", sprites);
        ADD_FAILURE() << "loaded a damaged tree";
    } catch (const fw::TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("templates.bin: UI/Slot"), std::string::npos) << e.what();
    }
    // With parameters a load expands the source, as without a bundle.
    std::ofstream(dir / "UI" / "Slot.json") << R"({"params": {"n": 1}, "name": "changed${n}"})";
    // A new object, because res has already loaded Slot and may answer from its cache. The source
    // now says "changed", which shows where each load below gets its tree.
    fw::Resources fresh;
    fresh.SetRoot(dir.string());
    fresh.UseExpanded(bundle, "templates.bin");
    EXPECT_EQ(fresh.LoadTemplate("UI/Slot", sprites)->name(), "slot1");
    EXPECT_EQ(fresh.LoadTemplate("UI/Slot", sprites, {{"n", 7}})->name(), "changed7");
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(SpriteList, OneReaderForTheGameAndTheArt) {
    const auto list = fw::ParseSpriteList(
        R"({"sprites": {"b": [4, 2], "a": [64, 32]}, "resolution": {"a": 0.5}, "glyphs": {"1_0": "b"}})", "list");
    ASSERT_EQ(list.sprites.size(), 2u);
    EXPECT_EQ(list.sprites[0].name, "b");  // the file's order, which the previews follow
    // A resolution of 0.5 means that the atlas stores a at half its size, given here as the whole
    // divisor 1 / 0.5 = 2.
    EXPECT_EQ(list.sprites[1].shrink, 2);
    fw::SpriteCatalog catalog;
    catalog.LoadJson(R"({"sprites": {"a": [64, 32]}, "resolution": {"a": 0.5}})", "list");
    EXPECT_EQ(catalog.Get("a")->width, 64);  // the natural size, whatever the atlas stores
    // The third case fails because a height of 3 at half resolution would be 1.5 pixels; with 6 by
    // 4 it would come out whole. The others have a fractional or zero size, a resolution or glyph
    // naming a sprite that is not listed, or no sprites at all.
    for (const char* bad : {R"({"sprites": {"a": [6.5, 2]}})", R"({"sprites": {"a": [0, 2]}})",
                            R"({"sprites": {"a": [6, 3]}, "resolution": {"a": 0.5}})",
                            R"({"sprites": {"a": [6, 4]}, "resolution": {"x": 0.5}})",
                            R"({"sprites": {"a": [6, 4]}, "glyphs": {"1_0": "x"}})", R"({"glyphs": {}})"}) {
        EXPECT_THROW(fw::ParseSpriteList(bad, "list"), std::runtime_error) << bad;
    }
}

// The page's compact sprite list (web/sprite-table.mjs's layout): the same look-ups as the
// text; a damaged one throws naming where and why, and the catalogue keeps what it held.
std::string CompactSprites(std::vector<std::pair<std::string, std::pair<int, int>>> sprites,
                           std::vector<std::pair<std::string, std::string>> glyphs, size_t cut = 0) {
    // Writes whatever it is given without checking, so tests can also build tables with a zero
    // size or a name used twice. The sprite count starts at byte 4 and the glyph count at byte 8,
    // which the damage test counts on.
    std::string b = "CSL1";
    // Lowest byte first: 300 in two bytes is 2c 01.
    auto uint = [&](uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    // A length in two bytes, then the characters with no terminator: "a" becomes 01 00 61.
    auto text = [&](const std::string& s) {
        uint(static_cast<uint32_t>(s.size()), 2);
        b += s;
    };
    uint(static_cast<uint32_t>(sprites.size()), 4);
    uint(static_cast<uint32_t>(glyphs.size()), 4);
    for (auto& [name, size] : sprites) {
        text(name);
        uint(static_cast<uint32_t>(size.first), 2);
        uint(static_cast<uint32_t>(size.second), 2);
    }
    for (auto& [glyph, sprite] : glyphs) {
        text(glyph);
        text(sprite);
    }
    // Drops the last cut bytes, for a table that ends too early.
    return b.substr(0, b.size() - cut);
}

TEST(SpriteList, TheCompactTableLooksUpAsTheText) {
    fw::SpriteCatalog text, compact;
    // Both catalogues get the same variant before loading, so any difference below comes from the
    // format.
    text.SetVariant("en");
    compact.SetVariant("en");
    text.LoadJson(R"({"sprites": {"play": [200, 80], "play@en": [210, 80], "digit": [20, 30]}, "glyphs": {"1_0": "digit"}})", "list");
    compact.LoadCompact(CompactSprites({{"play", {200, 80}}, {"play@en", {210, 80}}, {"digit", {20, 30}}}, {{"1_0", "digit"}}), "table");
    for (const char* name : {"play", "play@en", "digit"}) {
        ASSERT_TRUE(compact.Get(name)) << name;
        EXPECT_EQ(compact.Get(name)->width, text.Get(name)->width) << name;
        EXPECT_EQ(compact.Get(name)->height, text.Get(name)->height) << name;
    }
    EXPECT_EQ(compact.Variant("play"), "play@en");
    EXPECT_EQ(compact.glyphs(), text.glyphs());
    // The argument is the glyph 1_0 written twice in a row, so it has to be split with the help of
    // the glyph table.
    EXPECT_EQ(compact.SplitGlyphs("1_01_0"), text.SplitGlyphs("1_01_0"));
}

TEST(SpriteList, ADamagedCompactTableThrowsAndKeepsTheCatalogue) {
    const std::vector<std::pair<std::string, std::pair<int, int>>> good{{"a", {6, 4}}, {"b", {8, 8}}};
    std::string wrongMagic = CompactSprites(good, {});
    // Byte 3 is the final digit of the "CSL1" mark.
    wrongMagic[3] = '2';
    std::string countTooLarge = CompactSprites(good, {});
    // Sets the lowest byte of the sprite count from 2 to 3, so a reader looks for a third sprite
    // that is not there.
    countTooLarge[4] = 3;
    std::string countHuge = CompactSprites(good, {});
    // Makes the count 4294967295. It must be checked against the size of the table before memory
    // is set aside for it.
    for (int k = 4; k < 8; ++k) countHuge[static_cast<size_t>(k)] = '\xff';
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"the text form", R"({"sprites": {"a": [6, 4]}})"},
        {"wrong magic", wrongMagic},
        {"cut short", CompactSprites(good, {{"1_0", "a"}}, 1)},
        {"a byte too many", CompactSprites(good, {}) + '\0'},
        {"a count larger than the table", countTooLarge},
        {"a count that cannot fit", countHuge},
        {"a zero size", CompactSprites({{"a", {0, 4}}}, {})},
        {"too large", CompactSprites({{"a", {2049, 4}}}, {})},
        {"an empty name", CompactSprites({{"", {6, 4}}}, {})},
        {"a name twice", CompactSprites({{"a", {6, 4}}, {"a", {8, 8}}}, {})},
        {"a glyph of no listed sprite", CompactSprites(good, {{"1_0", "x"}})},
    };
    for (const auto& [what, bytes] : cases) {
        fw::SpriteCatalog catalog;
        // Each case starts with one sprite and one glyph already loaded, which the failed load
        // must leave as they are.
        catalog.LoadJson(R"({"sprites": {"old": [3, 3]}, "glyphs": {"o": "old"}})", "list");
        try {
            catalog.LoadCompact(bytes, "gen/sprites.bin");
            ADD_FAILURE() << what << " was read";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 tests for a prefix: the message has to begin with the table's
            // name and a colon.
            EXPECT_EQ(std::string(e.what()).rfind("gen/sprites.bin: ", 0), 0u) << what << ": " << e.what();
        }
        // Some faults lie at the very end, such as a cut in the last glyph after both sprites have
        // been read, so the table has to be checked as a whole before it replaces anything.
        EXPECT_EQ(catalog.sprites().size(), 1u) << what;
        EXPECT_TRUE(catalog.Has("old")) << what;
        EXPECT_EQ(catalog.glyphs().size(), 1u) << what;
    }
}

}  // namespace


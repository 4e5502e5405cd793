/*
 * Plays the game from text commands: Run reads a line, Handle splits it with Words, checks the
 * arguments and passes it to the method that answers in JSON. Game time moves only when advance,
 * frames or board runs scene frames of the fixed step. Tap, press and key only queue input, so
 * their effect shows after a later command has run a frame. State reports the whole game at once
 * and hands over the sounds and log lines gathered since the previous state, so reading it changes
 * what the next one shows.
 */
#include "app/HeadlessDriver.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <iostream>
#include <sstream>

#include "audio/AudioManager.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "game/Level.h"
#include "presentation/KeyboardPlay.h"
#include "game/ItemTable.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Settings.h"
#include "platform/core/Template.h"
#include "platform/core/TextTable.h"
#include "platform/core/Widgets.h"
#include "platform/headless/RecordingHost.h"
#include "presentation/BoardCursor.h"
#include "screens/ScreenFocus.h"
#include "screens/UIManagerBase.h"
#include "support/MyDebug.h"
#include "support/SaveNotice.h"

using nlohmann::json;

namespace {

// Indexed by colour number, with 0 for an empty cell. The order must stay the inverse of
// ColourOfLetter, or a board shown by State would read back in other colours.
const char kLetters[] = ".RYGBP";

// Takes either case and gives -1 for a letter it does not know, which ParseBoard turns into an
// error. The cast is needed because toupper is undefined for negative char values.
int ColourOfLetter(char ch) {
    switch (std::toupper(static_cast<unsigned char>(ch))) {
        case 'R': return 1;
        case 'Y': return 2;
        case 'G': return 3;
        case 'B': return 4;
        case 'P': return 5;
        case '.': return 0;
        default: return -1;
    }
}

json Error(const std::string& what) { return {{"ok", false}, {"error", what}}; }

// The counts stand in the order of kItems, each read through the member pointer the table holds,
// so reordering the table reorders the answer.
json ItemCounts(const GameData& data) {
    json counts = json::array();
    for (const ItemInfo& item : kItems) counts.push_back(data.*item.stock);
    return counts;
}

std::string FormatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

// The eof test makes the whole word count: "1.5x" stops at the x and is refused. An empty word
// fails too, and out means nothing when this returns false.
bool ParseNumber(const std::string& text, double& out) {
    std::istringstream ss(text);
    ss >> out;
    return ss && ss.eof() && std::isfinite(out);
}

// A whole number within [lo, hi]; anything else (a fraction, a word, a number that would be
// cut to fit) is refused.
bool ParseInt(const std::string& text, long lo, long hi, long& out) {
    // A signed 64-bit number needs at most 20 characters. Below that length an overflow still sets
    // the stream's fail bit, and "2.5" stops at the point, short of the end.
    if (text.empty() || text.size() > 20) return false;
    std::istringstream ss(text);
    ss >> out;
    return ss && ss.eof() && out >= lo && out <= hi;
}

}  // namespace

// The scene and the audio recorder are held by reference and must outlive the driver. The step
// must be above zero, since Board and Handle divide by it.
HeadlessDriver::HeadlessDriver(GameScene& game, fw::RecordingAudio& audio, double step)
    : game_(game), audio_(audio), step_(step) {
    // The hook is shared by the whole program and keeps a pointer to this driver, so one driver at
    // a time can collect the log.
    MyDebug::observer = [this](const std::string& text) { log_.push_back(text); };
}

// Without this a debug message after the driver's end would call into a destroyed object.
HeadlessDriver::~HeadlessDriver() { MyDebug::observer = nullptr; }

// The first row of the picture is the top one, stored as row 9, so an R at the start of the last
// row becomes the record colour 1, row 0, column 0. The result is the error text, or empty on
// success. A picture with a malformed row leaves out as it was, while one that breaks the board
// rules leaves it empty.
std::string HeadlessDriver::ParseBoard(const std::string& picture, std::vector<CubeData>& out) {
    std::vector<std::string> rows;
    std::string cur;
    for (char ch : picture) {
        if (ch == '/') { rows.push_back(cur); cur.clear(); }
        else cur += ch;
    }
    // The last row has no slash after it, so it is added here. A picture that ends in a slash gets
    // one more, empty row and fails the count below.
    rows.push_back(cur);
    if (rows.size() != 10) return "a board has ten rows separated by /";
    int grid[10][10];
    for (int i = 0; i < 10; ++i) {
        if (rows[i].size() != 10) return "row " + std::to_string(9 - i) + " does not have ten cells";
        for (int c = 0; c < 10; ++c) {
            const int colour = ColourOfLetter(rows[i][c]);
            if (colour < 0) return std::string("unknown cell letter '") + rows[i][c] + "' (use R Y G B P or .)";
            grid[9 - i][c] = colour;
        }
    }
    out.clear();
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (grid[r][c]) out.push_back({grid[r][c], r, c});
    // The same rules as for a saved board: no block floats, no empty column left of a full one.
    if (std::string fault = Board::Validate(out); !fault.empty()) {
        out.clear();
        return fault;
    }
    return {};
}

std::vector<std::string> HeadlessDriver::Words(const std::string& line) {
    // One rule for every command: words are split at any white space, as the shell would.
    std::vector<std::string> words;
    std::string cur;
    for (char ch : line) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!cur.empty()) words.push_back(std::move(cur));
            // The string may just have been moved from, which leaves its content unspecified;
            // clearing it gives the next word a clean start.
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
    return words;
}

// Zero frames is allowed and just reads the clock and the frame count.
json HeadlessDriver::Advance(long frames) {
    for (long i = 0; i < frames; ++i) game_.scene().Frame(step_);
    return {{"ok", true}, {"time", game_.scene().time()}, {"frames", game_.scene().frameCount()}};
}

// Unlike tap and press, this runs frames itself, so that on success the blocks have stopped moving
// and the next command can play on them at once.
json HeadlessDriver::Board(const std::string& picture) {
    std::vector<CubeData> records;
    if (std::string err = ParseBoard(picture, records); !err.empty()) return Error(err);
    if (records.empty()) return Error("the board is empty");
    GameManager* gm = game_.game();
    CubeManager* cm = gm->cubeManager;
    // A new attempt at the level: whatever ran on the old board ends with the old one.
    gm->PlaceBoard(records);
    // Bounds the wait to ten seconds of game time, so a board that never settles cannot hang the
    // driver. At a step of 0.25 that is 40 frames.
    const long limit = static_cast<long>(std::ceil(10.0 / step_));
    long n = 0;
    for (; n < limit; ++n) {
        game_.scene().Frame(step_);
        // Tested after the frame, so at least one always runs. Standing still is not enough,
        // because the list may not yet hold as many blocks as were asked for.
        if (!GameManager::cubeIsMoving() && cm->AllCubeList.size() == records.size()) break;
    }
    if (GameManager::cubeIsMoving()) return Error("the board did not become ready");
    return {{"ok", true}, {"time", game_.scene().time()}, {"frames", game_.scene().frameCount()}, {"blocks", records.size()}};
}

// Success means a block was found and the tap queued, not that it cleared anything; that shows in
// the state after the next frame. Blocks that are listed but not on the board are passed over.
json HeadlessDriver::Tap(int row, int column) {
    for (Cube* c : game_.game()->cubeManager->AllCubeList) {
        if (c->row == row && c->column == column && c->OnBoard()) {
            game_.scene().QueueTap(c->gameObject()->ref());
            return {{"ok", true}};
        }
    }
    return Error("no block at row " + std::to_string(row) + " column " + std::to_string(column));
}

// There is no early exit: a later match replaces an earlier one, so the last child wins within a
// layer and the effects layer wins over "UI Root".
fw::SceneObject* HeadlessDriver::Screen(const std::string& name) const {
    fw::SceneObject* found = nullptr;
    for (fw::SceneObject* layer : {GameManager::UIRoot.get(), game_.game()->uiSpawnPool ? game_.game()->uiSpawnPool->layer() : nullptr}) {
        if (!layer) continue;
        for (auto& ch : layer->children())
            if (ch->name == name && ch->ActiveInHierarchy() && !ch->IsDestroyed()) found = ch.get();
    }
    return found;
}

// Goes depth first, a parent's buttons before its children's. An inactive object hides its whole
// subtree, so a button that could not be seen is not offered.
static void FindButtons(fw::SceneObject* o, const std::string& handler, std::vector<fw::Button*>& out) {
    if (!o->ActiveSelf()) return;
    for (fw::Button* b : o->GetComponents<fw::Button>())
        if (b->handler == handler && b->IsActiveAndEnabled()) out.push_back(b);
    for (auto& ch : o->children()) FindButtons(ch.get(), handler, out);
}

// With no ARG the first shown button with that handler is taken; with one, buttons whose arg
// differs are skipped, which tells apart buttons that share a handler.
json HeadlessDriver::Press(const std::vector<std::string>& words) {
    if (words.size() < 3 || words.size() > 4) return Error("usage: press OBJECT HANDLER [ARG]");
    fw::SceneObject* screen = Screen(words[1]);
    if (!screen) return Error("no open screen " + words[1]);
    std::vector<fw::Button*> buttons;
    FindButtons(screen, words[2], buttons);
    for (fw::Button* b : buttons) {
        if (words.size() == 4 && b->arg != words[3]) continue;
        // A screen that has just opened over another takes no taps yet: said, not swallowed.
        fw::Scene& scene = game_.scene();
        // The tap is judged at the time it will land, one step from now. At time 1.00 with a step
        // of 0.25, a screen open to taps from 1.25 accepts it, while one open from 1.50 refuses it
        // and reports 0.50 s. The small margin absorbs rounding in the summed times.
        const double landsAt = scene.unscaledTime() + step_;
        if (double from = TapsFrom(b->gameObject()); landsAt + 1e-9 < from)
            return Error(words[1] + " takes no taps for " + FormatSeconds(from - scene.unscaledTime()) +
                         " s more (it has just opened over another screen)");
        // Like a finger: the press lands in the next frame's tap phase.
        scene.QueueTap(b->gameObject()->ref());
        return {{"ok", true}};
    }
    return Error("no shown button " + words[2] + (words.size() == 4 ? " " + words[3] : "") + " in " + words[1]);
}

// Takes the latest time among the object and all its ancestors, since the delay may be set on the
// screen rather than on the button itself.
double HeadlessDriver::TapsFrom(const fw::SceneObject* obj) const {
    double from = 0;
    for (const fw::SceneObject* o = obj; o; o = o->parent()) from = std::max(from, o->TapsFrom());
    return from;
}

// Reads the property even when its node is hidden; "shown" tells the two cases apart. A screen
// without a keyed list gives the same error as an unknown key.
json HeadlessDriver::Text(const std::string& object, const std::string& key) {
    fw::SceneObject* screen = Screen(object);
    if (!screen) return Error("no open screen " + object);
    auto* keys = screen->GetComponent<fw::KeyedList>();
    fw::BoundProperty* p = keys ? keys->Find(key) : nullptr;
    if (!p) return Error("Dont contain this key : " + key);
    fw::SceneObject* n = p->node();
    return {{"ok", true}, {"text", p->Get()}, {"shown", n && n->ActiveInHierarchy()}};
}

// Only the object's own active flag is tested here, so the caller must start from an object whose
// parents are active. Labels come out in tree order, parents first.
static void VisibleLabels(const fw::SceneObject* o, json& out) {
    if (!o->ActiveSelf() || o->IsDestroyed()) return;
    for (const fw::Label* l : o->GetComponents<fw::Label>())
        if (l->enabled() && !l->Shown().empty()) out.push_back(l->Shown());
    for (auto& ch : o->children()) VisibleLabels(ch.get(), out);
}

json HeadlessDriver::Labels() {
    json labels = json::object();
    GameManager* gm = game_.game();
    for (fw::SceneObject* layer : {GameManager::UIRoot.get(), gm->uiSpawnPool ? gm->uiSpawnPool->layer() : nullptr}) {
        if (!layer) continue;
        for (auto& ch : layer->children()) {
            if (!ch->ActiveInHierarchy() || ch->IsDestroyed() || !ch->GetComponent<UIManagerBase>()) continue;
            // Screens of the same name share one list. The index creates a null entry, which
            // becomes an array at once so that a screen without visible text answers [] and not
            // null.
            json& list = labels[ch->name];
            if (list.is_null()) list = json::array();
            VisibleLabels(ch.get(), list);
        }
    }
    return {{"ok", true}, {"labels", labels}};
}

json HeadlessDriver::State() {
    GameManager* gm = game_.game();
    CubeManager* cm = gm->cubeManager;
    // Top row first, as ParseBoard reads it, so the ten strings joined with slashes have the form
    // the board command takes.
    std::vector<std::string> rows(10, std::string(10, '.'));
    for (Cube* c : cm->AllCubeList)
        if (c->OnBoard() && c->row >= 0 && c->row < 10 && c->column >= 0 && c->column < 10 && c->color >= 0 && c->color <= 5)
            rows[9 - c->row][c->column] = kLetters[c->color];
    json hint = json::array();
    // The list may be null when there is no hint. Only blocks that have their cubeBgTS object are
    // reported.
    if (cm->promptCubeList)
        for (Cube* c : *cm->promptCubeList)
            if (c->cubeBgTS) hint.push_back({c->row, c->column});
    json sounds = json::array();
    // soundsSeen_ outlives the call, so each sound is reported once. Paths that match no known
    // kind are given as they are.
    for (; soundsSeen_ < audio_.played.size(); ++soundsSeen_) {
        const Audio_Type_Enum kind = AudioManager::KindOfPath(audio_.played[soundsSeen_]);
        sounds.push_back(kind == Audio_Type_Enum::Audio_Type_Nothing ? audio_.played[soundsSeen_] : AudioTypeName(kind));
    }
    json state = {
        {"ok", true},
        {"time", game_.scene().time()},
        {"frames", game_.scene().frameCount()},
        {"lang", game_.scene().texts().language()},
        {"board", rows},
        {"score", gm->gameStatus->currentScore},
        {"level", gm->gameStatus->currentLevel},
        {"target", gm->gameStatus->targetScore},
        {"grade", gm->gameStatus->currentGrade},
        {"reward", gm->gameStatus->gameOverReward},
        {"diamonds", gm->gameData.diamond},
        {"flags",
         {{"newGame", GameManager::newGame},
          {"gameOver", GameManager::gameOver()},
          {"isGaming", GameManager::isGaming()},
          {"cubeIsMoving", GameManager::cubeIsMoving()},
          {"isUsingItem1", GameManager::isUsingItem1()},
          {"isUsingItem2", GameManager::isUsingItem2()},
          {"firstOpen", GameManager::firstOpen},
          {"giftPopupIsOpen", GameManager::giftPopupIsOpen}}},
        {"giftPopupTimer", GameManager::giftPopupTimer},
        {"items", ItemCounts(gm->gameData)},
        {"highScore", gm->gameData.highScore},
        {"sound", gm->gameData.sound},
        {"music", gm->gameData.music},
        {"hint", hint},
        {"sounds", sounds},
        {"log", log_},
    };
    // Cleared only after the log has been copied into the answer above, so no line is lost or told
    // twice.
    log_.clear();
    json screens = json::array();
    // Lists active screens in layer order, so a name can appear twice. "BonusPopUp" is left out
    // although it has the same component.
    for (fw::SceneObject* layer : {GameManager::UIRoot.get(), gm->uiSpawnPool ? gm->uiSpawnPool->layer() : nullptr}) {
        if (!layer) continue;
        for (auto& ch : layer->children())
            if (ch->ActiveInHierarchy() && !ch->IsDestroyed() && ch->GetComponent<UIManagerBase>() &&
                ch->name != "BonusPopUp")
                screens.push_back(ch->name);
    }
    state["screens"] = screens;
    // The armed item (0: none) and the block it has chosen.
    const Level::Armed& armed = gm->level->armed();
    Cube* chosen = cm->ArmedCube();
    state["item"] = {{"armed", armed.item}, {"block", chosen ? json::array({chosen->row, chosen->column}) : json(nullptr)}};
    json calls = json::array();
    // Only a recording host can tell what was called; with any other the list stays empty.
    if (auto* rec = dynamic_cast<fw::RecordingHost*>(game_.scene().host))
        for (const std::string& c : rec->Take()) calls.push_back(c);
    state["host"] = calls;
    json notice = nullptr;
    if (fw::SceneObject* root = GameManager::UIRoot.get())
        for (auto& ch : root->children())
            if (auto* n = ch->GetComponent<SaveNotice>(); n && !n->Shown().empty()) notice = n->Shown();
    state["notice"] = notice;
    // The keyboard's cursor over the board, while it shows.
    json cursor = nullptr;
    if (auto* kb = gm->gameObject()->GetComponent<KeyboardPlay>(); kb && kb->cursor())
        if (auto cell = kb->cursor()->cursor()) cursor = json::array({cell->row, cell->column});
    state["cursor"] = cursor;
    // The focused button of the screen on top (the one Enter would press) and whether its
    // frame shows; null on the level and on a screen without buttons.
    json focus = nullptr;
    if (UIManagerBase* top = UIManagerBase::Top())
        if (ScreenFocus* f = ScreenFocus::Of(top))
            if (fw::Button* b = f->Focused())
                focus = {{"screen", top->gameObject()->name}, {"handler", b->handler}, {"arg", b->arg}, {"shown", f->Showing()}};
    state["focus"] = focus;
    return state;
}

// Every command is checked for its word count and ranges before it touches the game, and a
// standard exception from further down becomes an error answer instead of ending the run.
json HeadlessDriver::Handle(const std::string& line) {
    try {
        const std::vector<std::string> words = Words(line);
        if (words.empty()) return Error("empty command");
        const std::string& cmd = words[0];
        // The methods below use the game controller without testing it, so this check has to come
        // before any of them.
        if (!game_.game()) return Error("the game has ended");
        // Counts the arguments without the command word itself.
        auto argc = [&](size_t n) { return words.size() == n + 1; };
        if (cmd == "advance") {
            double seconds;
            if (!argc(1) || !ParseNumber(words[1], seconds) || seconds < 0 || seconds > 3600)
                return Error("usage: advance SECONDS (0 to 3600)");
            // Rounds up to whole frames: 1 second at a step of 0.3 runs 4. The small subtraction
            // keeps a quotient such as 5.0000000001, which is only rounding noise, from costing a
            // sixth frame.
            const double frames = std::ceil(seconds / step_ - 1e-9);
            // Compared while still a double, because converting a value too large for long is
            // undefined.
            if (frames > kMaxFrames) return Error("advance: more than " + std::to_string(kMaxFrames) + " frames at this step");
            return Advance(static_cast<long>(frames));
        }
        if (cmd == "frames") {
            long n;
            if (!argc(1) || !ParseInt(words[1], 0, 1000000, n)) return Error("usage: frames N (0 to 1000000)");
            return Advance(n);
        }
        if (cmd == "board") {
            if (!argc(1)) return Error("usage: board ROW9/ROW8/.../ROW0");
            return Board(words[1]);
        }
        if (cmd == "tap") {
            long r, c;
            if (!argc(2) || !ParseInt(words[1], 0, 9, r) || !ParseInt(words[2], 0, 9, c))
                return Error("usage: tap ROW COLUMN (each 0 to 9)");
            return Tap(static_cast<int>(r), static_cast<int>(c));
        }
        if (cmd == "state") {
            if (!argc(0)) return Error("usage: state");
            return State();
        }
        if (cmd == "press") return Press(words);
        if (cmd == "key") {
            // A wrong number of words and an unknown name both end as no key, and so get the same
            // answer listing the valid names.
            const std::optional<fw::Key> key = argc(1) ? fw::KeyOfName(words[1]) : std::nullopt;
            if (!key) {
                std::string names;
                for (fw::Key k : fw::kAllKeys) names += (names.empty() ? "" : " ") + std::string(fw::KeyName(k));
                return Error("usage: key NAME (" + names + ")");
            }
            // Like a key on a keyboard: it reaches the game in the next frame's input phase.
            game_.scene().QueueKey(*key);
            return {{"ok", true}};
        }
        if (cmd == "report") {
            // Lines are split at white space, so TEXT can be one word only; when it is left out
            // the host gets an empty text.
            if (words.size() < 2 || words.size() > 3) return Error("usage: report OPERATION [TEXT]");
            if (!game_.scene().host) return Error("no host");
            game_.scene().host->Report(words[1], words.size() == 3 ? words[2] : "");
            return {{"ok", true}};
        }
        if (cmd == "text") {
            if (!argc(2)) return Error("usage: text OBJECT KEY");
            return Text(words[1], words[2]);
        }
        if (cmd == "labels") {
            if (!argc(0)) return Error("usage: labels");
            return Labels();
        }
        if (cmd == "save") {
            if (!argc(0)) return Error("usage: save");
            fw::Settings* st = game_.scene().settings;
            // Null says that nothing has been saved, as distinct from a save that holds an empty
            // string.
            if (!st || !st->HasKey("savedata")) return {{"ok", true}, {"savedata", nullptr}};
            return {{"ok", true}, {"savedata", st->GetString("savedata", "")}};
        }
        if (cmd == "screenshot") {
            if (!argc(1)) return Error("usage: screenshot PATH");
            // The function is empty unless a backend with a screen has set it, and calling an
            // empty std::function would throw.
            if (!screenshot) return Error("no screen in headless mode");
            if (!screenshot(words[1])) return Error("cannot write " + words[1]);
            return {{"ok", true}, {"path", words[1]}};
        }
        if (cmd == "quit") {
            if (!argc(0)) return Error("usage: quit");
            // Set before the shutdown, so that Run leaves its loop and does not shut down a second
            // time even if a destroy hook throws.
            done_ = true;
            game_.Shutdown();
            return {{"ok", true}};
        }
        return Error("unknown command: " + cmd);
    } catch (const std::exception& e) {
        return Error(e.what());
    }
}

// done_ is tested before the read, so nothing after quit is consumed from the input.
int HeadlessDriver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!done_ && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Words(line).empty()) continue;  // blank lines get no answer
        // The answer may echo bytes from the command that are not valid UTF-8; dump would throw on
        // them, so they are replaced. The flush lets a program waiting at the other end of a pipe
        // see each answer at once.
        out << Handle(line).dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
    }
    if (!done_) game_.Shutdown();  // end of input ends the run like quit
    return 0;
}

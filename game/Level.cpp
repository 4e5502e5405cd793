/*
 * Keeps one attempt at a level as a rules value that a move changes at once, while the screen
 * catches up through holds and owed points. Holds and payments carry the attempt number they were
 * made under, and those of an earlier attempt are ignored. Begin ends the old attempt first;
 * StartValue then sets the numbers and PlaceBoard the board.
 */
#include "game/Level.h"

#include "game/GameManager.h"
#include "platform/core/Pool.h"

Level::Hold& Level::Hold::operator=(Hold&& o) noexcept {
    if (this != &o) {
        // Gives back the hold kept here before its pointer is overwritten; otherwise the count
        // stays up and blocks moves until the attempt ends.
        Release();
        level_ = std::move(o.level_);
        attempt_ = o.attempt_;
        o.level_.reset();
    }
    return *this;
}

void Level::Hold::Release() {
    if (auto c = level_.lock()) static_cast<Level*>(c.get())->Released(attempt_);
    level_.reset();
}

Level::Level() {
    RegisterHandler("NextLevel", [](const std::string&) {
        if (GameManager* gm = GameManager::Instance()) gm->NextLevel();
    });
}

void Level::Begin() {
    End();
    SetState(State::Playing);
}

void Level::End() {
    // First: holds and callbacks of the ending attempt are stale from here on.
    ++attempt_;
    StopAllSequences();
    CancelInvoke("");
    build_.reset();
    // The build's hold carries the old attempt number, so its release changes nothing and the
    // count is zeroed here.
    holds_ = 0;
    // What was still on its way to the display never arrives: the score is what it shows.
    value_.score -= value_.owed;
    value_.owed = 0;
    value_.board = Board();
    value_.placed = false;
    value_.phase = rules::LevelState::Phase::Playing;
    value_.reward = rules::kLevelReward;
    value_.attempt = attempt_;
    GameManager* gm = GameManager::Instance();
    if (gm) gm->events.attemptEnding.Raise();  // armed items are put away
    Disarm();
    // Moved out first, so a callback that calls Own cannot disturb the loop.
    std::vector<std::function<void()>> owned = std::move(owned_);
    owned_.clear();
    for (auto& close : owned) close();
    if (gm) {
        gm->events.attemptPopupsClosed.Raise();  // the game-over popup goes
        gm->gameOverPopup.reset();
        gm->winPopup.reset();
        if (gm->uiSpawnPool) gm->uiSpawnPool->DespawnAll();  // stars, tips, bolts, the win popup
        gm->events.attemptEffectsGone.Raise();  // the board empties
        if (gm->cubeSpawnPool) gm->cubeSpawnPool->DespawnAll();
    }
    continued = false;
    state_ = State::None;
}

bool Level::TakesMoves() const {
    return state_ == State::Playing && holds_ == 0;
}

void Level::SetState(State s) {
    state_ = s;
}

fw::SequenceRef Level::Run(fw::Sequence seq) { return StartSequence(std::move(seq)); }

Level::Hold Level::HoldBoard() {
    ++holds_;
    return Hold(weak_from_this(), attempt_);
}

void Level::Released(int attempt) {
    if (attempt != attempt_ || holds_ == 0) return;
    --holds_;
}

bool Level::Pay(int attempt, int points) {
    if (attempt != attempt_) return false;
    // The score already contains these points: with score 500 and 80 owed, paying 30 leaves 500
    // and 50.
    value_.owed -= points;
    return true;
}

rules::LevelState Level::Settled() const {
    if (!value_.placed || value_.Ended() || rules::HasMove(value_.board)) return value_;
    // Ends a copy, so a save can read the result while the running level stays unchanged.
    rules::Outcome out;
    out.state = value_;
    rules::EndLevel(out);
    return out.state;
}

void Level::StartValue(int level, int target, int score) {
    value_.level = level;
    value_.target = target;
    value_.score = score;
    value_.originalScore = score;
    value_.owed = 0;
}

void Level::PlaceBoard(const Board& board) {
    value_.board = board;
    value_.placed = true;
}

std::shared_ptr<const rules::Outcome> Level::Play(const rules::Move& move) {
    auto out = std::make_shared<rules::Outcome>(rules::Apply(value_, move, Rand()));
    // A refused move keeps the old value but still returns an outcome, so callers must read acted.
    if (out->acted) value_ = out->state;
    return out;
}

std::shared_ptr<const rules::Outcome> Level::EndIfNoMove() {
    // Null too while no board is placed or once the level has ended.
    if (!value_.placed || value_.Ended() || rules::HasMove(value_.board)) return nullptr;
    auto out = std::make_shared<rules::Outcome>();
    out->acted = true;
    out->state = value_;
    rules::EndLevel(*out);
    value_ = out->state;
    return out;
}

void Level::Own(std::function<void()> close) {
    if (close) owned_.push_back(std::move(close));
}

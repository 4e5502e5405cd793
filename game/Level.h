// One attempt at a level, from its board build until the player leaves it or the next attempt
// begins. Whatever is started for the level runs here (its sequences and the delayed next level),
// holds the board while blocks move, and owes the points still flying to the score; ending the
// attempt ends all of it, so nothing of an old level touches a new one. Lives on the controller's
// object; `GameManager`'s flags `cubeIsMoving`, `isGaming` and `gameOver` are views of its state.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board/LevelRules.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class Level : public fw::Component {
public:
    enum class State { None, Playing, Sweeping, Won, Lost };

    // While one is alive the board takes no taps and the item buttons do nothing. It ends with
    // the sequence that keeps it, or with the attempt, whichever comes first.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& o) noexcept : level_(std::move(o.level_)), attempt_(o.attempt_) { o.level_.reset(); }
        Hold& operator=(Hold&& o) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }
        void Release();

    private:
        friend class Level;
        Hold(std::weak_ptr<fw::Component> level, int attempt) : level_(std::move(level)), attempt_(attempt) {}
        std::weak_ptr<fw::Component> level_;
        int attempt_ = 0;
    };

    // The armed item (its number in the item table, 0 for none) and the block chosen for it.
    struct Armed {
        int item = 0;
        bool chosen = false;
        Cell block{};
        bool Chose(Cell c) const { return chosen && block == c; }
    };

    Level();

    State state() const { return state_; }
    int attempt() const { return attempt_; }
    bool Playing() const { return state_ == State::Playing; }
    // Something holds the board: blocks are being cleared, moved or built.
    bool Moving() const { return holds_ > 0; }
    // Blocks and items take a move: the level is played and nothing holds the board.
    bool TakesMoves() const;

    const Armed& armed() const { return armed_; }
    void Arm(int item) { armed_ = {item, false, {}}; }
    void Choose(Cell block) {
        armed_.chosen = true;
        armed_.block = block;
    }
    void Disarm() { armed_ = {}; }

    // A new attempt; the one before it ends first.
    void Begin();
    // Ends the attempt: its sequences and delayed calls stop, armed items disarm, its popups
    // close, stars and effects go back to their pool and the board is emptied.
    void End();
    void SetState(State s);

    fw::SequenceRef Run(fw::Sequence seq);
    Hold HoldBoard();
    // The build holds the board from its start until the last block has landed.
    void HoldBuild() { build_ = HoldBoard(); }
    void ReleaseBuild() { build_.reset(); }

    // The level as a value: its board, numbers and how it ends. It is ahead of what the screen
    // shows while a move plays; a save stores it.
    const rules::LevelState& value() const { return value_; }
    // The level as it will stand once what is under way has finished: a placed board with no pair
    // left counts as ended (a saved board stored while its level was ending, a driver's board).
    rules::LevelState Settled() const;
    // The numbers of a level about to be built; its board comes with the build.
    void StartValue(int level, int target, int score);
    void PlaceBoard(const Board& board);
    // The score as it stands from now on, the points still flying kept on top (a level put at a
    // score from outside: the tests).
    void SetScore(int score) { value_.score = score + value_.owed; }
    // A move on the level: the new value is kept, and what happened returned for the screen.
    std::shared_ptr<const rules::Outcome> Play(const rules::Move& move);
    // A continued board with no pair left ends the level; null when a pair is left.
    std::shared_ptr<const rules::Outcome> EndIfNoMove();

    // Points in the score that have not reached the display yet (stars in flight, the level-end
    // reward's flight).
    int pointsOwed() const { return value_.owed; }
    // Takes `points` off what is owed, as they reach the display; false when they were owed by
    // an attempt that has ended.
    bool Pay(int attempt, int points);

    // The attempt continues a saved game: a saved board with no move left (stored by an older
    // version while its level was ending) ends at once instead of waiting for ever.
    bool continued = false;

    // Something opened for this attempt (a popup): `close` runs when the attempt ends.
    void Own(std::function<void()> close);

private:
    void Released(int attempt);

    State state_ = State::None;
    int attempt_ = 0;
    int holds_ = 0;
    rules::LevelState value_;
    Armed armed_;
    std::optional<Hold> build_;
    std::vector<std::function<void()>> owned_;
};

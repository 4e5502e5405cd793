// One attempt at a level, from its board build until the player leaves it or the next attempt
// begins. Whatever is started for the level runs here (its sequences and the delayed next level),
// holds the board while blocks move, and owes the points still flying to the score; ending the
// attempt ends all of it, so nothing of an old level touches a new one. Lives on the controller's
// object; `GameManager`'s flags `cubeIsMoving`, `isGaming` and `gameOver` are views of its state.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class UIManagerBase;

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

    Level();

    State state() const { return state_; }
    int attempt() const { return attempt_; }
    bool Playing() const { return state_ == State::Playing; }
    // Blocks and items take a move: the level is played, nothing holds the board, it is not
    // being swept (read through the controller's flags, which tests may set).
    bool TakesMoves() const;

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

    // Points promised to the score that have not arrived yet (stars in flight, the level-end
    // reward's flight): a save counts them in, so leaving never loses them.
    int pointsOwed() const { return owed_; }
    void Owe(int points) { owed_ += points; }
    // Takes `points` off what is owed; false when they were owed by an attempt that has ended.
    bool Pay(int attempt, int points);

    // The attempt continues a saved game: a saved board with no move left (stored by an older
    // version while its level was ending) ends at once instead of waiting for ever.
    bool continued = false;

    // A popup opened for this attempt: it closes when the attempt ends.
    void Own(UIManagerBase* popup);

private:
    void Released(int attempt);
    void UpdateFlags() const;

    State state_ = State::None;
    int attempt_ = 0;
    int holds_ = 0;
    int owed_ = 0;
    std::optional<Hold> build_;
    std::vector<fw::Ref<UIManagerBase>> popups_;
};

// Timed step sequences as C++20 coroutines. A sequence belongs to the component that
// started it and is destroyed, never resumed, once that component's object is disabled
// or destroyed. Started sequences run at once up to their first wait.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>

#include "platform/core/Coroutine.h"

namespace fw {

class Component;
class Scene;

struct SequenceState {
    enum class WaitKind { None, Seconds, Frame, Sequence };
    coro::coroutine_handle<> handle;
    Scene* scene = nullptr;
    std::weak_ptr<Component> owner;
    WaitKind wait = WaitKind::None;
    double waitStart = 0;
    double waitSeconds = 0;
    uint64_t waitFrame = 0;
    std::weak_ptr<SequenceState> child;
    std::exception_ptr error;
    bool done = false;
    bool cancelled = false;
    bool running = false;
};

class Sequence {
public:
    struct promise_type {
        SequenceState* state = nullptr;
        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            if (state) state->error = std::current_exception();
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { Drop(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Drop(); }

    // The scheduler takes the coroutine over.
    Handle Release() { Handle h = h_; h_ = {}; return h; }

private:
    void Drop() { if (h_) h_.destroy(); h_ = {}; }
    Handle h_;
};

// A weak view of a started sequence; co_await on it waits until it has ended.
class SequenceRef {
public:
    SequenceRef() = default;
    explicit SequenceRef(std::weak_ptr<SequenceState> s) : s_(std::move(s)) {}
    bool Running() const {
        auto s = s_.lock();
        return s && !s->done;
    }
    // Decided in await_suspend, which also sees whether the waiting sequence was stopped.
    bool await_ready() const { return false; }
    bool await_suspend(Sequence::Handle h) const;
    void await_resume() const {}

private:
    std::weak_ptr<SequenceState> s_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const {}
};

struct WaitNextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const {}
};

// Resumes in the first frame at which `seconds` have passed since the wait began.
inline WaitSeconds Wait(double seconds) { return {seconds}; }
inline WaitNextFrame NextFrame() { return {}; }

}  // namespace fw

// Class-wide events: handlers run synchronously, in subscription order, with the new value.
#pragma once
#include <functional>
#include <vector>

namespace fw {

template <class... Args>
class Event {
public:
    using Token = int;
    Token Subscribe(std::function<void(Args...)> fn) {
        handlers_.push_back({++last_, std::move(fn)});
        return last_;
    }
    void Unsubscribe(Token t) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->token == t) { handlers_.erase(it); return; }
    }
    // Handlers added or removed while raising take effect from the next raise.
    void Raise(Args... args) const {
        auto copy = handlers_;
        for (auto& h : copy) h.fn(args...);
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    struct Entry {
        Token token;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> handlers_;
    Token last_ = 0;
};

}  // namespace fw

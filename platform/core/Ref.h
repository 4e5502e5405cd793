// Weak handles between scene objects and components: empty once their target is destroyed.
#pragma once
#include <memory>

namespace fw {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::weak_ptr<T> p) : p_(std::move(p)) {}
    template <class U>
    Ref(const Ref<U>& o) : p_(o.weak()) {}

    T* get() const { return p_.lock().get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return !p_.expired(); }
    bool alive() const { return !p_.expired(); }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool is(const T* t) const { return get() == t; }

private:
    std::weak_ptr<T> p_;
};

}  // namespace fw

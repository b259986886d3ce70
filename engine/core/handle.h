#pragma once
// Ref<T>: a checked weak reference to a game object or component. get() yields nullptr once the target
// is destroyed (or destruction has been requested), so code that keeps references to objects that may
// die (fly-in icons, models, panels' pending callbacks) never touches a dead one.
#include <memory>

namespace eng {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object or component (anything with weak_from_this() and is_destroyed()).
    Ref(T* p) {
        if (p) ptr_ = std::static_pointer_cast<T>(p->shared_handle());
    }
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.weak()) {}

    T* get() const {
        auto sp = ptr_.lock();
        if (!sp || sp->is_destroyed()) return nullptr;
        return sp.get();  // owners keep the target alive until the end of the frame at least
    }
    // Reads as the pointer it holds (nullptr once the target is gone), so a Ref can stand where a raw
    // pointer stood: `Panel* p = Panel::instance;`.
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(T* p) const { return get() == p; }  // exact, so `ref == this` picks no conversion
    const std::weak_ptr<T>& weak() const { return ptr_; }
    void reset() { ptr_.reset(); }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace eng

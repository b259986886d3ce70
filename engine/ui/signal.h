#pragma once
// A list of listeners called in the order they were added (button clicks, slider and scroll changes).
// Listeners may add or remove listeners while being called; the change applies from the next call.
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;
    int add_listener(Listener fn) {
        listeners_.push_back({next_, std::move(fn)});
        return next_++;
    }
    void remove_listener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void remove_all_listeners() { listeners_.clear(); }
    size_t size() const { return listeners_.size(); }
    void invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy) l.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
};

}  // namespace eng

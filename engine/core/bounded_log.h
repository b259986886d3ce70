#pragma once
// A record of what happened (events, sounds, vibrations) kept for a reader that takes it now and then,
// such as the automation driver. Nothing may take it at all (a game played in its window, a script
// that never asks), so it keeps only the newest kMax entries and counts what it dropped.
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class BoundedLog {
public:
    static constexpr size_t kMax = 1000;

    void push(T value) {
        if (entries_.size() >= kMax) {
            entries_.pop_front();
            ++dropped_;
        }
        entries_.push_back(std::move(value));
    }
    // Everything kept since the last take, oldest first; *dropped (when given) gets how many older
    // entries were let go meanwhile.
    std::vector<T> take(size_t* dropped = nullptr) {
        if (dropped) *dropped = dropped_;
        dropped_ = 0;
        std::vector<T> out(std::make_move_iterator(entries_.begin()),
                           std::make_move_iterator(entries_.end()));
        entries_.clear();
        return out;
    }
    size_t size() const { return entries_.size(); }

private:
    std::deque<T> entries_;
    size_t dropped_ = 0;
};

}  // namespace eng

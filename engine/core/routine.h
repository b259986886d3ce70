#pragma once
// Routines: the game's timed sequences, as C++20 coroutines started on a component.
//
//   eng::Routine IOnGameWin() { co_await eng::wait(2.0f); ShowWin(); }
//   start_routine(IOnGameWin());
//
// A routine runs at once up to its first co_await, then is resumed by the frame loop (after Update) when
// its wait is over. It ends when its component's object becomes inactive in the hierarchy or is destroyed,
// or when it is stopped: its frame is then destroyed without resuming, so locals are released and no
// code after the co_await runs.
#include <coroutine>
#include <functional>
#include <utility>

namespace eng {

class Component;

class Routine {
public:
    enum class WaitKind { None, NextFrame, Scaled, Realtime, Until };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until_time = 0;        // Scaled / Realtime: resume once the clock reaches this
        long long set_frame = 0;      // NextFrame: resume on a later frame than this
        std::function<bool()> until;  // Until: resume once true

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables. Use only inside a Routine.
struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds = 0;
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Wait this many seconds of scaled time (never ends while the time scale is 0).
inline WaitAwaiter wait(double seconds) {
    return {Routine::WaitKind::Scaled, seconds, {}};
}
// Wait this many real seconds.
inline WaitAwaiter wait_realtime(double seconds) {
    return {Routine::WaitKind::Realtime, seconds, {}};
}
// Resume on the next frame.
inline WaitAwaiter next_frame() {
    return {Routine::WaitKind::NextFrame, 0, {}};
}
// Resume on the first frame (checked after Update) where pred() is true.
inline WaitAwaiter until(std::function<bool()> pred) {
    return {Routine::WaitKind::Until, 0, std::move(pred)};
}

// Identifies a started routine so it can be stopped; 0 is "none".
using RoutineId = unsigned long long;

}  // namespace eng

#pragma once
// Tweens and sequences: values that move from where they are to a target over time, with an ease.
//
//   eng::tween::local_move(tr, {0, 1, 0}, 0.3f).ease(eng::Ease::OutBack).on_complete([] { ... });
//   auto s = eng::tween::sequence();
//   s.append(eng::tween::move(tr, offset, 0.2f).relative()).append_interval(0.2f)
//       .append(eng::tween::move(tr, end, 0.5f)).insert(0, eng::tween::scale(tr, 1.f, 0.2f));
//
// How it runs. Every live tween is advanced once per frame in the Tweens phase (after routines) by the
// frame's scaled delta, or the unscaled one for tweens marked unscaled (panels while the game is paused).
// A tween keeps its own clock and places itself at an absolute time on it, so the time a delay, a loop or
// a sequence step does not use carries into the next one: nothing drifts, and the last frame lands
// exactly on the end value. Start values are read when the tween starts (after its delay), so a tween
// appended to a sequence starts from where the step before it left the value.
//
// Targets. Tweens made on a Transform hold its object weakly. When the object is destroyed the tween
// ends silently (no further value, no on_complete); in a sequence it ends the whole sequence. Activation
// does not matter: a tween on an inactive object keeps running and keeps writing its value.
// Tweens made with to() touch whatever their getter and setter touch: give them a target() when that can
// die, or kill them.
//
// Lists. Tweens created while tweens are being advanced (from a callback) start on the next frame.
// Kills are marks, swept after the pass, so killing anything from any callback is safe.
//
// Handles. Every function returns a small handle holding the tween weakly; it stays safe to use after
// the tween ended (is_active() is false and setters do nothing).
//
// Loops. loops(n) plays n times; -1 loops forever. Restart jumps back to the start value, Yoyo plays
// every other loop backwards (an even count ends on the start value, an odd one on the end value),
// Incremental shifts each loop on by the tween's change. A tween placed in a sequence with -1 loops plays
// once there; the sequence's own loops repeat it.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace eng {

class GameObject;
class Transform;

namespace detail {
class TweenNode;
class SequenceNode;
}  // namespace detail

enum class LoopType { Restart, Yoyo, Incremental };

// How a rotation tween turns. Shortest takes the shortest way between the two orientations (350 → 10
// goes through 0). FastBeyond360 moves the Euler angles themselves, so (0, 720, 0) turns twice.
enum class RotateMode { Shortest, FastBeyond360 };

// A weak reference to a tween or sequence.
class TweenHandle {
public:
    TweenHandle() = default;

    bool is_active() const;   // alive: not killed, not yet completed (with auto-kill)
    bool is_playing() const;  // active and not paused
    bool is_complete() const;
    float duration() const;  // one loop, delay excluded

    void kill(bool complete = false) const;
    void complete() const;  // jumps to the end, fires on_complete once, then kills (with auto-kill)
    void pause() const;
    void play() const;
    void restart() const;  // back to the start values (start values are not read again)

    bool operator==(const TweenHandle& o) const {
        return !node_.owner_before(o.node_) && !o.node_.owner_before(node_);
    }

    // The tween itself, or null once it is gone (engine use).
    std::shared_ptr<detail::TweenNode> lock() const { return node_.lock(); }

protected:
    explicit TweenHandle(std::weak_ptr<detail::TweenNode> n) : node_(std::move(n)) {}
    std::weak_ptr<detail::TweenNode> node_;
};

// Chained settings shared by every kind of handle; each returns the handle itself.
template <class Self>
class TweenSettings : public TweenHandle {
public:
    Self& ease(Ease e);
    Self& ease(std::string_view name);  // unknown name: Linear, with a warning
    Self& delay(float seconds);
    Self& loops(int count, LoopType type = LoopType::Restart);
    Self& unscaled(bool on = true);  // run on real time (while the time scale is 0)
    Self& auto_kill(bool on);        // false: stays alive (paused at its end) until killed or restarted
    Self& id(const void* key);       // key for kill_all_of; tweens on a Transform use its GameObject
    Self& target(GameObject* obj);   // ties the tween's life to obj and uses it as id

    Self& on_start(std::function<void()> fn);          // when it starts, after its delay
    Self& on_update(std::function<void()> fn);         // after every step
    Self& on_step_complete(std::function<void()> fn);  // after every loop
    Self& on_complete(std::function<void()> fn);       // once, at the end (never for a kill)

protected:
    using TweenHandle::TweenHandle;
    TweenSettings() = default;
    explicit TweenSettings(const TweenHandle& h) : TweenHandle(h) {}
    Self& self() { return static_cast<Self&>(*this); }
};

// Any tween or sequence.
class TweenRef : public TweenSettings<TweenRef> {
public:
    TweenRef() = default;
    TweenRef(const TweenHandle& h) : TweenSettings<TweenRef>(h) {}
};

// A tween of a value of type T (float, vec2, vec3, vec4; rotations use their Euler angles).
template <class T>
class TweenOf : public TweenSettings<TweenOf<T>> {
public:
    TweenOf() = default;
    explicit TweenOf(std::weak_ptr<detail::TweenNode> n) : TweenSettings<TweenOf<T>>(std::move(n)) {}
    // The end value is an offset from the start value (call before from()).
    TweenOf& relative(bool on = true);
    // Plays backwards: the value jumps to the end value now and tweens back to what it was.
    TweenOf& from();
    // Starts from `start` (set now) instead of the current value.
    TweenOf& from(const T& start);
};

// A timeline of tweens, intervals and callbacks. Build it before its first frame: a sequence that has
// started ignores additions (with a warning). A tween added to a sequence is driven by it alone, so give
// the tween its settings (duration, delay, loops) before adding it; its own callbacks still fire.
// A sequence plays its timeline linearly (an ease set on it is not used).
class TweenSequence : public TweenSettings<TweenSequence> {
public:
    TweenSequence() = default;
    explicit TweenSequence(std::weak_ptr<detail::TweenNode> n) : TweenSettings<TweenSequence>(std::move(n)) {}

    TweenSequence& append(const TweenHandle& t);            // after everything so far
    TweenSequence& join(const TweenHandle& t);              // with the last appended tween
    TweenSequence& insert(float at, const TweenHandle& t);  // at a time from the start
    TweenSequence& prepend(const TweenHandle& t);           // before everything (the rest moves on)
    TweenSequence& append_interval(float seconds);
    TweenSequence& prepend_interval(float seconds);
    TweenSequence& append_callback(std::function<void()> fn);
    TweenSequence& insert_callback(float at, std::function<void()> fn);

private:
    std::shared_ptr<detail::SequenceNode> seq() const;
    bool can_add(const std::shared_ptr<detail::TweenNode>& child, const char* what) const;
};

namespace tween {

// Transform tweens (local values are relative to the parent).
TweenOf<vec3> local_move(Transform& tr, const vec3& end, float duration);
TweenOf<float> local_move_x(Transform& tr, float end, float duration);
TweenOf<float> local_move_y(Transform& tr, float end, float duration);
TweenOf<float> local_move_z(Transform& tr, float end, float duration);
TweenOf<vec3> move(Transform& tr, const vec3& end, float duration);  // world position
TweenOf<vec3> local_rotate(Transform& tr, const vec3& euler, float duration,
                           RotateMode mode = RotateMode::Shortest);
TweenOf<vec3> rotate(Transform& tr, const vec3& euler, float duration,  // world rotation
                     RotateMode mode = RotateMode::Shortest);
TweenOf<vec3> scale(Transform& tr, const vec3& end, float duration);  // local scale
TweenOf<vec3> scale(Transform& tr, float end, float duration);        // uniform local scale

// Any value through a getter and a setter (fades, fills, counters).
TweenOf<float> to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenOf<vec2> to(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& end, float duration);
TweenOf<vec3> to(std::function<vec3()> get, std::function<void(vec3)> set, const vec3& end, float duration);
TweenOf<vec4> to(std::function<vec4()> get, std::function<void(vec4)> set, const vec4& end, float duration);

TweenSequence sequence();

void kill(const TweenHandle& t, bool complete = false);
void complete(const TweenHandle& t);
// Kills every tween and sequence whose id is the target; returns how many. A Transform stands for its
// GameObject. With complete, each jumps to its end and fires on_complete first.
int kill_all_of(const GameObject* target, bool complete = false);
int kill_all_of(const Transform* target, bool complete = false);
int kill_all_of(const void* id, bool complete = false);
bool is_tweening(const GameObject* target);
bool is_tweening(const Transform* target);
bool is_tweening(const void* id);
// Kills everything without callbacks (a restart needs no call: the tweens go with the context).
void kill_all();
int active_count();

// Advances every tween by one frame's time (the Tweens phase calls this with eng::time()).
void update(float scaled_delta, float unscaled_delta);

}  // namespace tween

}  // namespace eng

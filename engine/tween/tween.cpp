// Tween nodes, sequences and the manager that advances them.
//
// Every tween is a node placed at an absolute time on its own clock (go_to): the node works out which
// loop that time falls in, the normalised time within it (backwards on the odd loops of a yoyo), and
// writes the eased value. Callbacks fire only while time moves forward. A sequence is a node whose value
// is a position on its timeline; it places its children at that position minus their start time. When a
// frame jumps over children's start or end times the sequence stops at each of them in turn, so a step
// reads its start value after the step before it ended and callbacks fire in time order.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace eng {

namespace detail {

constexpr double kForever = std::numeric_limits<double>::infinity();
// A quotient that rounding left at 2.9999999999 still counts as 3 loops.
constexpr double kEpsilon = 1e-9;  // loop boundaries reached by summed frame times

// Holds the timing shared by the node kinds. go_to() turns a time into a loop and a fraction, then
// calls the virtual hooks: startup() once, apply() for each placement, and begin_loop() between
// loops for nodes whose steps_loops() is true.
class TweenNode {
public:
    virtual ~TweenNode() = default;

    // Settings.
    double duration = 0;  // one loop
    // Waited once, before the first loop, not before each one.
    double delay = 0;
    int loops = 1;  // -1 = forever
    LoopType loop_type = LoopType::Restart;
    Ease curve = kDefaultEase;
    bool unscaled = false;
    bool auto_kill = true;
    // Compared as an address and never dereferenced.
    const void* id = nullptr;  // kill_all_of key
    Ref<GameObject> target;    // checked before every write when has_target
    bool has_target = false;
    std::function<void()> on_start, on_update, on_step_complete, on_complete;

    // State.
    TweenNode* parent = nullptr;  // the sequence driving this node (it owns the node)
    // Just a mark: a root leaves the manager's lists at the next sweep(), a child keeps its place
    // in its sequence and is skipped.
    bool killed = false;
    bool paused = false;
    bool started = false;
    bool completed = false;
    // Keeps the unclamped sum of frame times, while pos holds the value after go_to() has clamped
    // it.
    double clock = 0;  // roots: seconds played, delay included
    double pos = 0;    // last time given to go_to
    // How many loops have been counted as finished; go_to() compares it with the loops now passed
    // to know how many on_step_complete calls are due.
    int loops_done = 0;

    // A child that loops forever counts as one loop, because its sequence needs a finite length.
    int loop_count() const {
        if (loops < 0) return parent ? 1 : -1;
        return std::max(loops, 1);
    }
    // For example, a delay of 0.5 and three loops of 2 seconds give 6.5.
    double span() const {
        const int n = loop_count();
        return n < 0 ? kForever : delay + duration * n;
    }
    // Looks up through the parents, since killing a sequence doesn't mark its children. It is
    // tested after user callbacks, which may kill this node or a sequence above it.
    bool halted() const {
        for (const TweenNode* p = this; p; p = p->parent)
            if (p->killed) return true;
        return false;
    }
    bool target_dead() const { return has_target && !target.get(); }

    // Places the node at time t (seconds from its start, delay included). Returns false when its target
    // (or a child's) is gone: the root then ends without touching anything.
    bool go_to(double t, bool fire);
    // Jumps to the end (one loop for a tween that loops forever) and fires on_complete.
    bool finish();

    // Back to the state before the first loop, for a parent that replays it.
    virtual void rearm() {
        // started stays set, so a replay neither captures the start value again nor calls on_start
        // a second time.
        completed = false;
        loops_done = 0;
    }

protected:
    // Runs once, at the first placement past the delay, or from finish() if that comes first.
    virtual void startup() {}
    // Writes the value for normalised time t of loop k (t already reversed on a yoyo's way back).
    virtual bool apply(int k, double t, bool fire) = 0;
    // Sequences must finish every loop a frame passes over (to fire what lies in it) and get ready
    // for the next one.
    virtual bool steps_loops() const { return false; }
    virtual void begin_loop(int k) {}

    bool apply_at(int k, double frac, bool fire) {
        // In loop 1 of a yoyo, a fraction of 0.25 becomes 0.75. fire is cleared there, which keeps
        // a sequence's children silent on the way back.
        const bool back = loop_type == LoopType::Yoyo && k % 2 == 1;
        return apply(k, back ? 1 - frac : frac, fire && !back);
    }
    // Splits el, the seconds after the delay, into loop k and the fraction within it. With three
    // loops of 2 seconds, el = 5 gives k = 2 and 0.5. el = 6 would give k = 3, so it is pulled
    // back to loop 2 at 1, the end value rather than the start of a fourth loop.
    void locate(double el, int n, int& k, double& frac) const {
        // Avoids dividing by zero: a zero-length tween is at its end at once, and one that loops
        // forever passes one loop per call.
        if (duration <= 0) {
            k = n < 0 ? loops_done : n - 1;
            frac = 1;
            return;
        }
        const double q = el / duration;
        k = static_cast<int>(std::floor(q + kEpsilon));
        // Near a boundary kEpsilon can round k up past q, which would make the fraction slightly
        // negative.
        frac = std::max(0.0, q - k);
        if (n >= 0 && k >= n) {
            k = n - 1;
            frac = 1;
        }
    }
    // Unlike locate(), this counts finished loops: at the end of three loops it returns 3 while k
    // is 2.
    int loops_completed(double el, int n) const {
        if (duration <= 0) return n < 0 ? loops_done + 1 : n;
        const int done = static_cast<int>(std::floor(el / duration + kEpsilon));
        return n < 0 ? done : std::min(done, n);
    }
};

// The order is fixed: clamp, delay, target check, startup, loops a sequence has passed, value,
// on_update, remaining loop callbacks, on_complete. When a callback has halted the node the result
// is still true, as false is kept for a missing target.
bool TweenNode::go_to(double t, bool fire) {
    const int n = loop_count();
    const double total = n < 0 ? kForever : duration * n;
    t = std::max(t, 0.0);
    if (n >= 0) t = std::min(t, delay + total);
    // Equal times count as forward, so a zero-length node placed at 0 for the first time can
    // complete and fire.
    const bool forward = t >= pos;
    pos = t;
    // startup() isn't reached during the delay, so the start value is the one found when the delay
    // ends.
    if (t < delay) {
        if (started && !forward) {  // back into the delay: show the start value
            if (!apply_at(0, 0, false)) return false;
            loops_done = 0;
            completed = false;
        }
        return true;
    }
    if (target_dead()) return false;
    if (!started) {
        started = true;
        // Comes before on_start, so a value changed in that callback doesn't move the captured
        // start.
        startup();
        if (fire && on_start) {
            on_start();
            if (halted()) return true;
        }
    }
    const double el = t - delay;
    int k;
    double frac;
    locate(el, n, k, frac);
    // With 2-second loops, a step from 1.5 to 4.5 finishes loop 0, begins and finishes loop 1,
    // begins loop 2 and then places it at 0.25 below. A plain tween skips this, since just its
    // last value would be seen.
    if (forward && steps_loops()) {
        while (loops_done < k) {
            if (!apply_at(loops_done, 1, fire)) return false;
            if (halted()) return true;
            ++loops_done;
            if (fire && on_step_complete) {
                on_step_complete();
                if (halted()) return true;
            }
            begin_loop(loops_done);
        }
    }
    if (!apply_at(k, frac, fire)) return false;
    if (halted()) return true;
    if (fire && on_update) {
        on_update();
        if (halted()) return true;
    }
    // For a sequence at most the final loop is still uncounted here, as the others were counted
    // above. A plain tween catches up now, so one that jumps over three loops calls
    // on_step_complete three times after a single on_update.
    const int done = loops_completed(el, n);
    if (forward) {
        while (loops_done < done) {
            ++loops_done;
            if (fire && on_step_complete) {
                on_step_complete();
                if (halted()) return true;
            }
        }
    } else {
        // Moving back lowers the count without callbacks, so loops played forward again will fire
        // again.
        loops_done = done;
    }
    // completed makes on_complete fire once per arrival at the end; leaving the end clears it, so
    // a later arrival fires again.
    const bool at_end = n >= 0 && el >= total;
    if (!at_end) {
        completed = false;
    } else if (!completed) {
        completed = true;
        if (fire && forward && on_complete) on_complete();
    }
    return true;
}

// A finite tween is simply placed at its end, which also fires the callbacks still due. A tween
// that loops forever has no end to go to, so the rest of the method shows the end of one loop
// directly.
bool TweenNode::finish() {
    if (loop_count() >= 0) {
        clock = span();
        return go_to(clock, true);
    }
    if (target_dead()) return false;
    if (!started) {
        started = true;
        startup();
    }
    // Calls apply() rather than apply_at() with loop 0, so a yoyo on its way back also lands on
    // the end value.
    if (!apply(0, 1, true)) return false;
    if (halted()) return true;
    completed = true;
    if (on_complete) on_complete();
    return true;
}

// A value read and written through a getter and a setter.
template <class T>
class ValueNodeBase : public TweenNode {
public:
    // Virtual because a TweenOf<vec3> may hold either a ValueNode<vec3> or a RotateNode, and it
    // reaches both through this base.
    virtual void make_relative(bool on) = 0;
    virtual void make_from(const std::optional<T>& start) = 0;
};

// The ends are returned as they are, since a + (b - a) can miss b by a rounding error. An e
// outside 0 … 1, as from the Back curves, extrapolates past them.
template <class T>
T lerp_value(const T& a, const T& b, float e) {
    if (e == 1) return b;
    if (e == 0) return a;
    return a + (b - a) * e;
}

template <class T>
class ValueNode final : public ValueNodeBase<T> {
public:
    // Called just when the ends are fixed, in startup() or make_from(), not on each frame.
    std::function<T()> get;
    std::function<void(const T&)> set;
    T start{};
    // An offset while relative is set; adding the current value turns it into a final value.
    T end{};
    bool relative = false;
    bool captured = false;  // start (and a relative end) are known

    // Has no effect once the ends are fixed, so relative() must be called before from().
    void make_relative(bool on) override {
        if (!captured) relative = on;
    }
    // Fixes both ends now and writes the start at once, so it shows even during a delay. With a
    // current value of 2 and an end of 5, from() runs from 5 to 2, and from(1) runs from 1 to 5.
    // If relative, the 5 is an offset and stands for 7.
    void make_from(const std::optional<T>& from) override {
        if (this->target_dead()) return;
        const T cur = get();
        const T end_value = relative ? cur + end : end;
        if (from) {
            start = *from;
            end = end_value;
        } else {
            start = end_value;
            end = cur;
        }
        relative = false;
        captured = true;
        set(start);
    }

protected:
    void startup() override {
        // make_from() has fixed the ends already, and reading again would pick up the start value
        // it wrote.
        if (captured) return;
        start = get();
        if (relative) end = start + end;
        captured = true;
    }
    bool apply(int k, double t, bool) override {
        if (this->target_dead()) return false;
        const float e = eng::ease(this->curve, static_cast<float>(t));
        // Each loop moves on by the whole distance: from 0 to 10, loop 2 has a shift of 20 and
        // runs from 20 to 30.
        if (this->loop_type == LoopType::Incremental && k > 0) {
            const T shift = (end - start) * static_cast<float>(k);
            set(lerp_value(start + shift, end + shift, e));
        } else {
            set(lerp_value(start, end, e));
        }
        return true;
    }
};

// A rotation, given and reported as Euler degrees.
class RotateNode final : public ValueNodeBase<vec3> {
public:
    std::function<quat()> get;
    std::function<void(const quat&)> set;
    // Shortest blends quaternions and takes the nearer way round; otherwise the angles themselves
    // are blended, so 0 to 350 degrees turns through all 350.
    RotateMode mode = RotateMode::Shortest;
    vec3 end_euler{0};
    bool relative = false;
    bool captured = false;

    void make_relative(bool on) override {
        if (!captured) relative = on;
    }
    void make_from(const std::optional<vec3>& from) override {
        if (target_dead()) return;
        const quat cur = get();
        const vec3 cur_e = quat_to_euler(cur);
        // A relative end is added to the angles quat_to_euler() reports, axis by axis, not
        // composed as a rotation.
        const vec3 end_value = relative ? cur_e + end_euler : end_euler;
        if (from) {
            set_ends(*from, euler_to_quat(*from), end_value, euler_to_quat(end_value));
        } else {
            set_ends(end_value, euler_to_quat(end_value), cur_e, cur);
        }
        set(start_q_);
    }

protected:
    void startup() override {
        if (captured) return;
        const quat q = get();
        const vec3 e = quat_to_euler(q);
        const vec3 end_value = relative ? e + end_euler : end_euler;
        // Passes the quaternion as it was read, so progress 0 writes back that same rotation
        // instead of one converted through Euler angles.
        set_ends(e, q, end_value, euler_to_quat(end_value));
    }
    // The loop number is unused, so Incremental repeats the same turn here, as Restart does.
    bool apply(int, double t, bool) override {
        if (target_dead()) return false;
        const float e = eng::ease(curve, static_cast<float>(t));
        if (e == 1) {
            set(end_q_);
        } else if (e == 0) {
            set(start_q_);
        } else if (mode == RotateMode::Shortest) {
            set(glm::slerp(start_q_, end_q_, e));
        } else {
            set(euler_to_quat(start_e_ + (end_e_ - start_e_) * e));
        }
        return true;
    }

private:
    // Keeps each end in both forms, because apply() needs quaternions for Shortest and angles
    // otherwise. Setting captured here stops startup() from reading the ends again.
    void set_ends(const vec3& se, const quat& sq, const vec3& ee, const quat& eq) {
        start_e_ = se;
        start_q_ = sq;
        end_e_ = ee;
        end_q_ = eq;
        relative = false;
        captured = true;
    }
    vec3 start_e_{0}, end_e_{0};
    quat start_q_{1, 0, 0, 0}, end_q_{1, 0, 0, 0};
};

// A sequence callback: a zero-length step whose completion is the call.
class CallbackNode final : public TweenNode {
protected:
    // There is no value to write. With a duration of 0, the first go_to() that fires already
    // reaches the end and calls on_complete, which holds the user's function.
    bool apply(int, double, bool) override { return true; }
};

// Its value is a time on a timeline of length duration. The children are owned here and point back
// through parent; their own clocks stand still, because the manager skips nodes with a parent and
// place() gives them their time.
class SequenceNode final : public TweenNode {
public:
    struct Child {
        std::shared_ptr<TweenNode> node;
        double start;
    };

    // parent must be set before span() is read, or a child that loops forever would make the
    // sequence infinitely long. The span is measured once for the length, so give the child its
    // delay and loops before adding it.
    void add(std::shared_ptr<TweenNode> node, double start) {
        node->parent = this;
        const double end = start + node->span();
        // Kept sorted by start time; equal starts keep the order they were added in.
        auto at = std::upper_bound(children_.begin(), children_.end(), start,
                                   [](double s, const Child& c) { return s < c.start; });
        children_.insert(at, Child{std::move(node), start});
        duration = std::max(duration, end);
    }
    // Moves the join anchor as well, so a join() after a prepend still lines up with the last
    // appended child.
    void shift(double by) {
        for (auto& c : children_) c.start += by;
        duration += by;
        last_append_ += by;
    }
    double last_append_ = 0;  // start time of the last appended child (join's anchor)

    void rearm() override {
        TweenNode::rearm();
        for (auto& c : children_) c.node->rearm();
        // The next apply() then looks for stops from the beginning of the timeline again.
        seq_pos_ = 0;
    }

protected:
    bool steps_loops() const override { return true; }
    void begin_loop(int k) override {
        if (loop_type == LoopType::Yoyo && k % 2 == 1) return;  // plays back from where it is
        if (loop_type != LoopType::Yoyo) {
            // Restart: every child back to its start, latest first, so the earliest start value wins.
            for (auto it = children_.rbegin(); it != children_.rend(); ++it)
                if (it->node->started && !it->node->killed) it->node->go_to(0, false);
        }
        // Needed even after go_to(0, false): a callback child is at its end at time 0 too, so it
        // stays completed until rearm() clears that and lets it fire in this loop.
        for (auto& c : children_) c.node->rearm();
        seq_pos_ = 0;
    }
    bool apply(int, double t, bool fire) override {
        const double p = t * duration;
        // Stops matter just when callbacks may fire on the way forward; a rewind or a yoyo's way
        // back goes straight to p. Going from 0.5 to 2.5 over children at 0 … 1 and 1 … 2 places
        // the timeline at 1, 2 and then 2.5.
        if (fire && p > seq_pos_) {
            // Stop at every start and end passed over, in time order.
            std::vector<double> stops;
            for (auto& c : children_) {
                const double s = c.start, e = c.start + c.node->span();
                // Both limits are left out: the old position was placed last time, and p is placed
                // after the stops.
                if (s > seq_pos_ && s < p) stops.push_back(s);
                if (e > seq_pos_ && e < p) stops.push_back(e);
            }
            std::sort(stops.begin(), stops.end());
            // Back-to-back children give the same time twice, one as an end and one as a start.
            stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
            for (double s : stops) {
                if (!place(s, true)) return false;
                if (halted()) return true;
            }
        }
        return place(p, fire);
    }

private:
    bool place(double p, bool fire) {
        const bool forward = p >= seq_pos_;
        seq_pos_ = p;
        auto visit = [&](Child& c) {
            TweenNode& n = *c.node;
            // A killed child is passed over and the rest play on, with its gap still in the
            // timeline. A child whose target is gone returns false instead, which ends the whole
            // root.
            if (n.killed) return true;
            const double local = p - c.start;
            if (local < 0) {
                // Not reached: left alone unless it has moved (on the way back, or after a restart).
                return !(n.started && n.pos > 0) || n.go_to(0, false);
            }
            // A child past its end is clamped to it by go_to() and writes its end value again, so
            // where two children drive the same value, the one with the later start has the last
            // word.
            return n.go_to(local, fire);
        };
        // Forward in start order, backwards in reverse, so the step nearest in time writes last.
        if (forward) {
            // A callback can't add children during this loop: started is set before apply() runs,
            // and the adding methods refuse a started sequence.
            for (size_t i = 0; i < children_.size(); ++i) {
                if (!visit(children_[i])) return false;
                if (halted()) return true;
            }
        } else {
            for (size_t i = children_.size(); i-- > 0;) {
                if (!visit(children_[i])) return false;
                if (halted()) return true;
            }
        }
        return true;
    }

    std::vector<Child> children_;
    double seq_pos_ = 0;  // last position on the timeline (within the current loop)
};

// Advances the root nodes once per frame. One per context (a slot): a run's tweens end with its context.
class Manager {
public:
    Manager() = default;
    // The hook's lambda holds this, so a copy would not be the manager that the hook updates.
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    // Torn down with its context, whose app is still there.
    ~Manager() {
        if (hook_) app().remove_hook(hook_);
    }

    // During a pass new roots wait in pending_, so roots_ keeps its size and storage while
    // update() walks it.
    void add(std::shared_ptr<TweenNode> n) {
        attach_hook();
        (updating_ ? pending_ : roots_).push_back(std::move(n));
    }

    void update(float dt, float unscaled_dt) {
        // A callback that calls tween::update() would start a pass inside this one; that call is
        // dropped.
        if (updating_) return;
        updating_ = true;
        const size_t count = roots_.size();
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<TweenNode> n = roots_[i];  // alive through its own callbacks
            // Covers tweens taken into a sequence since the last sweep, which the sequence now
            // drives, and finished ones kept by auto_kill(false), which wait for restart().
            if (n->killed || n->parent || n->paused || n->completed) continue;
            n->clock += n->unscaled ? unscaled_dt : dt;
            if (!n->go_to(n->clock, true)) {
                n->killed = true;  // its object is gone
                continue;
            }
            // Read after the callbacks, so an on_complete that calls restart() has cleared
            // completed and the tween lives on.
            if (n->completed && n->auto_kill) n->killed = true;
        }
        // Cleared before sweep(), which may then change roots_ because the walk is over.
        updating_ = false;
        sweep();
    }

    // Calls fn on every live root (roots first, then those waiting for the next pass).
    template <class F>
    void for_each_root(F&& fn) {
        // Sizes taken first: tweens that fn's callbacks create are not visited.
        const size_t counts[2] = {roots_.size(), pending_.size()};
        std::vector<std::shared_ptr<TweenNode>>* lists[2] = {&roots_, &pending_};
        for (int l = 0; l < 2; ++l) {
            auto* list = lists[l];
            // fn may run callbacks that grow a list and move its storage, or shrink it through
            // kill_all(). So nodes are reached by index, the size is tested on each step, and n
            // holds its own reference.
            for (size_t i = 0; i < counts[l] && i < list->size(); ++i) {
                std::shared_ptr<TweenNode> n = (*list)[i];
                if (!n->parent && !n->halted()) fn(n);
            }
        }
    }

    // Fires no callbacks. During a pass it just marks the nodes, as erasing would upset the walk;
    // update() sweeps when it is done.
    void kill_all() {
        for (auto* list : {&roots_, &pending_})
            for (auto& n : *list) n->killed = true;
        if (!updating_) sweep();
    }

    // Drops killed roots and those a sequence has taken over, which that sequence keeps alive. The
    // rest keep their order, with the pending ones added behind.
    void sweep() {
        auto dead = [](const std::shared_ptr<TweenNode>& n) { return n->killed || n->parent != nullptr; };
        roots_.erase(std::remove_if(roots_.begin(), roots_.end(), dead), roots_.end());
        for (auto& n : pending_)
            if (!dead(n)) roots_.push_back(std::move(n));
        pending_.clear();
    }

private:
    // Attached to the context's app with the first tween; the two live and die together.
    void attach_hook() {
        if (hook_) return;
        hook_ = app().add_hook(Phase::Tweens, [this] {
            const Time& t = time();
            update(t.delta, t.unscaled_delta);
        });
    }

    std::vector<std::shared_ptr<TweenNode>> roots_;
    std::vector<std::shared_ptr<TweenNode>> pending_;  // created during a pass; join the next one
    bool updating_ = false;
    App::HookId hook_ = 0;
};

Manager& manager() {
    return context().slot<Manager>();
}

// A paused tween can be completed too. If finish() finds the target gone, the tween is killed
// without on_complete; otherwise auto_kill decides whether it stays for a restart().
void complete_node(const std::shared_ptr<TweenNode>& n) {
    if (!n || n->halted() || n->completed) return;
    if (n->parent) {
        log_warning("tween: complete() on a tween inside a sequence is ignored; complete the sequence");
        return;
    }
    if (!n->finish()) {
        n->killed = true;
        return;
    }
    if (n->auto_kill) n->killed = true;
}

}  // namespace detail

using detail::manager;
using detail::TweenNode;

// ---- Handles ----

bool TweenHandle::is_active() const {
    // A finished tween kept by auto_kill(false) is still active, though is_playing() is false for
    // it.
    auto n = lock();
    return n && !n->halted();
}
bool TweenHandle::is_playing() const {
    auto n = lock();
    return n && !n->halted() && !n->paused && !n->completed;
}
bool TweenHandle::is_complete() const {
    auto n = lock();
    return n && n->completed;
}
// One loop without the delay; for a sequence, the length of its timeline.
float TweenHandle::duration() const {
    auto n = lock();
    return n ? static_cast<float>(n->duration) : 0.f;
}
void TweenHandle::kill(bool complete) const {
    tween::kill(*this, complete);
}
void TweenHandle::complete() const {
    tween::complete(*this);
}
// The manager obeys this flag for roots, but place() doesn't look at it, so pausing a child
// doesn't hold it back within its sequence.
void TweenHandle::pause() const {
    if (auto n = lock()) n->paused = true;
}
void TweenHandle::play() const {
    if (auto n = lock()) n->paused = false;
}
void TweenHandle::restart() const {
    auto n = lock();
    // A child's time belongs to its sequence, so it can't be restarted alone.
    if (!n || n->halted() || n->parent) return;
    n->clock = 0;
    n->paused = false;
    if (!n->go_to(0, false)) {
        n->killed = true;
        return;
    }
    // Comes after go_to(), which needs the old state to move back and can leave zero-length nodes
    // marked completed. The captured start value is kept.
    n->rearm();
}

template <class Self>
Self& TweenSettings<Self>::ease(Ease e) {
    // The setters share this pattern: when lock() gives nothing, the call does nothing and the
    // chain goes on.
    if (auto n = lock()) n->curve = e;
    return self();
}
template <class Self>
Self& TweenSettings<Self>::ease(std::string_view name) {
    return ease(ease_from_name(name));
}
template <class Self>
Self& TweenSettings<Self>::delay(float seconds) {
    if (auto n = lock()) n->delay = std::max(0.f, seconds);
    return self();
}
template <class Self>
Self& TweenSettings<Self>::loops(int count, LoopType type) {
    if (auto n = lock()) {
        // Any negative count becomes -1, forever, and 0 becomes 1.
        n->loops = count < 0 ? -1 : std::max(count, 1);
        n->loop_type = type;
    }
    return self();
}
template <class Self>
Self& TweenSettings<Self>::unscaled(bool on) {
    if (auto n = lock()) n->unscaled = on;
    return self();
}
template <class Self>
Self& TweenSettings<Self>::auto_kill(bool on) {
    if (auto n = lock()) n->auto_kill = on;
    return self();
}
template <class Self>
Self& TweenSettings<Self>::id(const void* key) {
    if (auto n = lock()) n->id = key;
    return self();
}
template <class Self>
Self& TweenSettings<Self>::target(GameObject* obj) {
    if (auto n = lock()) {
        n->target = Ref<GameObject>(obj);
        n->has_target = true;  // a null target counts as gone
        // Replaces a key set earlier, so call id() after target() to keep your own.
        n->id = obj;
    }
    return self();
}
template <class Self>
Self& TweenSettings<Self>::on_start(std::function<void()> fn) {
    if (auto n = lock()) n->on_start = std::move(fn);
    return self();
}
template <class Self>
Self& TweenSettings<Self>::on_update(std::function<void()> fn) {
    if (auto n = lock()) n->on_update = std::move(fn);
    return self();
}
template <class Self>
Self& TweenSettings<Self>::on_step_complete(std::function<void()> fn) {
    if (auto n = lock()) n->on_step_complete = std::move(fn);
    return self();
}
template <class Self>
Self& TweenSettings<Self>::on_complete(std::function<void()> fn) {
    if (auto n = lock()) n->on_complete = std::move(fn);
    return self();
}

template <class T>
TweenOf<T>& TweenOf<T>::relative(bool on) {
    // The cast gives null for a handle that no longer locks, and the call is then ignored.
    if (auto n = std::dynamic_pointer_cast<detail::ValueNodeBase<T>>(this->lock())) n->make_relative(on);
    return *this;
}
template <class T>
TweenOf<T>& TweenOf<T>::from() {
    if (auto n = std::dynamic_pointer_cast<detail::ValueNodeBase<T>>(this->lock()))
        n->make_from(std::nullopt);
    return *this;
}
template <class T>
TweenOf<T>& TweenOf<T>::from(const T& start) {
    if (auto n = std::dynamic_pointer_cast<detail::ValueNodeBase<T>>(this->lock())) n->make_from(start);
    return *this;
}

// The member templates are defined in this .cpp, so each handle type must be instantiated here; a
// new value type needs a line in both groups.
template class TweenSettings<TweenRef>;
template class TweenSettings<TweenOf<float>>;
template class TweenSettings<TweenOf<vec2>>;
template class TweenSettings<TweenOf<vec3>>;
template class TweenSettings<TweenOf<vec4>>;
template class TweenSettings<TweenSequence>;
template class TweenOf<float>;
template class TweenOf<vec2>;
template class TweenOf<vec3>;
template class TweenOf<vec4>;

// ---- Sequences ----

std::shared_ptr<detail::SequenceNode> TweenSequence::seq() const {
    return std::dynamic_pointer_cast<detail::SequenceNode>(lock());
}

// Guards what add() takes for granted. A sequence that is gone or killed is refused silently; the
// other cases log their reason.
bool TweenSequence::can_add(const std::shared_ptr<TweenNode>& child, const char* what) const {
    auto s = seq();
    if (!s || s->halted()) return false;
    const char* problem = nullptr;
    if (s->started)
        problem = "the sequence has started";
    else if (!child || child->halted())
        problem = "the tween is no longer active";
    else if (child->parent)
        problem = "the tween is already in a sequence";
    else if (child->started)
        problem = "the tween has started";
    else
        for (const TweenNode* p = s.get(); p; p = p->parent)
            if (p == child.get()) problem = "a sequence cannot contain itself";
    if (!problem) return true;
    log_warning(std::string("tween: sequence ") + what + " ignored: " + problem);
    return false;
}

TweenSequence& TweenSequence::append(const TweenHandle& t) {
    auto c = t.lock();
    if (!can_add(c, "append")) return *this;
    auto s = seq();
    // Taken before add() lengthens the sequence. After appending 1 second and then 2, the anchor
    // is 1 and the length 3, so a join() starts at 1.
    s->last_append_ = s->duration;
    s->add(c, s->duration);
    return *this;
}
TweenSequence& TweenSequence::join(const TweenHandle& t) {
    auto c = t.lock();
    if (!can_add(c, "join")) return *this;
    auto s = seq();
    // The anchor stays put, so several joins in a row start together.
    s->add(c, s->last_append_);
    return *this;
}
TweenSequence& TweenSequence::insert(float at, const TweenHandle& t) {
    auto c = t.lock();
    if (!can_add(c, "insert")) return *this;
    // Leaves the join anchor alone, but lengthens the sequence if the tween ends past its present
    // end.
    seq()->add(c, std::max(0.f, at));
    return *this;
}
TweenSequence& TweenSequence::prepend(const TweenHandle& t) {
    auto c = t.lock();
    if (!can_add(c, "prepend")) return *this;
    auto s = seq();
    c->parent = s.get();  // span() of a forever-looping child counts one loop
    // Makes room first; were the child added before this, it would be moved along with the others.
    s->shift(c->span());
    s->add(c, 0);
    return *this;
}
TweenSequence& TweenSequence::append_interval(float seconds) {
    auto s = seq();
    // Adds no child: the next append() just starts later, and with nothing after it the pause
    // holds back the end of the loop.
    if (s && !s->started) s->duration += std::max(0.f, seconds);
    return *this;
}
TweenSequence& TweenSequence::prepend_interval(float seconds) {
    auto s = seq();
    if (s && !s->started) s->shift(std::max(0.f, seconds));
    return *this;
}
TweenSequence& TweenSequence::append_callback(std::function<void()> fn) {
    auto s = seq();
    return insert_callback(s ? static_cast<float>(s->duration) : 0.f, std::move(fn));
}
TweenSequence& TweenSequence::insert_callback(float at, std::function<void()> fn) {
    auto s = seq();
    if (!s || s->halted()) return *this;
    if (s->started) {
        log_warning("tween: sequence callback ignored: the sequence has started");
        return *this;
    }
    // Given straight to the sequence and never to the manager, as it has no life as a root.
    auto c = std::make_shared<detail::CallbackNode>();
    c->on_complete = std::move(fn);
    s->add(c, std::max(0.f, at));
    return *this;
}

// ---- Creation ----

namespace tween {

namespace {

template <class T>
TweenOf<T> make_value(GameObject* owner, std::function<T()> get, std::function<void(const T&)> set,
                      const T& end, float duration) {
    auto n = std::make_shared<detail::ValueNode<T>>();
    n->get = std::move(get);
    n->set = std::move(set);
    n->end = end;
    n->duration = std::max(0.f, duration);
    // Without an owner there is no lifetime check, so whatever get and set refer to must outlive
    // the tween.
    if (owner) {
        n->target = Ref<GameObject>(owner);
        n->has_target = true;
        n->id = owner;
    }
    // Registered at once but not placed until a pass, so settings chained after creation still
    // apply to its first frame.
    manager().add(n);
    return TweenOf<T>(n);
}

TweenOf<vec3> make_rotate(Transform& tr, const vec3& euler, float duration, RotateMode mode, bool world) {
    auto n = std::make_shared<detail::RotateNode>();
    // The lambdas keep a bare pointer; the target set below is what stops them from being called
    // once the object is gone.
    Transform* t = &tr;
    if (world) {
        n->get = [t] { return t->rotation(); };
        n->set = [t](const quat& q) { t->set_rotation(q); };
    } else {
        n->get = [t] { return t->local_rotation(); };
        n->set = [t](const quat& q) { t->set_local_rotation(q); };
    }
    n->end_euler = euler;
    n->mode = mode;
    n->duration = std::max(0.f, duration);
    n->target = Ref<GameObject>(tr.game_object());
    n->has_target = true;
    n->id = tr.game_object();
    manager().add(n);
    return TweenOf<vec3>(n);
}

TweenOf<float> move_axis(Transform& tr, int axis, float end, float duration) {
    Transform* t = &tr;
    return make_value<float>(
        tr.game_object(), [t, axis] { return t->local_position()[axis]; },
        [t, axis](const float& v) {
            // Reads the whole position again on each write and changes one axis, so tweens on the
            // other axes can run at the same time.
            vec3 p = t->local_position();
            p[axis] = v;
            t->set_local_position(p);
        },
        end, duration);
}

}  // namespace

TweenOf<vec3> local_move(Transform& tr, const vec3& end, float duration) {
    Transform* t = &tr;
    return make_value<vec3>(
        tr.game_object(), [t] { return t->local_position(); },
        [t](const vec3& v) { t->set_local_position(v); }, end, duration);
}
TweenOf<float> local_move_x(Transform& tr, float end, float duration) {
    return move_axis(tr, 0, end, duration);
}
TweenOf<float> local_move_y(Transform& tr, float end, float duration) {
    return move_axis(tr, 1, end, duration);
}
TweenOf<float> local_move_z(Transform& tr, float end, float duration) {
    return move_axis(tr, 2, end, duration);
}
TweenOf<vec3> move(Transform& tr, const vec3& end, float duration) {
    Transform* t = &tr;
    return make_value<vec3>(
        tr.game_object(), [t] { return t->position(); }, [t](const vec3& v) { t->set_position(v); }, end,
        duration);
}
TweenOf<vec3> local_rotate(Transform& tr, const vec3& euler, float duration, RotateMode mode) {
    return make_rotate(tr, euler, duration, mode, false);
}
TweenOf<vec3> rotate(Transform& tr, const vec3& euler, float duration, RotateMode mode) {
    return make_rotate(tr, euler, duration, mode, true);
}
TweenOf<vec3> scale(Transform& tr, const vec3& end, float duration) {
    Transform* t = &tr;
    return make_value<vec3>(
        tr.game_object(), [t] { return t->local_scale(); }, [t](const vec3& v) { t->set_local_scale(v); },
        end, duration);
}
TweenOf<vec3> scale(Transform& tr, float end, float duration) {
    return scale(tr, vec3(end), duration);
}

TweenOf<float> to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    // The wrapper adapts a setter taking its argument by value to the const reference the node
    // expects. With no owner, the tween has no target until target() is called.
    return make_value<float>(
        nullptr, std::move(get), [s = std::move(set)](const float& v) { s(v); }, end, duration);
}
TweenOf<vec2> to(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& end, float duration) {
    return make_value<vec2>(
        nullptr, std::move(get), [s = std::move(set)](const vec2& v) { s(v); }, end, duration);
}
TweenOf<vec3> to(std::function<vec3()> get, std::function<void(vec3)> set, const vec3& end, float duration) {
    return make_value<vec3>(
        nullptr, std::move(get), [s = std::move(set)](const vec3& v) { s(v); }, end, duration);
}
TweenOf<vec4> to(std::function<vec4()> get, std::function<void(vec4)> set, const vec4& end, float duration) {
    return make_value<vec4>(
        nullptr, std::move(get), [s = std::move(set)](const vec4& v) { s(v); }, end, duration);
}

TweenSequence sequence() {
    auto n = std::make_shared<detail::SequenceNode>();
    // An empty sequence has length 0 and would complete in its first pass, so fill it before then.
    manager().add(n);
    return TweenSequence(n);
}

void kill(const TweenHandle& t, bool complete) {
    auto n = t.lock();
    if (!n || n->halted()) return;
    // For a child, complete is ignored and it is just killed, without the warning complete() would
    // log.
    if (complete && !n->parent) {
        detail::complete_node(n);
        return;
    }
    n->killed = true;
}

void complete(const TweenHandle& t) {
    detail::complete_node(t.lock());
}

int kill_all_of(const void* id, bool complete) {
    // Null is the id of tweens that were given no key, so it would match all of those.
    if (!id) return 0;
    int count = 0;
    manager().for_each_root([&](const std::shared_ptr<TweenNode>& n) {
        // Looks at roots: a tween inside a sequence isn't matched by its own id, just by that of
        // the outermost sequence.
        if (n->id != id) return;
        ++count;
        if (complete) detail::complete_node(n);
        // Set even after completing, so tweens with auto_kill(false) go too.
        n->killed = true;
    });
    return count;
}
int kill_all_of(const GameObject* target, bool complete) {
    return kill_all_of(static_cast<const void*>(target), complete);
}
int kill_all_of(const Transform* target, bool complete) {
    // Transform tweens are keyed by their game object, so this also ends other tweens on the same
    // object.
    return target ? kill_all_of(static_cast<const void*>(target->game_object()), complete) : 0;
}

bool is_tweening(const void* id) {
    bool found = false;
    // Paused tweens and finished ones that were kept count as well, since for_each_root() leaves
    // out just the halted ones and children.
    if (id)
        manager().for_each_root([&](const std::shared_ptr<TweenNode>& n) { found = found || n->id == id; });
    return found;
}
bool is_tweening(const GameObject* target) {
    return is_tweening(static_cast<const void*>(target));
}
bool is_tweening(const Transform* target) {
    return target && is_tweening(static_cast<const void*>(target->game_object()));
}

void kill_all() {
    manager().kill_all();
}

// A sequence counts as one, however many children it holds.
int active_count() {
    int count = 0;
    manager().for_each_root([&](const std::shared_ptr<TweenNode>&) { ++count; });
    return count;
}

void update(float scaled_delta, float unscaled_delta) {
    manager().update(scaled_delta, unscaled_delta);
}

}  // namespace tween

}  // namespace eng

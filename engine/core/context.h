#pragma once
// The engine context: everything one game run owns. A restart or a test builds a fresh context instead of
// resetting globals by hand; the accessors (eng::app(), eng::scene(), eng::time(), eng::input(),
// eng::random(), eng::event_system(), the tween functions, ...) reach the current context's member, so the
// code that calls them does not know contexts exist.
//
// Per run (in the context):
//   core:     App (frame hooks, pause listeners, fixed-step accumulator), Scene (objects, components,
//             routines, destroy queues), Time, Input (pointer queue and state), Random (the run's stream,
//             seeded by the game at start).
//   slots:    each module above core keeps its per-run state in a slot of its own type, built on first use
//             (context().slot<T>()), so engine/core needs to know none of them. Today: the tween manager
//             (engine/tween), the interface event system, the enabled canvases and the sprite warm-up's
//             requests (engine/ui), the template instances' origins for clone() (engine/assets), the active
//             colliders (engine/physics) and the cameras (engine/render). All of these point into the run's
//             objects or hold its callbacks.
// Per process (outside, on purpose):
//   the log sink and level; the wall clock (tests and the driver set it, and a restart keeps it so a run
//   can come back "days later"); the screen size (the window's framebuffer, which outlives runs); settings
//   (read once from file); the resources root; layer names; the component registry (types are registered
//   once); the parsed template, sprite and synthesised-clip caches with the clip worker thread (a file
//   parses or renders the same in every run); fonts, the text cache and the interface textures (GL
//   resources tied to the renderer, which outlives runs); the installed audio device's generation (it must
//   keep counting so a voice of an old run never matches a new one), and likewise the change-stamp counter
//   (change_stamp.h: a stamp of an old run never matches a new one); haptics and the URL opener's records
//   (read by the driver across restarts).
//
// Teardown, in ~Context: the scene is cleared first (on_disable/on_destroy still see the app, time, input
// and every slot), then the slots newest first (a slot made during the teardown is torn down too), then
// the app's hooks, input, random and time. The context being torn down stays current meanwhile.
//
// ContextScope makes a fresh context current for its lifetime (or until end()) and puts the previous one
// back after; scopes nest (the newest live one is current, whatever order they end in).
// With no scope alive, the accessors use a process default built on first use (tools, benches, fuzz
// targets and one-shot programs need nothing more).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    App& app() { return app_; }
    Scene& scene() { return scene_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }

    // The module state of type T (default-constructible) in this context, built on first use.
    template <class T>
    T& slot() {
        const size_t i = slot_index<T>();
        if (i >= by_index_.size()) by_index_.resize(i + 1, nullptr);
        if (!by_index_[i]) {
            auto s = std::make_unique<Slot<T>>();
            by_index_[i] = s.get();
            order_.push_back({i, std::move(s)});
        }
        return static_cast<Slot<T>*>(by_index_[i])->value;
    }
    // Slots built so far (for tests).
    size_t slot_count() const { return order_.size(); }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot : SlotBase {
        T value;
    };
    struct Owned {
        size_t index;
        std::unique_ptr<SlotBase> slot;
    };
    static size_t next_slot_index();
    template <class T>
    static size_t slot_index() {
        static const size_t i = next_slot_index();
        return i;
    }

    // Declared in the reverse of the teardown order (the body of ~Context clears the scene and the slots).
    Time time_;
    Random random_;
    Input input_;
    App app_;
    std::vector<SlotBase*> by_index_;  // by slot index; null until built
    std::vector<Owned> order_;         // in the order built
    Scene scene_;
};

// The current context: the innermost live ContextScope's, else the process default (built on first use).
Context& context();

class ContextScope {
public:
    ContextScope();
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    // Tears the context down now (the destructor does it otherwise), where what the objects report to
    // must outlive them: a test ends its context before closing its save store.
    void end();
    bool ended() const { return !context_; }

private:
    std::unique_ptr<Context> context_;
};

}  // namespace eng

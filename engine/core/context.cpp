#include "engine/core/context.h"

#include <atomic>

namespace eng {
namespace {

Context* g_current = nullptr;

// The context used while no scope is alive; torn down at exit (while current, like a scope's).
struct DefaultContext {
    std::unique_ptr<Context> context;
    ~DefaultContext() {
        if (!context) return;
        g_current = context.get();
        context.reset();
        g_current = nullptr;
    }
};
DefaultContext& default_context() {
    static DefaultContext d;
    return d;
}

}  // namespace

size_t Context::next_slot_index() {
    static std::atomic<size_t> next{0};
    return next++;
}

Context::Context() = default;

Context::~Context() {
    // The objects go first, while everything they may reach in on_disable/on_destroy is still here.
    scene_.clear();
    // Then the slots, newest first. A slot's destructor may reach a slot already gone, which builds it
    // again; the loop takes that one down too.
    while (!order_.empty()) {
        Owned last = std::move(order_.back());
        order_.pop_back();
        by_index_[last.index] = nullptr;
        last.slot.reset();
    }
}

Context& context() {
    if (g_current) return *g_current;
    auto& d = default_context().context;
    if (!d) d = std::make_unique<Context>();
    return *d;
}

ContextScope::ContextScope() : previous_(g_current) {
    context_ = std::make_unique<Context>();
    g_current = context_.get();
}

ContextScope::~ContextScope() {
    end();
}

void ContextScope::end() {
    if (!context_) return;
    // Torn down while current, so the objects' callbacks reach this run's app, scene and slots.
    g_current = context_.get();
    context_.reset();
    g_current = previous_;
}

}  // namespace eng

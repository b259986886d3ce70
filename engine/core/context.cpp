#include "engine/core/context.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace eng {
namespace {

Context* g_current = nullptr;
std::vector<Context*> g_scopes;  // the live scopes' contexts, oldest first; the newest is current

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

ContextScope::ContextScope() : context_(std::make_unique<Context>()) {
    g_scopes.push_back(context_.get());
    g_current = context_.get();
}

ContextScope::~ContextScope() {
    end();
}

void ContextScope::end() {
    if (!context_) return;
    // Torn down while current, so the objects' callbacks reach this run's app, scene and slots. Then the
    // newest live scope's context is current again (the same as before this one, unless scopes ended out
    // of order, which still never leaves a context current that is gone).
    Context* const ending = context_.get();
    g_current = ending;
    context_.reset();
    g_scopes.erase(std::find(g_scopes.begin(), g_scopes.end(), ending));
    g_current = g_scopes.empty() ? nullptr : g_scopes.back();
}

}  // namespace eng

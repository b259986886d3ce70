// Engine contexts: the accessors reach the innermost live scope's context, a scope's end takes its
// objects, slots and hooks with it and gives the previous context back, and teardown runs in its order
// (objects first, while the slots are there; then slots newest first, one built during teardown too).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace eng {
namespace {

std::vector<std::string> g_log;

struct First {
    int value = 1;
    ~First() { g_log.push_back("~First"); }
};
struct Second {
    ~Second() { g_log.push_back("~Second"); }
};
// Reaches First while it is torn down after it: First is built again, and must be torn down too.
struct ReachesFirst {
    ~ReachesFirst() {
        g_log.push_back("~ReachesFirst");
        context().slot<First>().value = 2;
    }
};

// On destroy, reads a slot and the app of the context that is going.
class Reporter : public Component {
protected:
    void on_destroy() override {
        g_log.push_back("on_destroy first=" + std::to_string(context().slot<First>().value) +
                        " hooks=" + std::to_string(app().hook_count()));
    }
};

TEST(Context, TeardownClearsTheSceneFirstThenSlotsNewestFirst) {
    g_log.clear();
    {
        ContextScope scope;
        context().slot<ReachesFirst>();
        context().slot<First>();
        context().slot<Second>();
        EXPECT_EQ(context().slot_count(), 3u);
        app().add_hook(Phase::Update, [] {});
        GameObject::create("reporter")->add_component<Reporter>();
        app().frame(1.0 / 60);
    }
    const std::vector<std::string> expected = {"on_destroy first=1 hooks=1", "~Second", "~First",
                                               "~ReachesFirst", "~First"};
    EXPECT_EQ(g_log, expected);
}

TEST(Context, ScopesNestAndEndingOneGivesThePreviousBack) {
    ContextScope outer;
    GameObject::create("outer object");
    GameObject::create("camera")->add_component<Camera>();
    app().add_hook(Phase::Update, [] {});
    app().frame(1.0 / 60);
    input().queue({PointerEvent::Kind::Press, {1, 2}});
    Context* outer_context = &context();
    {
        ContextScope inner;
        EXPECT_NE(&context(), outer_context);
        EXPECT_TRUE(scene().roots().empty());
        EXPECT_EQ(Camera::main(), nullptr) << "the outer context's camera is not this one's";
        EXPECT_EQ(app().hook_count(), 0u);
        EXPECT_EQ(time().frame, 0);
        EXPECT_FALSE(input().has_pending());
        GameObject::create("inner object");
        inner.end();
        EXPECT_TRUE(inner.ended());
        EXPECT_EQ(&context(), outer_context) << "end() gives the outer context back at once";
    }
    ASSERT_EQ(scene().roots().size(), 2u);
    EXPECT_EQ(scene().roots()[0]->name(), "outer object");
    EXPECT_NE(Camera::main(), nullptr);
    EXPECT_EQ(app().hook_count(), 1u);
    EXPECT_EQ(time().frame, 1);
    EXPECT_TRUE(input().has_pending());
}

TEST(Context, ScopesEndedOutOfOrderLeaveTheNewestLiveOneCurrent) {
    auto outer = std::make_unique<ContextScope>();
    GameObject::create("outer object");
    ContextScope inner;
    GameObject::create("inner object");
    outer.reset();
    ASSERT_EQ(scene().roots().size(), 1u);
    EXPECT_EQ(scene().roots()[0]->name(), "inner object");
    inner.end();
    for (const auto& r : scene().roots()) EXPECT_NE(r->name(), "outer object") << "a context that is gone";
}

}  // namespace
}  // namespace eng

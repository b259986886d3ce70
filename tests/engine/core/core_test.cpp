// Object lifecycle, routines, transforms, the frame loop, camera projection and ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"

using namespace eng;

namespace {

// Shared by every recording component here. It is a plain global, so it outlives each test's
// context and can still take entries while that context is torn down.
std::vector<std::string> g_log;

// Writes one "tag.callback" entry per lifecycle call, so a test can compare the whole order of
// calls with an expected list instead of checking flags one by one.
class Recorder : public Component {
public:
    // Read at the moment each callback runs. Changing it after add_component therefore renames
    // only later entries; the spawner test relies on this to tell awake from start.
    std::string tag = "r";

protected:
    void awake() override { g_log.push_back(tag + ".awake"); }
    void on_enable() override { g_log.push_back(tag + ".enable"); }
    void on_disable() override { g_log.push_back(tag + ".disable"); }
    void start() override { g_log.push_back(tag + ".start"); }
    void update() override { g_log.push_back(tag + ".update"); }
    void on_destroy() override { g_log.push_back(tag + ".destroy"); }
};

// A class-level instance, set the way the game's singletons set theirs.
class Single : public Component {
public:
    // Static, so it lives on across tests and contexts. It has to be a Ref rather than a raw
    // pointer, because a Ref reads null once its component is gone.
    static inline Ref<Single> instance;
    bool awoken = false;

protected:
    void on_attach() override {
        instance = this;
        // The text depends on whether awake has already run, so the log proves the order of the
        // two callbacks as well as the number of attaches.
        g_log.push_back(awoken ? "attach after awake" : "attach");
    }
    void awake() override { awoken = true; }
};

// Serves both as a simple component to own routines and as a gauge of how many fixed steps really
// ran, which depends on scaled time and not on the number of frames.
class Counter : public Component {
public:
    int fixed = 0;
    bool reached = false;

protected:
    void fixed_update() override { ++fixed; }
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The context member is built before SetUp and torn down after the test body, so entries
        // logged by the previous test's teardown may still be here and must be dropped.
        g_log.clear();
        // The projection tests depend on this size: with a width of 1080, the horizontal centre is
        // x = 540.
        screen() = Screen{1080, 1920};
    }
    // Runs n whole frames of 1/60 s each, so frames(30) is half a second of unscaled time.
    // Deferred work such as destruction also needs at least one of these to take place.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) app().frame(1.0 / 60);
    }
    ContextScope context_;  // each test's own scene, app and time
};

using Lifecycle = Fixture;

TEST_F(Lifecycle, CallbackOrderThroughActivationChanges) {
    GameObject* parent = GameObject::create("parent");
    GameObject* child = GameObject::create("child", parent);
    // Must come before add_component: on an active object awake would run inside that call and
    // there would be nothing left to defer.
    parent->set_active(false);
    auto* r = child->add_component<Recorder>();
    EXPECT_TRUE(g_log.empty()) << "no awake while the parent is inactive";

    parent->set_active(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable"}));
    g_log.clear();

    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.start", "r.update"}));
    g_log.clear();

    child->set_active(false);
    // The log checked below has no update entry for this frame because the child is inactive, and
    // none after the reactivation because no frame has run since then.
    frames(1);
    child->set_active(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.disable", "r.enable"})) << "awake and start run once";
    g_log.clear();

    r->set_enabled(false);
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.disable"})) << "a disabled component gets no update";
    // Enabled again so that the destruction below has a disable to report before its destroy;
    // clearing the log drops the enable entry this adds.
    r->set_enabled(true);
    g_log.clear();

    // Taken before the destroy, since the raw pointers must not be followed once the frame has
    // ended.
    Ref<GameObject> ref(child);
    Ref<Recorder> cref(r);
    GameObject::destroy(parent);
    EXPECT_FALSE(ref) << "a destroyed object reads as gone at once";
    EXPECT_FALSE(cref);
    EXPECT_TRUE(g_log.empty()) << "callbacks wait for the end of the frame";
    // The expected entries hold no "r.update": an object waiting for destruction gets no update in
    // its last frame, only disable and then destroy when the frame ends.
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.disable", "r.destroy"}));
    EXPECT_EQ(scene().find("parent"), nullptr);
}

// on_attach runs inside add_component, active or not and before awake, so a singleton made on an
// inactive object is reachable at once; its Ref reads null once it is destroyed and after its run.
TEST_F(Lifecycle, AttachSetsAnInstanceOnAnInactiveObjectUntilItIsDestroyed) {
    GameObject* off = GameObject::create("off");
    off->set_active(false);
    auto* a = off->add_component<Single>();
    EXPECT_EQ(Single::instance, a);
    EXPECT_FALSE(a->awoken);
    auto* b = GameObject::create("on")->add_component<Single>();
    EXPECT_EQ(Single::instance, b) << "the newest one";
    EXPECT_EQ(g_log, (std::vector<std::string>{"attach", "attach"})) << "once each, before awake";
    GameObject::destroy(b->game_object());
    EXPECT_EQ(Single::instance, nullptr) << "null as soon as destruction is asked";
    {
        // A nested context with its own scene. Nothing destroys the object explicitly; the end of
        // the scope does, and the static Ref must notice that too.
        ContextScope run;
        Single::instance = GameObject::create("other run")->add_component<Single>();
    }
    EXPECT_EQ(Single::instance, nullptr) << "its run ended";
}

TEST_F(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
    // Adds a component to its own object while the scene is going through its updates. The flag
    // limits this to one, so the second frame shows just that one starting.
    struct Spawner : Component {
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            auto* r = game_object()->add_component<Recorder>();
            r->tag = "late";
        }
    };
    GameObject* o = GameObject::create("o");
    o->add_component<Spawner>();
    frames(1);
    // awake runs inside add_component, before the caller sets fields
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.awake", "r.enable"}));
    g_log.clear();
    frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.start", "late.update"}));
}

// The scene stops calling a phase a component's class leaves to the base (no override): each phase is
// told apart, an override two classes down still counts, and turning a component off and on again or a
// component added later changes nothing of that.
TEST_F(Lifecycle, EveryOverriddenPhaseRunsEveryFrameWhateverTheOthersLeaveOut) {
    // Common base that holds the counters, so the cases can be read through one pointer type. It
    // overrides no phase, and a plain instance of it is added first to check that skipping it does
    // not disturb its neighbours.
    struct Calls : Component {
        int fixes = 0, updates = 0, lates = 0;
    };
    struct LateOnly : Calls {
        void late_update() override { ++lates; }
    };
    struct FixedOnly : Calls {
        void fixed_update() override { ++fixes; }
    };
    struct UpdateOnly : Calls {
        void update() override { ++updates; }
    };
    struct Middle : Calls {};  // overrides nothing itself
    struct Below : Middle {
        void fixed_update() override { ++fixes; }
        void update() override { ++updates; }
        void late_update() override { ++lates; }
    };
    struct Case {
        Calls* c;
        int fixed, update, late;  // calls per frame
    };
    GameObject* o = GameObject::create("o");
    o->add_component<Calls>();  // none: before the others in the creation order
    // Elements of a braced list are evaluated left to right, so the components are created in the
    // order of the cases.
    const std::vector<Case> cases = {{o->add_component<LateOnly>(), 0, 0, 1},
                                     {o->add_component<FixedOnly>(), 1, 0, 0},
                                     {o->add_component<UpdateOnly>(), 0, 1, 0},
                                     {o->add_component<Below>(), 1, 1, 1}};
    // Sits on an object of its own but is switched off and on together with the first one, so both
    // miss the same fixed steps and the counts stay comparable.
    auto* steps = GameObject::create("steps")->add_component<Counter>();  // the fixed steps that ran
    frames(4);
    o->set_active(false);
    steps->game_object()->set_active(false);
    frames(2);
    o->set_active(true);
    steps->game_object()->set_active(true);
    // Case 1 is the component that overrides only fixed_update; toggling it between frames must
    // not lose that phase or add another.
    cases[1].c->set_enabled(false);
    cases[1].c->set_enabled(true);
    GameObject::create("later")->add_component<UpdateOnly>();
    frames(3);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        // Fixed steps do not match frames one to one, so the expectation is scaled by the measured
        // count. Updates and late updates come once per active frame: 4 before the pause and 3
        // after it make 7.
        EXPECT_EQ(k.c->fixes, k.fixed * steps->fixed) << "case " << i;
        EXPECT_EQ(k.c->updates, k.update * 7) << "case " << i;
        EXPECT_EQ(k.c->lates, k.late * 7) << "case " << i;
    }
    // Without at least one fixed step, the comparison of fixes above would pass as 0 == 0 for
    // every case.
    EXPECT_GT(steps->fixed, 0);
}

// The component list drops destroyed components, and those of an object taken out of the scene and
// released, at the end of the frame; a frame with neither keeps it as it is.
TEST_F(Lifecycle, TheComponentListDropsWhatIsGoneAtTheEndOfTheFrame) {
    struct Plain : Component {};
    GameObject* a = GameObject::create("a");
    a->add_component<Plain>();
    auto* doomed = a->add_component<Plain>();
    GameObject* b = GameObject::create("b");
    b->add_component<Plain>();
    b->add_component<Plain>();
    frames(2);  // nothing left to call on any of them
    // Taken as a baseline rather than a fixed number. The later checks subtract from it: 1 for the
    // doomed component, 2 more for b's pair, then 1 for the component left on a.
    const size_t all = scene().component_count();
    frames(1);
    EXPECT_EQ(scene().component_count(), all);
    GameObject::destroy(doomed);
    frames(1);
    EXPECT_EQ(scene().component_count(), all - 1) << "a destroyed component";
    scene().take_root(b);  // released at once: b's components are gone, never destroyed
    frames(1);
    EXPECT_EQ(scene().component_count(), all - 3) << "an object released without a destroy";
    GameObject::destroy(a);
    frames(1);
    EXPECT_EQ(scene().component_count(), all - 4) << "a destroyed object";
}

using Routines = Fixture;

// The pointer is kept in the suspended coroutine, so the flag must outlive the routine or the
// routine must end before the wait is over.
Routine set_after(double s, bool* flag) {
    co_await wait(s);
    *flag = true;
}

// Hides the owner halfway through a one-second wait (30 frames are 0.5 s) and shows it again at
// once. The 120 frames that follow are 2 s, well past the deadline, so a routine that was merely
// paused would have fired.
TEST_F(Routines, EndWhenTheObjectIsHiddenAndNeverResume) {
    GameObject* o = GameObject::create("o");
    auto* c = o->add_component<Counter>();
    bool fired = false, invoked = false;
    c->start_routine(set_after(1.0, &fired));
    c->invoke(1.0, [&] { invoked = true; });
    frames(30);
    o->set_active(false);
    o->set_active(true);
    frames(120);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(invoked);
    EXPECT_EQ(scene().routine_count(), 0u);
}

TEST_F(Routines, ScaledWaitsStopAtTimeScaleZeroRealtimeWaitsDoNot) {
    GameObject* o = GameObject::create("o");
    auto* c = o->add_component<Counter>();
    bool scaled = false, real = false;
    c->start_routine(set_after(0.5, &scaled));
    // Same delay as the scaled routine, so only the choice of clock can explain why one finishes
    // and the other does not.
    c->invoke_realtime(0.5, [&] { real = true; });
    time().time_scale = 0;
    // One second of unscaled time, twice the delay, while scaled time stands still.
    frames(60);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    EXPECT_EQ(c->fixed, 0) << "no fixed steps while the time scale is 0";
    time().time_scale = 1;
    // The scaled wait needs 30 frames for its 0.5 s, having gained nothing while the scale was 0;
    // the extra frame leaves room for rounding in the sum of 1/60 steps.
    frames(31);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(c->fixed, 25);  // 31 frames of 1/60 s hold 25 steps of 0.02 s
}

TEST_F(Routines, DestroyingTheOwnerReleasesTheRoutine) {
    GameObject* o = GameObject::create("o");
    auto* c = o->add_component<Counter>();
    bool fired = false;
    // The flag is passed as a parameter and not captured: parameters are copied into the
    // coroutine, while captures would die with the temporary lambda at the end of this statement.
    c->start_routine([](bool* f) -> Routine {
        co_await next_frame();
        // The condition never holds, so the routine stays parked here and only the destruction of
        // its owner can end it.
        co_await until([] { return false; });
        *f = true;
    }(&fired));
    frames(2);
    GameObject::destroy(o);
    frames(2);
    EXPECT_FALSE(fired);
    EXPECT_EQ(scene().routine_count(), 0u);
}

// The cached active_in_hierarchy follows every activation and re-parenting down a deep chain: after each
// step it must agree with a walk up the ancestors.
TEST_F(Lifecycle, ActiveInHierarchyFollowsActivationAndReparenting) {
    std::vector<GameObject*> chain{GameObject::create("root")};
    for (int i = 1; i < 5; ++i) chain.push_back(GameObject::create("n" + std::to_string(i), chain.back()));
    GameObject* other = GameObject::create("other");
    // Kept separately because a later step appends to the chain, after which back() would be a
    // different object.
    GameObject* leaf = chain.back();
    // Works out the answer from active_self alone, one ancestor at a time, so it does not depend
    // on the cached value it is compared with.
    const auto walked = [](const GameObject* o) {
        for (; o; o = o->parent())
            if (!o->active_self()) return false;
        return true;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on each other and must run in this order. For example, moving the branch
    // back to the root's chain makes it active again only because earlier steps turned the root,
    // the middle and the branch itself back on.
    const Step steps[] = {
        {"middle off", [&] { chain[2]->set_active(false); }},
        {"root off under an inactive middle", [&] { chain[0]->set_active(false); }},
        {"middle back on, root still off", [&] { chain[2]->set_active(true); }},
        {"root on", [&] { chain[0]->set_active(true); }},
        {"inactive branch moved under an active object",
         [&] {
             chain[3]->set_active(false);
             chain[3]->transform().set_parent(&other->transform(), false);
         }},
        {"its parent turned off, then it on",
         [&] {
             other->set_active(false);
             chain[3]->set_active(true);
         }},
        {"moved back to the root's chain",
         [&] { chain[3]->transform().set_parent(&chain[2]->transform(), false); }},
        {"child made under an inactive parent",
         [&] {
             other->set_active(false);
             chain.push_back(GameObject::create("late", other));
         }},
        {"leaf to the scene root", [&] { leaf->transform().set_parent(nullptr, false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Checks every object after each step, not just the one touched, so a change that fails to
        // reach a descendant shows up. The object appended by a step is included from that step
        // on.
        for (GameObject* o : chain) EXPECT_EQ(o->active_in_hierarchy(), walked(o)) << o->name();
        EXPECT_EQ(other->active_in_hierarchy(), walked(other));
    }
}

using Transforms = Fixture;

TEST_F(Transforms, ReparentKeepsOrDropsTheWorldPosition) {
    GameObject* a = GameObject::create("a");
    a->transform().set_local_position({10, 0, 0});
    a->transform().set_local_euler_angles({0, 90, 0});
    a->transform().set_local_scale({2, 2, 2});
    GameObject* b = GameObject::create("b");
    b->transform().set_position({1, 2, 3});

    // With true the world position is kept, so the local values must absorb the parent's move,
    // turn and scale. The world scale stays 1 under a parent scaled by 2, which takes a local
    // scale of 0.5.
    b->transform().set_parent(&a->transform(), true);
    const vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_NEAR(b->transform().lossy_scale().x, 1, 1e-4);

    GameObject* c = GameObject::create("c");
    c->transform().set_local_position({1, 0, 0});
    // With false the local values are kept and the world position follows: (1,0,0) is scaled to
    // (2,0,0), turned to (0,0,-2) and moved by the parent to (10,0,-2).
    c->transform().set_parent(&a->transform(), false);
    const vec3 q = c->transform().position();  // +x turned 90 about y points to -z, scaled by 2
    EXPECT_NEAR(q.x, 10, 1e-4);
    EXPECT_NEAR(q.z, -2, 1e-4);
    EXPECT_EQ(a->find("c"), c);
    // b was attached to the same parent first and holds index 0.
    EXPECT_EQ(c->transform().sibling_index(), 1);
    c->transform().set_as_first_sibling();
    EXPECT_EQ(a->transform().child(0), &c->transform());
}

TEST_F(Transforms, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        vec3 in, out;
    } cases[] = {
        {{-90, 0, 0}, {270, 0, 0}},   {{0, 370, 0}, {0, 10, 0}},  {{0, -45, 0}, {0, 315, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{0, 0, -10}, {0, 0, 350}}, {{0, 720, 0}, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        GameObject* o = GameObject::create("o");
        o->transform().set_local_euler_angles(k.in);
        const vec3 e = o->transform().local_euler_angles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // The difference is not taken around the circle: where 0 is expected, a reading just
            // below 360 fails even though it is nearly the same angle.
            EXPECT_NEAR(e[i], k.out[i], 1e-3)
                << "axis " << i << " of (" << k.in.x << "," << k.in.y << "," << k.in.z << ")";
        }
    }
}

TEST_F(Transforms, PositiveYTurnsForwardToRight) {
    GameObject* o = GameObject::create("o");
    o->transform().set_local_euler_angles({0, 90, 0});
    const vec3 f = o->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

using Projection = Fixture;

TEST_F(Projection, WorldToScreenThenScreenRayHitsTheSamePoint) {
    GameObject* cam_obj = GameObject::create("Main Camera");
    cam_obj->transform().set_position({0, 6, -12});
    // Positive x tilts the view down. The target lies 5.5 below and 14 ahead of the camera, about
    // 21 degrees down, so it is close to the middle of the view vertically.
    cam_obj->transform().set_local_euler_angles({20, 0, 0});
    auto* cam = cam_obj->add_component<Camera>();
    cam->field_of_view = 50;
    EXPECT_EQ(Camera::main(), cam);

    GameObject* target = GameObject::create("target");
    target->transform().set_position({1.5f, 0.5f, 2});
    auto* sphere = target->add_component<SphereCollider>();
    sphere->radius = 0.25f;

    // x and y are the screen point and z is the depth, which the conversion back to world space
    // needs as well.
    const vec3 s = cam->world_to_screen(target->transform().position());
    EXPECT_GT(s.z, 0) << "in front of the camera";
    EXPECT_GT(s.x, 540) << "right of centre on screen";
    const Ray ray = cam->screen_point_to_ray({s.x, s.y});
    auto hit = raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object, target);
    // The ray aims at the sphere's centre, so it meets the surface exactly one radius before it.
    EXPECT_NEAR(glm::length(hit->point - target->transform().position()), 0.25f, 1e-3);

    // And back: the screen point at the centre's depth is the centre.
    const vec3 w = cam->screen_to_world(s);
    EXPECT_NEAR(glm::length(w - target->transform().position()), 0, 1e-3);
}

TEST_F(Projection, NearestHitWithLayerFilterOnActiveCollidersOnly) {
    // Each box is centred on the z axis at the given distance and keeps the collider's default
    // size; the 4.5 hit distance for a centre at 5 shows that its front face is half a unit
    // nearer.
    auto make_box = [](const char* name, float z, const char* layer) {
        GameObject* o = GameObject::create(name);
        o->transform().set_position({0, 0, z});
        o->set_layer(layer_from_name(layer));
        o->add_component<BoxCollider>();
        return o;
    };
    GameObject* near_box = make_box("near", 5, "Box");
    GameObject* far_model = make_box("far", 10, "Model");
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    // No frame has run since the boxes were made, so ray casts must see new colliders, and below
    // the deactivation, at once.
    EXPECT_EQ(raycast(ray)->game_object, near_box);
    EXPECT_NEAR(raycast(ray)->distance, 4.5f, 1e-4);
    // The nearer box is still active here, so it must be passed over because of its layer and must
    // not block the ray.
    EXPECT_EQ(raycast(ray, layer_mask({"Model"}))->game_object, far_model);
    near_box->set_active(false);
    EXPECT_EQ(raycast(ray)->game_object, far_model);
    EXPECT_FALSE(raycast(ray, layer_mask({"Board"})));
    // With the near box inactive, the only candidate is the far one, whose front face at 9.5 is
    // past the limit of 5.
    EXPECT_FALSE(raycast(ray, kAllLayers, 5.0f)) << "beyond max distance";
}

}  // namespace

// The object pool stepped frame by frame: preloading, reuse with a full reset, returning twice, objects
// destroyed behind the pool's back, culling, loading templates by path and bad requests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/app.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/toolkit/obj_pool.h"
#include "game/toolkit/pool_components.h"

namespace {

namespace fs = std::filesystem;

// Records its lifecycle and keeps state that only the pool's spawn notice resets.
class PoolProbe : public eng::Component, public PoolListener {
public:
    // Tests compare these counts to tell a new copy from a reused one: waking happens once in an
    // object's life, while enabling and spawning repeat with every reuse.
    int awakes = 0, enables = 0, disables = 0, spawns = 0, despawns = 0;
    int hits = 0;  // game state: must start at 0 on every reuse
    void OnSpawned() override {
        ++spawns;
        hits = 0;
    }
    void OnDespawned() override { ++despawns; }

protected:
    void awake() override { ++awakes; }
    void on_enable() override { ++enables; }
    void on_disable() override { ++disables; }
};

// Position and scale differ from the defaults, so a reset to the template's values cannot be
// confused with a reset to zero and one. The child shows whether the whole tree is copied.
const char* kCoin = R"({"name": "Coin", "position": [1, 2, 3], "scale": [2, 2, 2],
                        "components": [{"type": "PoolProbe"}],
                        "children": [{"name": "Shine"}]})";

class ObjPoolTest : public ::testing::Test {
protected:
    eng::ContextScope context;  // each test's own scene and frame loop
    fs::path root;
    eng::GameObject* templates = nullptr;  // inactive holder of the scene's templates
    eng::GameObject* coin = nullptr;       // a template listed in the scene
    eng::GameObject* star = nullptr;       // another one
    eng::GameObject* poolObj = nullptr;
    SpawnPool* spawn = nullptr;
    ObjPool* pool = nullptr;

    void SetUp() override {
        root = fs::temp_directory_path() / ("cs_pool_" + std::to_string(::getpid()));
        fs::create_directories(root / "Prefabs/Fx");
        std::ofstream(root / "Prefabs/Fx/Coin.json") << kCoin;
        std::ofstream(root / "Prefabs/Fx/Spark.json")
            << R"({"name": "Spark", "components": [{"type": "PoolProbe"}]})";
        eng::Resources::set_root(root);
        eng::Templates::clear_cache();
        // Both registrations must come before the first instantiate, because the JSON names its
        // components by type.
        RegisterPoolComponents();
        eng::ComponentRegistry::add<PoolProbe>("PoolProbe");

        templates = eng::GameObject::create("Templates");
        // Under an inactive parent the templates never become active in the scene, so their
        // components do not wake.
        templates->set_active(false);
        coin = eng::Templates::instantiate("Prefabs/Fx/Coin", templates);
        star =
            eng::Templates::instantiate_json(nlohmann::json::parse(R"({"name": "Star"})"), templates, "test");
        ASSERT_TRUE(coin && star);

        poolObj = eng::GameObject::create("Pool");
        // Kept inactive until spawnPool and the template list are set, so the pool does not start
        // with empty fields.
        poolObj->set_active(false);
        spawn = poolObj->add_component<SpawnPool>();
        pool = poolObj->add_component<ObjPool>();
        pool->spawnPool = spawn;
        pool->objTra_List = {coin, nullptr, star};  // an empty slot is skipped
        poolObj->set_active(true);
        frame();  // start: the sub-pools are created
    }
    void TearDown() override {
        // The scene ends first, while the template cache and the files it was built from still
        // exist.
        context.end();
        eng::Templates::clear_cache();
        fs::remove_all(root);
    }
    static void frame() { eng::app().frame(1.0 / 60); }
    static void seconds(float s) {
        // Turns seconds into whole frames and drops the remainder: 1.5 s is 90 frames.
        for (int i = 0; i < static_cast<int>(s * 60); ++i) frame();
    }
    PrefabPool* sub(const char* name) const { return spawn->prefab_pool(name); }
};

TEST_F(ObjPoolTest, StartCreatesOnePreloadedSubPoolPerSceneTemplate) {
    EXPECT_EQ(ObjPool::instance, pool);
    // Three slots give two sub-pools. The empty slot gets none but keeps its index, so template
    // indices and positions in this list differ: Star is template 2 but record 1.
    ASSERT_EQ(pool->objRefabPool_List.size(), 2u);
    EXPECT_TRUE(pool->objName_List.empty()) << "scene templates are not named in objName_List";
    EXPECT_EQ(spawn->perPrefabPoolOptions, pool->objRefabPool_List);
    for (const char* name : {"Coin", "Star"}) {
        PrefabPool* p = sub(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->despawned_count(), 1) << name;
        EXPECT_EQ(p->spawned_count(), 0) << name;
        EXPECT_TRUE(p->cull_despawned);
        EXPECT_EQ(p->cull_above, 1);
        EXPECT_FLOAT_EQ(p->cull_delay, 2);
        EXPECT_EQ(p->cull_max_per_pass, 5);
        EXPECT_FALSE(p->limit_instances);
        EXPECT_EQ(p->limit_amount, 10);
    }
    // Registering a record twice changes nothing.
    pool->AddSpawnPool(pool->objRefabPool_List[0], 3, true, true, 2, false, 9, 9, 9);
    EXPECT_EQ(spawn->perPrefabPoolOptions.size(), 2u);
    EXPECT_EQ(sub("Coin")->preload_amount, 1);
}

TEST_F(ObjPoolTest, EveryLookupSpawnsFromTheSameSubPool) {
    eng::GameObject* byId = pool->GetPoolObj(0);
    eng::GameObject* byName = pool->GetPoolObj(std::string("Coin"));
    eng::GameObject* byObj = pool->GetPoolObj(coin);
    for (eng::GameObject* o : {byId, byName, byObj}) {
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o, coin) << "the template itself is never handed out";
        EXPECT_EQ(o->name(), "Coin");
        EXPECT_TRUE(o->active_in_hierarchy());
        EXPECT_NE(o->find("Shine"), nullptr) << "the whole tree is copied";
    }
    EXPECT_NE(byId, byName);
    EXPECT_NE(byName, byObj);
    // One copy was preloaded, so three requests use that one and make two more.
    EXPECT_EQ(sub("Coin")->spawned_count(), 3);
    EXPECT_EQ(pool->GetPoolObj(2)->name(), "Star") << "index 1 is the empty slot's place, 2 is Star";
}

TEST_F(ObjPoolTest, AReusedObjectIsResetLikeANewOne) {
    eng::GameObject* o = pool->GetPoolObj(coin);
    auto* probe = o->get_component<PoolProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->spawns, 1);
    EXPECT_EQ(o->transform().local_position(), eng::vec3(1, 2, 3));
    // Taken as a baseline after the first spawn, because preloading may already have enabled and
    // disabled the object; later checks look at the difference.
    const int enables = probe->enables, disables = probe->disables;

    // The game changes it, moves it elsewhere and hands it back.
    eng::GameObject* elsewhere = eng::GameObject::create("Elsewhere");
    // Parent, position, scale, name and game state are all changed, so a reset that forgets one of
    // them shows up below.
    o->transform().set_parent(&elsewhere->transform());
    o->transform().set_local_position({9, 9, 9});
    o->transform().set_local_scale(eng::vec3(5));
    o->set_name("Renamed");
    probe->hits = 7;
    pool->OnDespawn(&o->transform());
    EXPECT_FALSE(o->active_self());
    EXPECT_EQ(o->parent(), poolObj) << "returned objects wait under the pool";
    EXPECT_EQ(probe->despawns, 1);
    EXPECT_EQ(probe->disables, disables + 1);

    eng::GameObject* again = pool->GetPoolObj(coin);
    // The sole preloaded copy was the one handed out, so after its return it is the one object
    // waiting and must come back.
    ASSERT_EQ(again, o) << "the returned object is reused";
    EXPECT_EQ(again->name(), "Coin");
    EXPECT_EQ(again->parent(), poolObj);
    EXPECT_EQ(again->transform().local_position(), eng::vec3(1, 2, 3));
    EXPECT_EQ(again->transform().local_scale(), eng::vec3(2));
    EXPECT_TRUE(again->active_in_hierarchy());
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(probe->spawns, 2);
    EXPECT_EQ(probe->enables, enables + 1);
    // Reuse enables the object again but does not wake it again, so state set up in awake()
    // survives, and per-use state has to be reset in OnSpawned.
    EXPECT_EQ(probe->awakes, 1);
}

TEST_F(ObjPoolTest, ReturningTwiceOrReturningAStrangerIsIgnored) {
    eng::GameObject* a = pool->GetPoolObj(coin);
    pool->OnDespawn(a);
    pool->OnDespawn(a);  // a second return must not list it twice
    // It shares the template's name, so the pool must recognise its objects by identity and not by
    // name.
    eng::GameObject* stranger = eng::GameObject::create("Coin");
    pool->OnDespawn(stranger);
    pool->OnDespawn(static_cast<eng::GameObject*>(nullptr));
    EXPECT_TRUE(stranger->active_self());
    EXPECT_EQ(stranger->parent(), nullptr);

    eng::GameObject* first = pool->GetPoolObj(coin);
    eng::GameObject* second = pool->GetPoolObj(coin);
    // Had the second return listed the object twice, both requests would have received it.
    EXPECT_NE(first, second) << "one object handed out to two callers";
    EXPECT_NE(second, stranger);
    EXPECT_EQ(a->get_component<PoolProbe>()->despawns, 1);
}

TEST_F(ObjPoolTest, DestroyedObjectsAreNeverHandedOut) {
    // Destroyed while waiting in the pool, while handed out, and through the pool itself.
    eng::GameObject* waiting = pool->GetPoolObj(coin);
    eng::GameObject* out = pool->GetPoolObj(coin);
    eng::GameObject* viaPool = pool->GetPoolObj(coin);
    // These references turn false once their object is freed. The raw pointers dangle after the
    // frame below, so the checks go through the references.
    eng::Ref<eng::GameObject> w(waiting), o(out), v(viaPool);
    pool->OnDespawn(waiting);
    eng::GameObject::destroy(waiting);
    eng::GameObject::destroy(out);
    pool->OnDestroyObj(viaPool);
    frame();  // the end of the frame frees them
    EXPECT_FALSE(w || o || v);
    // The pool must forget the object that was waiting, the one that was out and the one destroyed
    // through it, or its counts would include dead objects.
    EXPECT_EQ(sub("Coin")->total_count(), 0);

    pool->OnDespawnAll();  // must not touch the dead ones
    eng::GameObject* fresh = pool->GetPoolObj(coin);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_component<PoolProbe>()->awakes, 1) << "a new copy, not a freed one";
    EXPECT_EQ(sub("Coin")->spawned_count(), 1);
}

TEST_F(ObjPoolTest, DespawnAllReturnsEveryInstance) {
    eng::GameObject* a = pool->GetPoolObj(coin);
    eng::GameObject* b = pool->GetPoolObj(star);
    pool->OnDespawnAll();
    EXPECT_FALSE(a->active_self());
    EXPECT_FALSE(b->active_self());
    EXPECT_EQ(sub("Coin")->spawned_count() + sub("Star")->spawned_count(), 0);
    // The returned object waits in its own sub-pool, so asking for a coin gives the same coin
    // back.
    EXPECT_EQ(pool->GetPoolObj(coin), a);
}

TEST_F(ObjPoolTest, SurplusReturnedObjectsAreCulledAfterTheDelay) {
    // The first request takes the preloaded copy and the others create two, so returning them
    // leaves 3 waiting where cull_above is 1.
    eng::GameObject* objs[3] = {pool->GetPoolObj(coin), pool->GetPoolObj(coin), pool->GetPoolObj(coin)};
    eng::GameObject* kept = pool->GetPoolObj(star);
    for (eng::GameObject* o : objs) pool->OnDespawn(o);
    seconds(1.5f);
    EXPECT_EQ(sub("Coin")->despawned_count(), 3) << "nothing culled before the delay";
    // This makes 2.5 s in total, past the 2 s delay. The surplus of 2 is below the limit of 5 per
    // pass, so one pass is enough.
    seconds(1);
    frame();
    EXPECT_EQ(sub("Coin")->total_count(), 1) << "culled down to one";
    EXPECT_EQ(sub("Star")->spawned_count(), 1);
    EXPECT_TRUE(kept->active_self()) << "handed-out objects are never culled";
    EXPECT_NE(pool->GetPoolObj(coin), nullptr);
}

TEST_F(ObjPoolTest, CullingPausesWhileTimeIsStopped) {
    pool->OnDespawn(pool->GetPoolObj(coin));
    // Takes the returned coin out again, which forces the next line to create a second one: two in
    // total, one out and one waiting.
    pool->GetPoolObj(coin);
    pool->OnDespawn(pool->GetPoolObj(coin));
    eng::time().time_scale = 0;
    // These 180 frames would cover the 2 s delay, but at time scale 0 they add no game time, so
    // both objects must remain.
    seconds(3);
    EXPECT_EQ(sub("Coin")->total_count(), 2);
}

TEST_F(ObjPoolTest, ACappedSubPoolRefusesOrTakesBackTheOldest) {
    for (bool fifo : {false, true}) {
        // A sub-pool's name must be unique, so the two rounds use different ones.
        const std::string name = fifo ? "CappedFifo" : "Capped";
        auto record = std::make_shared<PrefabPool>(
            eng::Templates::instantiate_json(nlohmann::json{{"name", name}}, templates, "test"));
        // No preloading, a cap of 2, and culling off, so the counts change through the requests
        // below alone.
        pool->AddSpawnPool(record, 0, true, fifo, 2, false, 0, 0, 0);
        eng::GameObject* a = pool->GetPoolObj(name);
        eng::GameObject* b = pool->GetPoolObj(name);
        ASSERT_TRUE(a && b && a != b);
        // The third request meets the cap. With fifo set, the object handed out first is taken
        // back and given out again, so the caller that held it shares it from then on; otherwise
        // the request fails with null.
        EXPECT_EQ(pool->GetPoolObj(name), fifo ? a : nullptr)
            << "at the cap: refused, or the oldest taken back";
        EXPECT_EQ(record->total_count(), 2);
        EXPECT_EQ(record->spawned_count(), 2);

        // With the template gone, returned instances are still reused.
        eng::GameObject::destroy(record->prefab.get());
        frame();
        pool->OnDespawnAll();
        EXPECT_NE(pool->GetPoolObj(name), nullptr);
        EXPECT_NE(pool->GetPoolObj(name), nullptr);
    }
    // Coin was registered when the pool started, so its name is taken; a record without a template
    // is refused as well.
    EXPECT_FALSE(spawn->create_prefab_pool(std::make_shared<PrefabPool>(coin))) << "one sub-pool per name";
    EXPECT_FALSE(spawn->create_prefab_pool(std::make_shared<PrefabPool>(nullptr)));
}

TEST_F(ObjPoolTest, ReparentingKeepsWorldOrLocalPosition) {
    eng::GameObject* parent = eng::GameObject::create("Parent");
    parent->transform().set_position({10, 0, 0});
    struct Case {
        bool keepWorld;
        eng::vec3 local;
    } cases[] = {{true, {1 - 10, 2, 3}}, {false, {1, 2, 3}}};
    for (const Case& c : cases) {
        eng::GameObject* o = pool->GetPoolObj(std::string("Coin"), &parent->transform(), c.keepWorld);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent(), parent);
        EXPECT_NEAR(glm::distance(o->transform().local_position(), c.local), 0, 1e-4f) << c.keepWorld;
    }
    eng::GameObject* o = pool->GetPoolObj(coin, &parent->transform());  // keeps the world position
    EXPECT_NEAR(glm::distance(o->transform().position(), eng::vec3(1, 2, 3)), 0, 1e-4f);
    // Passing a null parent is not the same as leaving the parent out: without the argument the
    // object stays under the pool.
    EXPECT_EQ(pool->GetPoolObj(0, nullptr, true)->parent(), nullptr) << "null parent: the scene root";
}

TEST_F(ObjPoolTest, AddingByObjectOrPathRegistersOnce) {
    eng::GameObject* extra =
        eng::Templates::instantiate_json(nlohmann::json::parse(R"({"name": "Gem"})"), templates, "test");
    pool->OnAddPool(extra);
    pool->OnAddPool(extra);
    pool->OnAddPool(coin);  // listed in the scene already
    pool->OnAddPool(std::string("Prefabs/Fx/Spark"));
    pool->OnAddPool(std::string("Other/Folder/Spark"));  // same name: not loaded again
    // Names of templates added at run time alone appear here; Coin came from the scene list, so
    // adding it again leaves no trace.
    EXPECT_EQ(pool->objName_List, (std::vector<std::string>{"Gem", "Spark"}));
    // Three original slots, the empty one included, plus Gem and Spark make 5, while the sub-pools
    // number 4 because the empty slot has none.
    EXPECT_EQ(pool->objTra_List.size(), 5u);
    EXPECT_EQ(pool->objRefabPool_List.size(), 4u);
    EXPECT_EQ(sub("Spark")->despawned_count(), 1);

    // New templates go to the end of the list: Gem takes index 3 and Spark index 4.
    eng::GameObject* spark = pool->GetPoolObj(4);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->name(), "Spark");
    EXPECT_EQ(spark->get_component<PoolProbe>()->spawns, 1);
    // The loaded template itself sleeps: it never wakes.
    EXPECT_EQ(pool->objTra_List[4]->get_component<PoolProbe>()->awakes, 0);

    pool->OnAddPool(std::string("Prefabs/Fx/Missing"));  // logged, nothing added
    EXPECT_EQ(pool->objTra_List.size(), 5u);
}

TEST_F(ObjPoolTest, BadRequestsYieldNothing) {
    EXPECT_EQ(pool->GetPoolObj(-1), nullptr);
    // The list has three slots, so 3 is the first index past its end.
    EXPECT_EQ(pool->GetPoolObj(3), nullptr);
    EXPECT_EQ(pool->GetPoolObj(std::string("Nobody")), nullptr);
    EXPECT_EQ(pool->GetPoolObj(static_cast<eng::GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(pool->GetPoolObj(1), nullptr) << "an empty template slot";
    // Without a spawn pool, a request for a known template must give null, and returning
    // everything must do nothing rather than fail.
    pool->spawnPool = nullptr;
    EXPECT_EQ(pool->GetPoolObj(coin), nullptr);
    pool->OnDespawnAll();
}

TEST_F(ObjPoolTest, FieldsLoadFromATemplate) {
    const auto node = nlohmann::json::parse(R"({"name": "Pools", "children": [
        {"name": "Spawn", "components": [{"type": "SpawnPool"}]},
        {"name": "Fx", "active": false, "children": [{"template": "Prefabs/Fx/Coin"}]},
        {"name": "Obj", "components": [{"type": "ObjPool", "spawnPool": "Spawn", "objTra_List": ["Fx/Coin"]}]}]})");
    // This local hides the fixture's folder path of the same name; here it is the root object of
    // the new tree.
    eng::GameObject* root = eng::Templates::instantiate_json(node, nullptr, "test");
    ASSERT_NE(root, nullptr);
    // The sub-pools are created at start, which needs a frame; a request before that would find
    // none.
    frame();
    auto* p = root->find("Obj")->get_component<ObjPool>();
    // The fixture's own pool is still in the scene, so this shows that the pool created last takes
    // over the shared instance.
    EXPECT_EQ(ObjPool::instance, p);
    // The names given in the JSON are resolved from the template's root: Spawn is a sibling of
    // Obj, not a child.
    EXPECT_EQ(p->spawnPool.get(), root->find("Spawn")->get_component<SpawnPool>());
    eng::GameObject* o = p->GetPoolObj(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "Coin");

    std::string error;
    const auto bad = nlohmann::json::parse(
        R"({"name": "Bad", "components": [{"type": "ObjPool", "objTra_List": ["Nowhere"]}]})");
    EXPECT_EQ(eng::Templates::instantiate_json(bad, nullptr, "bad.json", &error), nullptr);
    // The message must name both the field and the entry that was not found, since a list may hold
    // many paths.
    EXPECT_NE(error.find("objTra_List"), std::string::npos) << error;
    EXPECT_NE(error.find("Nowhere"), std::string::npos) << error;
}

}  // namespace

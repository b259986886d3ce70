// Templates: building trees, waking them whole, overrides of nested templates, references by path,
// errors and clones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/context.h"
#include "engine/core/scene.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Builds object trees from small JSON templates written to a scratch assets folder and checks the
// objects, references, errors and clones that come out. Label and Links are test components: load
// takes their fields from the JSON, and awake records how many children or references were already
// there, which is how the tests prove that waking comes last. The fixture registers both and
// points Resources at the scratch folder before a template is used. A test that rewrites a
// template under the same path clears the cache first, so that the new text is read.
struct Label : Component {
    std::string text;
    vec4 tint{1};
    int children_seen_at_awake = -1;
    void load(const nlohmann::json& j, LoadContext& ctx) {
        ctx.read(j, "text", text);
        ctx.read(j, "tint", tint);
    }
    void awake() override { children_seen_at_awake = transform().child_count(); }
};

// Takes references to other objects of its template by path.
struct Links : Component {
    GameObject* sound = nullptr;
    Ref<GameObject> grid;
    std::vector<Ref<GameObject>> parts;
    Ref<Label> label;
    // Counted in awake, so a list filled only afterwards would leave this at 0 although parts
    // looks right by the time the test reads it.
    size_t parts_at_awake = 0;
    void load(const nlohmann::json& j, LoadContext& ctx) {
        sound = game_object();  // unless the template names another
        ctx.ref(j, "sound", sound);
        ctx.ref(j, "grid", grid);
        ctx.ref(j, "parts", parts);
        // The last argument names the component wanted from the object found; an object without
        // one is an error, as the "Own" case below shows.
        ctx.ref(j, "label", label, "Label");
    }
    void awake() override { parts_at_awake = parts.size(); }
};

class Templates_ : public ::testing::Test {
protected:
    ContextScope context_;  // each test's own scene and template origins
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("cs_tpl_" + std::to_string(::getpid()));
        fs::create_directories(root / "Prefabs");
        Resources::set_root(root);
        Templates::clear_cache();
        ComponentRegistry::add<Label>("Label");
        ComponentRegistry::add<Links>("Links");
        write("Prefabs/Coin", R"({"name":"Coin","components":[{"type":"Label","text":"1","tint":"#Ff000080"}],
                                  "children":[{"name":"Shine","active":false}]})");
        write("Prefabs/Panel", R"({"name":"Panel","components":[{"type":"Label","text":"top"}],
            "children":[{"name":"A","position":[1,2,3]},
                        {"template":"Prefabs/Coin","name":"BigCoin","scale":[2,2,2]}]})");
    }
    void TearDown() override {
        // Ended by hand because the member's destructor runs only after TearDown, when the folder
        // is already gone.
        context_.end();
        fs::remove_all(root);
    }
    void write(const std::string& path, const std::string& text) {
        std::ofstream(root / (path + ".json")) << text;
    }
};

TEST_F(Templates_, BuildsTheWholeTreeBeforeAnythingWakes) {
    GameObject* p = Templates::instantiate("Prefabs/Panel");
    ASSERT_NE(p, nullptr);
    // Both A and BigCoin were attached when the root woke. A root woken during the build would
    // have recorded fewer, and one never woken would still hold -1.
    EXPECT_EQ(p->get_component<Label>()->children_seen_at_awake, 2);
    GameObject* coin = p->find("BigCoin");
    ASSERT_NE(coin, nullptr) << "the nested template's root takes the overriding name";
    EXPECT_EQ(coin->transform().local_scale().x, 2);
    // The outer node overrides only the name and scale, so the text, tint and Shine child still
    // come from Prefabs/Coin.
    EXPECT_EQ(coin->get_component<Label>()->text, "1");
    // "#Ff000080" splits into ff, 00, 00 and 80, which is 255, 0, 0 and 128 out of 255; upper and
    // lower case may be mixed.
    EXPECT_EQ(coin->get_component<Label>()->tint, vec4(1, 0, 0, 128 / 255.0f));
    // find returns Shine although it is inactive.
    EXPECT_FALSE(coin->find("Shine")->active_self());
    EXPECT_EQ(p->find("A")->transform().local_position().z, 3);
}

TEST_F(Templates_, ErrorsNameTheTemplateNodeAndFieldAndCreateNothing) {
    // 1e400 lies beyond the largest double, about 1.8e308. "#-12345" has the length of a six-digit
    // colour, but its minus is not a hex digit, so a check of length alone would let it through.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"name":"X","children":[{"name":"Y","components":[{"type":"Label","text":5}]}]})",
         "X/Y (Label): field 'text'"},
        {R"({"name":"X","components":[{"type":"Nope"}]})", "unknown component type 'Nope'"},
        {R"({"name":"X", "position":[1,2]})", "field 'position': expected an array of 3"},
        {R"({"name":"X",
              "children": [ }])",
         "line 2, column"},
        {R"({"name":"X","children":[{"template":"Prefabs/Missing"}]})",
         "template 'Prefabs/Missing' not found"},
        {R"({"name":"X","position":[1e400,0,0]})", "number overflow"},
        {R"({"name":"X","components":[{"type":"Label","tint":"#1g2233"}]})",
         "field 'tint': bad colour '#1g2233'"},
        {R"({"name":"X","components":[{"type":"Label","tint":"#-12345"}]})",
         "field 'tint': bad colour '#-12345'"},
        {R"({"name":"X","components":[{"type":"Label","tint":"#fff"}]})", "field 'tint': bad colour '#fff'"},
    };
    for (const auto& c : cases) {
        write("Prefabs/Bad", c.text);
        Templates::clear_cache();
        const size_t before = scene().roots().size();
        std::string error;
        EXPECT_EQ(Templates::instantiate("Prefabs/Bad", nullptr, &error), nullptr);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_NE(error.find("Bad"), std::string::npos) << error;
        // An unchanged root count shows that a template failing deep inside, as at X/Y, leaves no
        // half-built tree in the scene.
        EXPECT_EQ(scene().roots().size(), before);
    }
}

// Paths are looked up below the object first ("" is the object itself), then from the template's root.
TEST_F(Templates_, ReferencesByPathAreFilledBeforeAnythingWakes) {
    // For User, "" is User itself and "Own" is found below it. "Holder/Slot" and "Root" are not
    // below it, so they are looked up from the template's root, where "Root" is the root's own
    // name.
    write("Prefabs/Linked", R"({"name":"Root","components":[{"type":"Label","text":"root"}],
        "children":[{"name":"Holder","children":[{"name":"Slot"}]},
                    {"name":"User","children":[{"name":"Own"}],
                     "components":[{"type":"Links","grid":"Holder/Slot","parts":["", "Own", "Root"],
                                    "label":"Root"}]},
                    {"name":"Plain","components":[{"type":"Links","sound":"","parts":[]}]}]})");
    GameObject* root = Templates::instantiate("Prefabs/Linked");
    ASSERT_NE(root, nullptr);
    GameObject* user = root->find("User");
    const Links* l = user->get_component<Links>();
    EXPECT_EQ(l->sound, user) << "an absent key leaves the field as it was";
    EXPECT_EQ(l->grid.get(), root->find("Holder/Slot"));
    ASSERT_EQ(l->parts.size(), 3u);
    EXPECT_EQ(l->parts[0].get(), user);
    EXPECT_EQ(l->parts[1].get(), user->find("Own"));
    EXPECT_EQ(l->parts[2].get(), root);
    EXPECT_EQ(l->parts_at_awake, 3u);
    EXPECT_EQ(l->label.get(), root->get_component<Label>());
    const Links* plain = root->find("Plain")->get_component<Links>();
    EXPECT_EQ(plain->sound, root->find("Plain")) << "an empty path leaves the field as it was";
    EXPECT_TRUE(plain->parts.empty());
    // The key is absent here, so the Ref stays empty and tests false.
    EXPECT_FALSE(plain->grid);

    struct Case {
        const char* links;
        const char* expect;
    } cases[] = {
        {R"("grid":"Nope")", "Bad: Root/User (Links): field 'grid': no object 'Nope'"},
        {R"("sound":"Holder/Nope")", "field 'sound': no object 'Holder/Nope'"},
        {R"("parts":["Own", "Gone"])", "field 'parts': no object 'Gone'"},
        {R"("label":"Own")", "field 'label': 'Own' has no Label"},
        {R"("grid":5)", "field 'grid'"},
    };
    for (const Case& c : cases) {
        // Each case's fragment is spliced into the Links component of User. There is no Holder in
        // this tree, and Own exists but carries no components.
        write("Prefabs/Bad",
              std::string(R"({"name":"Root","children":[{"name":"User","children":[{"name":"Own"}],
            "components":[{"type":"Links",)") +
                  c.links + "}]}]}");
        Templates::clear_cache();
        std::string error;
        EXPECT_EQ(Templates::instantiate("Prefabs/Bad", nullptr, &error), nullptr) << c.links;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST_F(Templates_, CloneCopiesTheSourceNodeAndTheTransform) {
    GameObject* p = Templates::instantiate("Prefabs/Panel");
    GameObject* a = p->find("A");
    // The template puts A at x = 1. Moving it first shows that the clone takes the live transform,
    // not the template's position.
    a->transform().set_local_position({7, 0, 0});
    GameObject* copy = Templates::clone(a, p);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "A");
    EXPECT_EQ(copy->transform().local_position().x, 7);
    // A, BigCoin and the copy.
    EXPECT_EQ(p->transform().child_count(), 3);
    // An object made by hand came from no template, so there is no source node to copy and clone
    // gives null.
    EXPECT_EQ(Templates::clone(GameObject::create("plain"), nullptr), nullptr);
}

TEST_F(Templates_, DestroyedObjectsLeaveNothingBehind) {
    // A level's worth of objects built and destroyed again and again, as level builds and fly-ins do:
    // what the loader keeps for clones must follow the live objects, not every object ever made.
    GameObject* kept = Templates::instantiate("Prefabs/Panel");
    // 400 rounds of 10 panels with 4 objects each make the 16,000 objects named below.
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 10; ++i) GameObject::destroy(Templates::instantiate("Prefabs/Panel"));
        scene().end_frame();
    }
    const size_t live = 4;  // the kept panel: root, A, BigCoin and its Shine
    // The bound works out as max(2048, 8) = 2048. It leaves room for records of dead objects
    // waiting for a sweep, but a loader that kept one for each object made would go far past it.
    EXPECT_LE(Templates::tracked_objects(), std::max<size_t>(2048, 2 * live)) << "16,000 objects were made";
    // Clones still work after the sweeps, for the kept object and for a fresh one.
    ASSERT_NE(Templates::clone(kept->find("A"), kept), nullptr);
    GameObject* fresh = Templates::instantiate("Prefabs/Coin");
    GameObject* gone = Templates::instantiate("Prefabs/Coin");
    // fresh was made just before gone and must keep its own record when gone is destroyed.
    GameObject::destroy(gone);
    scene().end_frame();
    EXPECT_NE(Templates::clone(fresh, nullptr), nullptr);
}

TEST_F(Templates_, ResourcePathsStayInsideTheAssetsFolder) {
    EXPECT_FALSE(Resources::find("../etc/passwd"));
    EXPECT_FALSE(Resources::find("/etc/passwd"));
    // Written by SetUp and found without its .json ending, this shows that the two refusals above
    // do not come from a find that fails on everything.
    EXPECT_TRUE(Resources::find("Prefabs/Coin"));
}

}  // namespace

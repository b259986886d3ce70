// A panel with the standard open and close animation, run through the panel manager from a template:
// the animated close plays the reverse before hiding, re-opening mid-animation starts afresh.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_components.h"
#include "game/data/user_data.h"
#include "game/toolkit/easy_animation.h"
#include "game/toolkit/toolkit_components.h"
#include "game/toolkit/ui_animation.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_services.h"
#include "tests/game/common/fake_services.h"
#include "toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

// Opens, closes and reopens an animated panel frame by frame, and checks what loading reports for
// animation templates with bad fields. This class starts the standard motion before handing over
// to UIParent, and the JSON below attaches it by its registered name. The fixture writes that JSON
// to a temporary folder and opens it through UIManager, so file, registry, canvas and manager must
// be ready first. The tests then read the window's scale, the backdrop's alpha and the driver's
// flags between frames.
class AnimPanel : public UIParent {
public:
    void OpenPanel() override {
        PlayStandardOpenAnim();
        UIParent::OpenPanel();
    }
    void ClosePanel(bool isAnim) override {
        PlayStandardCloseAnim();
        UIParent::ClosePanel(isAnim);
    }
};

// The two child names are what scale(), dim() and window() look up, so renaming one here breaks
// those helpers. The backdrop's authored alpha a6 is 166/255, about 0.651, while endAlpha is 0.65,
// so a check to within 1e-6 can tell which of the two the fade ends on.
constexpr const char* kPanel = R"({
  "name": "UI_Pause", "active": false,
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 {"type": "AnimPanel"}],
  "children": [
    {"name": "m_Panel_Obj",
     "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Image", "color": "#000000a6"},
                    {"type": "EasyAnimation_Fade", "startAlpha": 0, "endAlpha": 0.65, "easetype": "Linear"}]},
    {"name": "m_UI_Obj",
     "components": [{"type": "RectTransform", "sizeDelta": [800, 600]},
                    {"type": "Image"},
                    {"type": "EasyAnimation_Enlarge", "easetype": "OutBack", "animationTime": 0.5}]}
  ]
})";

class PanelAnimTest : public ToolkitTest {
protected:
    game_test::FakeServices services{GameServiceSet()};  // the game's own services while the test runs
    fs::path root;
    eng::PrefsStore store;
    eng::GameObject* panel = nullptr;
    void SetUp() override {
        ToolkitTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folders.
        root = fs::temp_directory_path() / ("cs_toolkit_" + std::to_string(::getpid()));
        fs::create_directories(root / "Prefabs/UI");
        std::ofstream(root / "Prefabs/UI/UI_Pause.json") << kPanel;
        eng::Resources::set_root(root);
        // Cached templates outlive a single test, so the cache is emptied before the freshly
        // written file is used.
        eng::Templates::clear_cache();
        eng::register_ui_components();
        RegisterToolkitComponents();
        // Template components are created by type name, so this must come before the panel is
        // first opened.
        eng::ComponentRegistry::add<AnimPanel>("AnimPanel");
        store.open(root / "prefs.db");
        UserData::SetStore(&store);
        eng::GameObject* canvas = eng::GameObject::create("Canvas");
        canvas->add_component<eng::Canvas>();
        canvas->add_component<UIManager>();
    }
    void TearDown() override {
        // The scene goes first, while the store is still open; UserData then lets go of the store
        // before it closes.
        ToolkitTest::TearDown();
        UserData::SetStore(nullptr);
        store.close();
        eng::Templates::clear_cache();
        fs::remove_all(root);
    }
    // Remembers the panel for the helpers below, which use it without a null check, so a test has
    // to open the panel before it reads any of them.
    eng::GameObject* open() { return panel = UIManager::OpenUI(UIID::UI_Pause); }
    float scale() const { return panel->find("m_UI_Obj")->transform().local_scale().x; }
    float dim() const { return panel->find("m_Panel_Obj")->get_component<eng::Image>()->color.w; }
    // Asks for the base type although the template attaches EasyAnimation_Enlarge, so the flags
    // can be read whichever driver the window carries.
    EasyAnimationTemplateMethod* window() const {
        return panel->find("m_UI_Obj")->get_component<EasyAnimationTemplateMethod>();
    }
};

TEST_F(PanelAnimTest, OpensWithMotionAndEndsOnItsLayout) {
    ASSERT_NE(open(), nullptr);
    // No frame has run yet: opening itself must apply the start pose, or the full-size window
    // would flash up before the motion.
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(dim(), 0);
    frames(5);
    EXPECT_GT(scale(), 0.05f);
    EXPECT_LT(scale(), 0.95f);
    EXPECT_GT(dim(), 0);
    // Together with the first 5 this makes 45 frames, past the 30 that a 0.5 s motion takes at 60
    // frames per second.
    frames(40);
    EXPECT_FALSE(window()->isPlaying);
    EXPECT_EQ(scale(), 1);
    EXPECT_NEAR(dim(), 0.65f, 1e-6f);
}

TEST_F(PanelAnimTest, AnimatedClosePlaysTheReverseBeforeHiding) {
    open();
    frames(40);
    UIManager::CloseUI(panel, true);
    // The window swells a little first (the curve overshoots), then shrinks away while still shown.
    float last = scale(), smallest = 1;
    int moving = 0;
    while (panel->active_self()) {
        frames(1);
        // The frame that hides the panel is left out, so the smallest scale recorded is one that
        // was really shown.
        if (!panel->active_self()) break;
        if (scale() != last) ++moving;
        smallest = std::min(smallest, last = scale());
        ASSERT_LT(moving, 100);
    }
    // The close lasts about 30 frames, so more than 25 changes of scale show that the motion
    // filled it rather than jumping to the end.
    EXPECT_GT(moving, 25) << "the reverse ran over the 0.5 s close";
    EXPECT_LT(smallest, 0.25f)
        << "nearly gone on its last shown frame (the hide and the run both take 0.5 s)";
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(dim(), 0);
    EXPECT_FALSE(window()->isPlaying);
}

TEST_F(PanelAnimTest, ClosingDuringTheOpeningLetsTheOpeningFinish) {
    open();
    frames(10);
    UIManager::CloseUI(panel, true);
    // 35 frames after opening, the 30-frame opening is over, but the hide asked for at frame 10 is
    // not due until about frame 40.
    frames(25);
    EXPECT_EQ(scale(), 1) << "the opening ran to its end; no close animation";
    frames(10);
    EXPECT_FALSE(panel->active_self());
}

TEST_F(PanelAnimTest, ReopeningMidAnimationStartsAfresh) {
    for (bool duringClose : {false, true}) {
        SCOPED_TRACE(duringClose ? "during the close" : "during the opening");
        open();
        // 12 frames is well inside the 30-frame opening; 40 frames lets it finish, so that the
        // close can be interrupted instead.
        frames(duringClose ? 40 : 12);
        if (duringClose) {
            UIManager::CloseUI(panel, true);
            frames(12);
        }
        open();
        EXPECT_TRUE(panel->active_self());
        EXPECT_TRUE(window()->isPlaying);
        EXPECT_FALSE(window()->isReverse);
        EXPECT_EQ(scale(), 0) << "the opening starts from the beginning";
        // The interrupted close would have hidden the panel about 18 frames from here (30 less the
        // 12 already run), so 40 frames also cover the moment when a leftover hide would strike.
        frames(40);
        EXPECT_EQ(scale(), 1);
        EXPECT_NEAR(dim(), 0.65f, 1e-6f);
        EXPECT_TRUE(panel->active_self()) << "the earlier close no longer hides it";
        // Closes without animation, so the second pass starts from a hidden panel.
        UIManager::CloseUI(panel, false);
        frames(1);
    }
}

TEST_F(PanelAnimTest, BadDriverFieldsNameTheTemplateAndField) {
    struct Case {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "EasyAnimation_Enlarge", "easetype": "Wobble"})", "easetype"},
        {R"({"type": "EasyAnimation_Enlarge", "animationTime": 0})", "animationTime"},
        {R"({"type": "EasyAnimation_Fade", "endAlpha": 2})", "endAlpha"},
        {R"({"type": "EasyAnimation_Move", "moveType": "MoveSideways"})", "moveType"},
        {R"({"type": "UIAnimation", "animtype": "Spin"})", "animtype"},
        {R"({"type": "UIAnimation", "animtype": "RotateIn", "panel": "Nowhere"})", "panel"},
    };
    for (const Case& c : cases) {
        std::ofstream(root / "Prefabs/UI/Bad.json")
            << R"({"name": "Bad", "children": [{"name": "Box", "components": [)" << c.component << "]}]}";
        // Every case rewrites the same path; without this the loader could answer from an earlier
        // case's cached template.
        eng::Templates::clear_cache();
        std::string error;
        EXPECT_EQ(eng::Templates::instantiate("Prefabs/UI/Bad", nullptr, &error), nullptr) << c.field;
        // A message must carry both the template's path and the field's name, so that a faulty
        // file can be found from the error alone.
        EXPECT_NE(error.find("Prefabs/UI/Bad"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST_F(PanelAnimTest, AnimationFindsItsPanelFromTheTemplateRoot) {
    // "panel" names an object outside the animated element's own subtree, found from the template's root.
    std::ofstream(root / "Prefabs/UI/Swing.json")
        << R"({"name": "Swing", "children": [{"name": "Window"}, {"name": "Box", "components": [)"
        << R"({"type": "UIAnimation", "animtype": "RotateIn", "panel": "Window"}]}]})";
    eng::Templates::clear_cache();
    std::string error;
    eng::GameObject* made = eng::Templates::instantiate("Prefabs/UI/Swing", nullptr, &error);
    ASSERT_NE(made, nullptr) << error;
    auto* anim = made->find("Box")->get_component<UIAnimation>();
    ASSERT_NE(anim, nullptr);
    // Window is a sibling of Box, so a search below Box alone would not find it.
    EXPECT_EQ(anim->panel.get(), made->find("Window"));
}

}  // namespace

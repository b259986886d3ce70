// The main screen and the small panels drawn off-screen: the start button's label draws inside the
// button, and with CS_SCREENSHOT_DIR set every panel is written there as a PNG to look at
// (CS_SCREENSHOT_LANG names the language, English by default). Skipped when no GL context can be made.
#include <cstdlib>

#include "engine/platform/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "game/ui/ui_prompt.h"
#include "screens_fixture.h"

namespace {

class ScreensScreenshotTest : public ScreensTest {
protected:
    ScreensScreenshotTest() : ScreensTest({.stubs = kMainScreenStubs}) {}
    std::unique_ptr<eng::OffscreenContext> context;
    std::unique_ptr<eng::Renderer> renderer;
    static constexpr int W = 540, H = 960;

    void SetUp() override {
        ScreensTest::SetUp();
        std::string error;
        context = eng::OffscreenContext::create(W, H, &error);
        if (!context) GTEST_SKIP() << "no GL context: " << error;
        renderer = eng::create_gl_renderer(&error);
        if (!renderer) GTEST_SKIP() << "no GL renderer: " << error;
        renderer->set_target_framebuffer(context->framebuffer());
        eng::screen().width = W;
        eng::screen().height = H;
        eng::ui::install(eng::app());
        const char* lang = std::getenv("CS_SCREENSHOT_LANG");
        for (int i = 0; i < UI_Config::LangCount; ++i)
            if (std::string(UI_Config::LangName(i)) == (lang && *lang ? lang : "English"))
                UI_Config::SetLang(i);
    }
    void TearDown() override {
        eng::ui::release_renderer();
        renderer.reset();
        context.reset();
        eng::screen() = eng::Screen{};
        ScreensTest::TearDown();
    }
    std::vector<uint8_t> Draw(const char* name) {
        frames(40);  // opening animations over
        renderer->begin_frame(W, H, {0.1f, 0.1f, 0.1f, 1});
        eng::ui::draw(*renderer);
        renderer->end_frame();
        if (const char* out = std::getenv("CS_SCREENSHOT_DIR"))
            context->screenshot(std::string(out) + "/" + name + ".png");
        return context->read_pixels();
    }
};

TEST_F(ScreensScreenshotTest, PanelsDraw) {
    UserData::SetRecentLevel(6);
    UserData::SetStar(40);
    UIManager::OpenUI(UIID::UI_Main);
    std::vector<uint8_t> px = Draw("main");

    // The start button's caption: light pixels inside its rectangle, where the button itself is green.
    eng::Rect r;
    ASSERT_TRUE(eng::ui::screen_rect(UI_Main::instance->m_StartGame_Btn_Obj.get(), &r));
    int light = 0, green = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            light += p[0] > 230 && p[1] > 230 && p[2] > 230;
            green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
        }
    EXPECT_GT(green, r.w * r.h / 3) << "the button";
    EXPECT_GT(light, 200) << "its label";

    UIManager::OpenUI(UIID::UI_Loading);
    Draw("loading");
    UIManager::CloseUIByID(UIID::UI_Loading);
    UIManager::OpenUI(UIID::UI_Setting);
    Draw("setting");
    UIManager::CloseUIByID(UIID::UI_Setting);
    UIManager::OpenUI(UIID::UI_Pause);
    Draw("pause");
    UIManager::CloseUIByID(UIID::UI_Pause);
    UIManager::OpenUI(UIID::UI_NoviceGuide);
    Draw("guide");
    UIManager::CloseUIByID(UIID::UI_NoviceGuide);
    UIManager::OpenUI(UIID::UI_Prompt);
    UI_Prompt::instance->Init(0);
    Draw("prompt");
}

}  // namespace

// Drawn through the GL backend off-screen: labels in five scripts leave glyph pixels inside their
// rectangles, and a tap on a covered button reaches only the element on top. Skipped without GL.
#include "engine/platform/gl_context.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

class Screenshot : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        std::string error;
        ctx_ = OffscreenContext::create(1080, 1920, &error);
        if (!ctx_) GTEST_SKIP() << "no off-screen OpenGL ES 3 context, screenshot checks skipped: " << error;
        renderer_ = create_gl_renderer(&error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->set_target_framebuffer(ctx_->framebuffer());
    }
    void TearDown() override {
        ui::release_renderer();
        UiFixture::TearDown();
    }
    void draw() {
        frame();
        renderer_->begin_frame(1080, 1920, {0, 0, 0, 1});
        ui::draw(*renderer_);
        renderer_->end_frame();
        pixels_ = renderer_->read_pixels(0, 0, 1080, 1920);
    }
    // Pixels in R brighter than the background (rows bottom-up, as R is).
    int lit_pixels(const Rect& r) const {
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) n += pixels_[(size_t(y) * 1080 + x) * 4] > 100;
        return n;
    }
    std::unique_ptr<OffscreenContext> ctx_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<uint8_t> pixels_;
};

TEST_F(Screenshot, LabelsDrawInsideTheirRects) {
    const char* lines[] = {"Play", "Играть", "العب", "开始游戏", "ゲーム開始"};
    std::vector<GameObject*> labels;
    for (int i = 0; i < 5; ++i) {
        GameObject* o = node(canvas_, lines[i], {0, 400 - i * 200.0f}, {600, 120});
        auto* t = o->add_component<Text>();
        t->set_text(lines[i]);
        t->font_size = 64;
        labels.push_back(o);
    }
    draw();
    for (GameObject* o : labels) {
        Rect r;
        ASSERT_TRUE(ui::screen_rect(o, &r));
        EXPECT_GT(lit_pixels(r), 300) << o->name() << " drew no glyphs";
    }
    // Nothing leaks between the label rows.
    EXPECT_EQ(lit_pixels({240, 960 + 300, 600, 30}), 0);
    // A label changed from code lays out again.
    labels[0]->get_component<Text>()->set_text("");
    draw();
    Rect r;
    ui::screen_rect(labels[0], &r);
    EXPECT_EQ(lit_pixels(r), 0);
}

TEST_F(Screenshot, CoveredButtonGetsNoClickAndTheTopDrawsOverIt) {
    int covered = 0, top = 0;
    GameObject* under = button(canvas_, "Under", {0, 0}, {400, 400}, &covered);
    under->get_component<Image>()->color = {0, 0, 1, 1};
    GameObject* over = button(canvas_, "Over", {0, 0}, {200, 200}, &top);
    over->get_component<Image>()->color = {1, 0, 0, 1};
    draw();
    const uint8_t* mid = &pixels_[(size_t(960) * 1080 + 540) * 4];
    EXPECT_GT(mid[0], 200);  // red on top
    EXPECT_LT(mid[2], 50);
    tap(centre());
    EXPECT_EQ(top, 1);
    EXPECT_EQ(covered, 0);
    tap(centre() + vec2(150, 150));  // the uncovered corner
    EXPECT_EQ(covered, 1);
}

}  // namespace
}  // namespace eng::test

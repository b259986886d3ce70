// The GL backend drawing into an off-screen framebuffer: placement against the camera's projection,
// winding, outlines, shadows, interface quads and screenshots. Skipped when no GLES 3 context exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace eng {
namespace {

constexpr int W = 120, H = 200;
// 0.1 of 255 is 25.5, which reads back as 26. is_background() and the screenshot test compare
// against that number, so a change here must be carried over to both.
const vec4 kBackground{0.1f, 0.1f, 0.1f, 1};

// Channels are 0 to 255, widened to int so that sums and differences in the checks can go past a
// byte or below zero. brightness() runs from 0 to 765 and leaves alpha out.
struct Rgba {
    int r, g, b, a;
    int brightness() const { return r + g + b; }
};

// Gives each test its own GL context, renderer, mesh cache and camera. A test builds draw items,
// calls draw() for one frame and then inspects pixels_, usually at the spot where
// camera_->world_to_screen() says a world point should appear.
class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ctx_ = OffscreenContext::create(W, H, &error);
        // A skip here leaves SetUp at once and the test body does not run, so a machine without
        // the context reports skipped tests, not failures. Failing to build the renderer on a
        // working context is a real failure, hence the assert below.
        if (!ctx_) GTEST_SKIP() << "no off-screen OpenGL ES 3 context, GL checks skipped: " << error;
        renderer_ = create_gl_renderer(&error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->set_target_framebuffer(ctx_->framebuffer());
        cache_ = std::make_unique<MeshCache>(*renderer_);
        // screen() is shared state outside the fixture. It takes the framebuffer's size so that
        // world_to_screen() gives pixels that match those read back, and TearDown restores the
        // saved copy.
        saved_screen_ = screen();
        screen().width = W;
        screen().height = H;
        camera_ = GameObject::create("camera")->add_component<Camera>();
        camera_->field_of_view = 40;
        // The camera stands at height 1, eight units in front of the origin on the negative z
        // side, so {0, 1, 0} lands in the middle of the frame and smaller z means nearer.
        camera_->transform().set_position({0, 1, -8});
    }
    void TearDown() override {
        world_.end();
        screen() = saved_screen_;
    }

    RenderCamera render_camera() const {
        return {camera_->view_matrix(), camera_->projection_matrix(), camera_->transform().position()};
    }
    // A light from behind the camera with no ambient or rim, so a face's brightness is its facing.
    static DirectionalLight flat_light(vec3 direction = {0, 0, 1}) {
        DirectionalLight l;
        l.direction = direction;
        l.color = vec3(1);
        l.ambient = l.ground = l.rim = vec3(0);
        return l;
    }
    // Renders one complete frame and copies it into pixels_, which at() and at_world() read. Each
    // call replaces the previous picture, so a test comparing two frames has to copy pixels_
    // before the second call.
    void draw(const std::vector<DrawItem>& items, const DirectionalLight& light,
              const std::vector<Quad2D>& quads = {}) {
        renderer_->begin_frame(W, H, kBackground);
        renderer_->draw_2d(quads);  // before the 3D on purpose: quads must still end up on top
        renderer_->draw_3d(render_camera(), items, light);
        renderer_->end_frame();
        pixels_ = renderer_->read_pixels(0, 0, W, H);
    }
    // Row 0 is the bottom of the frame, as in world_to_screen() and the quad rectangles. There is
    // no range check: x must stay in 0 to W - 1 and y in 0 to H - 1, and draw() must have run
    // first.
    Rgba at(int x, int y) const {
        const uint8_t* p = &pixels_[(size_t(y) * W + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Gives the colour of whatever covers that pixel, which is the surface nearest the camera and
    // not necessarily the one the point lies on. The camera must not have moved since draw().
    Rgba at_world(vec3 p) const {
        vec3 s = camera_->world_to_screen(p);
        return at(int(s.x), int(s.y));
    }
    // Accepts 23 to 29 in each colour channel, which leaves room for rounding around 26. Alpha is
    // ignored.
    bool is_background(Rgba c) const {
        return std::abs(c.r - 26) < 4 && std::abs(c.g - 26) < 4 && std::abs(c.b - 26) < 4;
    }
    static mat4 at_pos(vec3 p, vec3 scale = vec3(1)) { return glm::scale(glm::translate(mat4(1), p), scale); }
    // With full emission the tests expect the material's own colour on screen whichever way a
    // surface faces, so placement and layering can be checked without lighting getting in the way.
    static Material self_lit(vec4 color) {
        Material m(color);
        m.set_float("_Emission", 1.0f);
        return m;
    }

    // Members are destroyed in reverse order, so the cache goes before the renderer it refers to,
    // and the renderer goes while the GL context still exists. Keep these three in this order.
    std::unique_ptr<OffscreenContext> ctx_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<MeshCache> cache_;
    Camera* camera_ = nullptr;
    Screen saved_screen_;
    std::vector<uint8_t> pixels_;
    ContextScope world_;  // the test's scene and camera (ctx_ is the GL context)
};

TEST_F(GlRender, MeshIsDrawnAtThePixelTheCameraProjectsItTo) {
    const Material red = self_lit({1, 0, 0, 1});
    const MeshId ball = cache_->get("sphere 0.2 s16");
    // Off-centre points in every quadrant and depth: a flipped axis or a wrong clip convention moves them.
    const vec3 points[] = {
        {0, 1, 0}, {1.2f, 2.6f, 0}, {-1.4f, -0.4f, 1.5f}, {0.9f, -0.2f, -3}, {-1.5f, 3, 2}};
    for (vec3 p : points) {
        SCOPED_TRACE(testing::Message() << "world " << p.x << "," << p.y << "," << p.z);
        // The fields of a draw item are mesh, model matrix, material, casts a shadow, receives a
        // shadow. The material is passed by pointer, so it has to outlive the draw call.
        draw({{ball, at_pos(p), &red, false, false}}, flat_light());
        // Uses the camera's own projection as the reference: the ball must appear where
        // world_to_screen() puts its centre. The two-pixel margin makes a badly chosen point fail
        // here and keeps at() inside the picture.
        const vec3 s = camera_->world_to_screen(p);
        ASSERT_TRUE(s.x > 2 && s.x < W - 2 && s.y > 2 && s.y < H - 2) << "test point off screen";
        Rgba c = at(int(s.x), int(s.y));
        EXPECT_GT(c.r, 240);
        EXPECT_LT(c.g + c.b, 20);
        // The mirrored pixel must be empty, which catches a flipped axis. Nearer than 15 pixels to
        // the middle the ball could cover its own mirror position, so the check is left out; the
        // first point, at the exact centre, skips both.
        if (std::abs(s.x - W / 2) > 15) {
            EXPECT_TRUE(is_background(at(W - 1 - int(s.x), int(s.y)))) << "x mirrored";
        }
        if (std::abs(s.y - H / 2) > 15) {
            EXPECT_TRUE(is_background(at(int(s.x), H - 1 - int(s.y)))) << "y mirrored";
        }
    }
}

// A scale of -1 on one axis reverses the winding of the triangles on screen. A renderer that culls
// by winding has to allow for that, or it would drop the near face and show the inside of the far
// one.
TEST_F(GlRender, FacesTowardTheCameraAreFrontFacesEvenWhenMirrored) {
    const Material white(vec4(1));
    const MeshId cube = cache_->get("box 2 2 2");
    // Lit from behind the camera: the near face is bright; drawing the far face instead would be dark.
    for (vec3 scale : {vec3(1), vec3(-1, 1, 1)}) {
        SCOPED_TRACE(scale.x < 0 ? "mirrored" : "plain");
        draw({{cube, at_pos({0, 1, 0}, scale), &white, false, false}}, flat_light());
        // The box is 2 deep and centred on z = 0, so z = -1 is its near face. White facing the
        // light can reach 765, while a face turned away gets nothing because the ambient light is
        // zero.
        EXPECT_GT(at_world({0, 1, -1}).brightness(), 600);
    }
}

TEST_F(GlRender, OutlinedMeshShowsOutlineColourAroundIt) {
    const MeshId ball = cache_->get("sphere 1 s32");
    const vec3 centre{0, 1, 0};
    const vec3 c = camera_->world_to_screen(centre);
    // One world unit is the sphere's radius, so the distance between the two projected points is
    // that radius in pixels at this depth.
    const float radius_px = camera_->world_to_screen(centre + vec3(1, 0, 0)).x - c.x;
    // Counts how many of 16 points around the ball are green. They lie 3 pixels outside its edge:
    // halfway into a 6-pixel outline and clear of the mesh itself.
    auto ring_green = [&] {
        int green = 0;
        for (int k = 0; k < 16; ++k) {
            float a = 2 * kPi * k / 16;
            Rgba p = at(int(c.x + std::cos(a) * (radius_px + 3)), int(c.y + std::sin(a) * (radius_px + 3)));
            green += p.g > 200 && p.r < 40 && p.b < 40;
        }
        return green;
    };
    for (float width_px : {0.0f, 6.0f}) {
        SCOPED_TRACE(testing::Message() << "outline " << width_px << " px");
        Material m(vec4(0.8f, 0.8f, 0.8f, 1));
        // For 6 pixels in this 200-pixel frame the material needs 6 * 960 / 200 = 28.8.
        m.set_float("_Outline", width_px * 960.0f / H);  // the width is given at a 960-pixel-tall frame
        m.set_color("_OutlineColor", {0, 1, 0, 1});
        draw({{ball, at_pos(centre), &m, false, false}}, flat_light());
        if (width_px > 0) {
            // Two of the 16 samples may miss, since positions are cut to whole pixels and the edge
            // may be blended.
            EXPECT_GE(ring_green(), 14);
            // The mesh is grey, so its green and red are about equal. An outline drawn over the
            // front would leave green far above red.
            EXPECT_LT(at(int(c.x), int(c.y)).g - at(int(c.x), int(c.y)).r, 10)
                << "the outline stays behind the mesh";
        } else {
            EXPECT_EQ(ring_green(), 0);
        }
    }
}

TEST_F(GlRender, CasterDarkensReceiverOnlyWhenBothFlagsAreOn) {
    const Material white(vec4(1));
    const MeshId ground = cache_->get("box 8 0.2 8"), cube = cache_->get("box 1 1 1");
    // The ground's top is at y = 0 and the cube's centre at y = 1.5. This light moves one unit
    // right for each unit down, so the shadow is centred on x = 1.5, and x = -1.5 is an equally
    // distant spot left in the open.
    DirectionalLight light = flat_light({1, -1, 0});  // the cube's shadow falls 1.5 to its right
    // Some ambient light keeps the shadowed ground above black, so the test compares two lit
    // values and not merely zero with something.
    light.ambient = light.ground = vec3(0.2f);
    struct Case {
        bool cast, receive, dark;
    };
    // Turning off either flag alone must remove the shadow. The ground then has to look the same
    // on both sides, within 12 of a possible 765.
    for (Case k : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "cast " << k.cast << " receive " << k.receive);
        draw({{ground, at_pos({0, -0.1f, 0}), &white, true, k.receive},
              {cube, at_pos({0, 1.5f, 0}), &white, k.cast, true}},
             light);
        const int shadowed = at_world({1.5f, 0, 0}).brightness(), open = at_world({-1.5f, 0, 0}).brightness();
        if (k.dark)
            EXPECT_LT(shadowed, open * 0.6) << shadowed << " vs " << open;
        else
            EXPECT_NEAR(shadowed, open, 12);
    }
}

TEST_F(GlRender, InterfaceQuadsDrawOverTheSceneFromTheBottomLeftInListOrder) {
    const Material white = self_lit(vec4(1));
    // One opaque texel on the left and one transparent on the right. Stretched over a quad 100
    // wide, they meet at x = 50, and the checks at x = 10 and 90 stay well away from any blending
    // there.
    const uint8_t alpha[2] = {255, 0};
    const TextureId mask = renderer_->create_texture(2, 1, TextureFormat::Alpha8, alpha);
    ASSERT_NE(mask, 0u);
    std::vector<Quad2D> quads(4);
    quads[0].rect = {0, 0, 40, 20};
    quads[0].color = {1, 0, 0, 1};
    quads[1].rect = {20, 0, 40, 20};  // overlaps the first and wins
    quads[1].color = {0, 0, 1, 1};
    quads[2].rect = {0, 60, 100, 20};
    quads[2].color = {0, 1, 0, 1};
    quads[2].clipped = true;
    // The clip rectangle is in the same frame pixels as the quad: it keeps x from 0 to 50, so the
    // check at 25 sees green and the one at 75 sees the scene.
    quads[2].clip = {0, 60, 50, 20};
    quads[3].rect = {0, 120, 100, 20};
    quads[3].color = {1, 1, 0, 1};
    quads[3].texture = mask;
    // A screen-filling white box behind all of them.
    draw({{cache_->get("box 20 20 0.1"), at_pos({0, 1, 0}), &white, false, false}}, flat_light(), quads);

    EXPECT_GT(at(5, 5).r, 240);
    EXPECT_GT(at(30, 5).b, 240);
    EXPECT_LT(at(30, 5).r, 10);
    EXPECT_GT(at(5, H - 5).brightness(), 700) << "the top of the frame shows the white scene";
    EXPECT_GT(at(25, 70).g, 240);
    EXPECT_GT(at(75, 70).brightness(), 700) << "clipped away";
    // Yellow has no blue and the white scene has full blue, so the blue channel alone tells
    // whether the quad or the scene is showing.
    EXPECT_EQ(at(10, 130).b, 0) << "opaque half of the alpha mask";
    EXPECT_GT(at(90, 130).b, 240) << "transparent half of the alpha mask";
}

// At a scene scale below 1 the 3D image is drawn smaller and stretched over the frame (things stay where
// the camera puts them), the interface stays at full size, pixel for pixel, and an unchanged scene under
// a changed interface is put back, not drawn again.
TEST_F(GlRender, ASmallerSceneScaleStretchesThe3DImageAndLeavesTheInterfaceSharp) {
    renderer_->set_skip_unchanged(true);
    renderer_->set_scene_scale(0.5f);
    const Material red = self_lit({1, 0, 0, 1});
    const MeshId ball = cache_->get("sphere 0.4 s16");
    const vec3 place{1.0f, 2.2f, 0};
    // One-pixel stripes of the interface along the bottom: any stretching would blur them.
    std::vector<Quad2D> stripes;
    for (int x = 0; x < 40; x += 2) {
        Quad2D q;
        q.rect = {float(x), 0, 1, 10};
        q.color = {0, 1, 0, 1};
        stripes.push_back(q);
    }
    const std::vector<DrawItem> items{{ball, at_pos(place), &red, false, false}};
    draw(items, flat_light(), stripes);
    EXPECT_TRUE(renderer_->frame_stats().scene_redrawn);
    const vec3 at_ball = camera_->world_to_screen(place);
    EXPECT_GT(at_world(place).r, 240)
        << "the ball where the camera puts it, at " << at_ball.x << "," << at_ball.y;
    EXPECT_TRUE(is_background(at(W - 1 - int(at_ball.x), int(at_ball.y)))) << "not mirrored";
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(x, 5).g, x % 2 ? 26 : 255) << "interface column " << x;

    stripes[0].color = {0, 0, 1, 1};  // only the interface changes
    draw(items, flat_light(), stripes);
    EXPECT_TRUE(renderer_->frame_stats().redrawn);
    EXPECT_FALSE(renderer_->frame_stats().scene_redrawn) << "the small 3D image is put back";
    EXPECT_GT(at_world(place).r, 240);
    EXPECT_EQ(at(0, 5).b, 255);

    renderer_->set_scene_scale(1.0f);  // back to full size: drawn again at the frame's size
    renderer_->invalidate();
    draw(items, flat_light(), stripes);
    EXPECT_TRUE(renderer_->frame_stats().scene_redrawn);
    EXPECT_GT(at_world(place).r, 240);
}

TEST_F(GlRender, ScreenshotIsATopDownPng) {
    Quad2D top;
    // Covers y from 100 to 200, the upper half when counting from the bottom. With no draw items,
    // the lower half stays background, so the two halves reveal the row order of the file.
    top.rect = {0, H / 2.0f, float(W), H / 2.0f};
    top.color = {1, 0, 0, 1};
    draw({}, flat_light(), {top});
    const char* tmp = std::getenv("CS_TEST_TMP");
    const std::string path = (std::filesystem::path(tmp ? tmp : "/tmp") / "render_test_shot.png").string();
    ASSERT_TRUE(ctx_->screenshot(path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand the pixels to RGBA whatever the file holds, so
    // one row is W * 4 bytes in the checks below.
    uint8_t* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(png[0], 255) << "first row of the file is the top of the frame";
    EXPECT_EQ(png[(size_t(H - 1) * W) * 4], 26) << "last row is the bottom";
    stbi_image_free(png);
    std::filesystem::remove(path);
    // A path that can't be written must be reported by the return value.
    EXPECT_FALSE(ctx_->screenshot("/nonexistent-dir/shot.png"));
}

TEST_F(GlRender, SceneRenderersBecomeDrawItemsAndMatchHeadlessCounts) {
    // Twelve models sharing two meshes, one outlined, one transparent, on a receiving stand.
    GameObject* stand = GameObject::create("stand");
    auto* base = stand->add_component<MeshRenderer>();
    base->set_mesh("cylinder 3 0.3 b0.05");
    for (int i = 0; i < 12; ++i) {
        GameObject* model = GameObject::create("model" + std::to_string(i), stand);
        model->transform().set_local_position({-2.5f + (i % 6), 0.6f + float(i / 6), 0});
        auto* r = model->add_component<MeshRenderer>();
        r->set_mesh(i % 2 ? "sphere 0.3" : "rounded_box 0.5 0.5 0.5 r0.1");
        r->material.set_color("_Color", {0.9f, 0.3f, 0.2f, i == 5 ? 0.5f : 1.0f});
        if (i == 0) r->material.set_float("_Outline", 4);
        if (i == 11) model->set_active(false);
    }
    std::vector<DrawItem> items;
    collect_draw_items(scene(), *cache_, &items);
    ASSERT_EQ(items.size(), 12u) << "stand and the eleven active models";
    EXPECT_EQ(items[1].model[3].x, -2.5f) << "world matrices";

    draw(items, find_light(scene()));
    const FrameStats gl = renderer_->frame_stats();
    auto headless = create_headless_renderer();
    MeshCache headless_cache(*headless);
    std::vector<DrawItem> headless_items;
    collect_draw_items(scene(), headless_cache, &headless_items);
    headless->begin_frame(W, H, kBackground);
    headless->draw_3d(render_camera(), headless_items, find_light(scene()));
    headless->end_frame();
    // shadow: 3 meshes; opaque: 3 meshes; outline: 1; transparent: 1.
    EXPECT_EQ(gl.draw_calls, 8);
    EXPECT_EQ(headless->frame_stats().draw_calls, gl.draw_calls);
    EXPECT_EQ(headless->frame_stats().triangles, gl.triangles);
    EXPECT_GT(gl.shadow_triangles, 0);
    EXPECT_EQ(headless->frame_stats().shadow_triangles, gl.shadow_triangles);
}

// With skip_unchanged on, a frame that matches the last one drawn is not drawn again, and each kind of
// visible change makes the next frame draw.
TEST_F(GlRender, UnchangedFramesAreSkippedAndEveryVisibleChangeDraws) {
    renderer_->set_skip_unchanged(true);
    const MeshId ball = cache_->get("sphere 0.5 s16");
    const uint8_t texel[4] = {255, 255, 255, 255};
    const TextureId tex = renderer_->create_texture(1, 1, TextureFormat::Rgba8, texel);
    Material mat(vec4(0.8f, 0.2f, 0.2f, 1));
    DirectionalLight light = flat_light();
    std::vector<Quad2D> quads(1);
    quads[0].rect = {0, 0, 20, 20};
    quads[0].texture = tex;
    // Captures by reference, so a change to mat, light or quads between calls is seen by the next
    // frame.
    auto frame = [&] {
        draw({{ball, at_pos({0, 1, 0}), &mat, true, true}}, light, quads);
        return renderer_->frame_stats();
    };
    frame();
    const std::vector<uint8_t> before = pixels_;
    // The first call draws and the second repeats it with identical input, so it must do no
    // drawing at all.
    const FrameStats same = frame();
    EXPECT_FALSE(same.redrawn);
    EXPECT_EQ(same.draw_calls, 0);
    EXPECT_EQ(pixels_, before) << "a skipped frame leaves the last picture in place";

    // The changes pile up and run in this order. Updating the texture counts as a change although
    // the bytes are the same. Destroying it comes last because nothing brings it back, and the
    // quad goes on naming it until the table is done.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"material colour",
         [&] {
             mat.set_color("_Color", {0.2f, 0.8f, 0.2f, 1});
         }},
        {"outline width", [&] { mat.set_float("_Outline", 3); }},
        {"camera",
         [&] {
             camera_->transform().set_position({0.1f, 1, -8});
         }},
        {"light", [&] { light.color = vec3(0.5f); }},
        {"quad colour",
         [&] {
             quads[0].color = {0, 0, 1, 1};
         }},
        {"texture contents", [&] { renderer_->update_texture(tex, 0, 0, 1, 1, texel); }},
        {"invalidate", [&] { renderer_->invalidate(); }},
        {"shown texture destroyed", [&] { renderer_->destroy_texture(tex); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_TRUE(frame().redrawn);
        EXPECT_FALSE(frame().redrawn) << "and the frame after it is unchanged again";
    }
    // Only the interface changes: the last 3D image is put back under it, and the picture is the one a
    // full drawing gives.
    quads[0].color = {1, 0, 1, 1};
    // Lets go of the texture destroyed by the last change; 0 stands for no texture. Only the quad
    // differs from the previous frame, so the 3D scene need not be drawn.
    quads[0].texture = 0;
    EXPECT_FALSE(frame().scene_redrawn);
    const std::vector<uint8_t> layered = pixels_;
    // With skipping off, the same input is drawn in full, which gives a reference for the picture
    // built from the kept 3D image.
    renderer_->set_skip_unchanged(false);
    EXPECT_TRUE(frame().scene_redrawn);
    EXPECT_EQ(pixels_, layered);
    renderer_->set_skip_unchanged(true);

    // Textures the frame does not show come and go without a redraw (interface caches evict them).
    renderer_->destroy_texture(renderer_->create_texture(4, 4, TextureFormat::Alpha8, nullptr));
    // The frame drawn while skipping was off still counts as the last one, so this identical frame
    // is skipped.
    EXPECT_FALSE(frame().redrawn);
}

// The shadow map is drawn again only when a caster or the light moves, and a reused map gives the same
// picture as a freshly drawn one.
TEST_F(GlRender, ShadowMapIsReusedUntilACasterOrTheLightMoves) {
    const Material white(vec4(1));
    const MeshId ground = cache_->get("box 8 0.2 8"), cube = cache_->get("box 1 1 1");
    DirectionalLight light = flat_light({1, -1, 0});
    light.ambient = light.ground = vec3(0.2f);
    vec3 cube_at{0, 1.5f, 0};
    Material ground_mat(vec4(1));
    // Returns only whether the shadow map was drawn again; the picture itself stays in pixels_.
    // The cube's position and the ground's material are read anew on each call.
    auto frame = [&] {
        draw({{ground, at_pos({0, -0.1f, 0}), &ground_mat, true, true},
              {cube, at_pos(cube_at), &white, true, true}},
             light);
        return renderer_->frame_stats().shadow_redrawn;
    };
    EXPECT_TRUE(frame()) << "first frame";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool shadow_redrawn;
    };
    // Each case starts from the state the previous one left, so a row tests just its own change.
    // Camera and receiver colour alter the picture but not what the light sees.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"camera moves",
         [&] {
             camera_->transform().set_position({0.3f, 1.2f, -8});
         },
         false},
        {"receiver colour",
         [&] {
             ground_mat.set_color("_Color", {0.9f, 0.9f, 1, 1});
         },
         false},
        {"caster moves", [&] { cube_at.x += 0.2f; }, true},
        {"light turns",
         [&] {
             light.direction = {1, -1.2f, 0.1f};
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        EXPECT_EQ(frame(), k.shadow_redrawn);
    }

    // The last frame reused its map (camera moved after the light): a fresh renderer must agree.
    camera_->transform().set_position({-0.2f, 1.1f, -8});
    // Moving only the camera must leave the map alone. If this failed, the comparison below would
    // prove nothing about a reused map, so it is an assert.
    ASSERT_FALSE(frame());
    const std::vector<uint8_t> reused = pixels_;
    std::string error;
    std::unique_ptr<Renderer> fresh = create_gl_renderer(&error);
    ASSERT_TRUE(fresh) << error;
    // The second renderer draws into the same framebuffer and overwrites the picture there, which
    // is why the reused one was copied first. It needs its own cache, as mesh ids are not shared
    // between renderers.
    fresh->set_target_framebuffer(ctx_->framebuffer());
    MeshCache fresh_cache(*fresh);
    fresh->begin_frame(W, H, kBackground);
    fresh->draw_3d(render_camera(),
                   std::vector<DrawItem>{
                       {fresh_cache.get("box 8 0.2 8"), at_pos({0, -0.1f, 0}), &ground_mat, true, true},
                       {fresh_cache.get("box 1 1 1"), at_pos(cube_at), &white, true, true}},
                   light);
    fresh->end_frame();
    // Compares byte for byte with no tolerance: both pictures come from the same context, camera,
    // materials and light, so a stale shadow map would show as a difference.
    EXPECT_EQ(fresh->read_pixels(0, 0, W, H), reused);
}

}  // namespace
}  // namespace eng

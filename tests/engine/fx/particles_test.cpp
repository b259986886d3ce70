// Particles: the pool stays within its capacity and drops particles when their life ends, a layer's
// burst draws as one run of one texture wherever it sits in the interface, lands where it was asked on
// the screen, stops with the game clock, and reduced motion refuses new bursts.
#include "engine/fx/particles.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/frame_plan.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

BurstDesc still(vec2 at, int count) {
    BurstDesc d;
    d.origin = at;
    d.count = count;
    d.speed_min = d.speed_max = 0;
    d.gravity = vec2(0);
    d.life_min = d.life_max = 1.0f;
    d.size_min = d.size_max = 10;
    return d;
}

TEST(ParticlePool, KeepsToItsCapacityAndDropsParticlesAtTheEndOfTheirLife) {
    ParticlePool pool(8);
    EXPECT_EQ(pool.emit(still({0, 0}, 5)), 5);
    BurstDesc shorter = still({0, 0}, 5);
    shorter.life_min = shorter.life_max = 0.5f;
    EXPECT_EQ(pool.emit(shorter), 3);  // only three places left
    EXPECT_EQ(pool.size(), 8);
    pool.step(0.6f);  // the short-lived three end; the five from the first burst live on
    EXPECT_EQ(pool.size(), 5);
    for (const Particle& p : pool.live()) EXPECT_FLOAT_EQ(p.life, 1.0f);
    pool.step(0.5f);
    EXPECT_EQ(pool.size(), 0);
    EXPECT_EQ(pool.emit(still({0, 0}, 20)), 8);  // the places are free again
}

TEST(ParticlePool, FallsUnderGravityAndSlowsWithDrag) {
    ParticlePool pool(4);
    BurstDesc d = still({0, 0}, 1);
    d.speed_min = d.speed_max = 100;
    d.direction = 0;  // to the right
    d.spread = 0;
    d.gravity = {0, -1000};
    d.drag = 1;
    pool.emit(d);
    for (int i = 0; i < 30; ++i) pool.step(1.0f / 60);
    const Particle& p = pool.live()[0];
    EXPECT_GT(p.pos.x, 0);
    EXPECT_LT(p.pos.x, 50);  // drag: less than the 50 it would fly without
    EXPECT_LT(p.pos.y, -50);
}

class ParticleLayerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        behind_ = node(canvas_, "Behind", {0, 0}, {200, 200});
        behind_->add_component<Image>();
        GameObject* fx = node(canvas_, "Fx", {0, 0}, {0, 0}, vec2(0), vec2(1));
        layer_ = fx->add_component<ParticleLayer>();
        front_ = node(canvas_, "Front", {0, 0}, {100, 100});
        front_->add_component<Image>();
        frame();
    }
    std::vector<Quad2D> quads() {
        renderer_ = create_headless_renderer();
        textures_ = std::make_unique<UiTextures>(*renderer_);
        return ui::collect(textures_.get());
    }

    GameObject* behind_ = nullptr;
    GameObject* front_ = nullptr;
    ParticleLayer* layer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiTextures> textures_;
};

TEST_F(ParticleLayerTest, ABurstDrawsAsOneRunBetweenTheElementsAroundIt) {
    BurstDesc d = still({0, 0}, 40);
    d.shape = ParticleShape::Spark;
    EXPECT_EQ(layer_->burst(d), 40);
    BurstDesc flakes = still({100, 0}, 30);
    flakes.shape = ParticleShape::Flake;
    layer_->burst(flakes);
    const std::vector<Quad2D> q = quads();
    ASSERT_EQ(q.size(), 72u);  // the two images and 70 particles
    const std::vector<QuadRun> runs = plan_quads(q);
    ASSERT_EQ(runs.size(), 3u);  // behind, every particle of both bursts, front
    EXPECT_EQ(runs[1].first, 1u);
    EXPECT_EQ(runs[1].count, 70u);
    EXPECT_NE(runs[1].texture, 0u);
}

TEST_F(ParticleLayerTest, AScreenBurstStartsAtThatScreenPoint) {
    screen().width = 540;  // the canvas scales by a half
    screen().height = 960;
    frame();
    BurstDesc d = still({100, 700}, 1);
    ASSERT_EQ(layer_->burst_at_screen(d), 1);
    std::vector<Quad2D> q = quads();
    ASSERT_EQ(q.size(), 3u);
    const Quad2D& p = q[1];
    EXPECT_NEAR(p.rect.x + p.rect.z * 0.5f, 100, 0.01f);
    EXPECT_NEAR(p.rect.y + p.rect.w * 0.5f, 700, 0.01f);
    EXPECT_LE(p.rect.z, 10 * 0.5f + 0.01f);  // sizes are reference pixels, drawn at the canvas scale
}

TEST_F(ParticleLayerTest, StopsWithTheGameClockAndEndsOnItsOwn) {
    layer_->burst(still({0, 0}, 10));
    time().time_scale = 0;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(layer_->pool().size(), 10);  // an advert on screen holds the burst where it is
    time().time_scale = 1;
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_EQ(layer_->pool().size(), 0);
    EXPECT_EQ(quads().size(), 2u);
}

TEST_F(ParticleLayerTest, ReducedMotionRefusesNewBurstsAndLetsFlyingOnesEnd) {
    layer_->burst(still({0, 0}, 5));
    fx::set_reduced_motion(true);
    EXPECT_EQ(layer_->burst(still({0, 0}, 5)), 0);
    EXPECT_EQ(layer_->burst_at_screen(still({540, 960}, 5)), 0);
    EXPECT_EQ(layer_->pool().size(), 5);
    fx::set_reduced_motion(false);
    EXPECT_EQ(layer_->burst(still({0, 0}, 5)), 5);
}

}  // namespace
}  // namespace eng::test

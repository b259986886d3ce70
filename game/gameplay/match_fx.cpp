/*
 * Starts two one-shot particle effects, a spark burst with a soft glow at a box and a fall of
 * confetti across the screen. Both functions look up the layer named by kChannel on every call and
 * keep nothing between calls, so they can be called in any order. Each fills a burst description
 * in screen coordinates, hands it to the layer and returns the number the layer reports, or 0 when
 * something it needs is missing.
 */
#include "game/gameplay/match_fx.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/fx/particles.h"
#include "engine/render/camera.h"
#include "game/data/ui_config.h"
#include "game/gameplay/tm_box.h"

namespace match_fx {
namespace {

// Warm golds with a white glint: the colours of the coins that fly from the same box.
constexpr std::array<eng::vec4, 4> kSparkColours{{
    {1.0f, 0.86f, 0.30f, 1.0f},
    {1.0f, 0.96f, 0.70f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.70f, 0.20f, 1.0f},
}};

// The array size must follow the rows: a seventh row does not compile, and a dropped one leaves a
// default-made colour in the palette.
constexpr std::array<eng::vec4, 6> kConfettiColours{{
    {0.96f, 0.26f, 0.36f, 1.0f},
    {1.0f, 0.76f, 0.16f, 1.0f},
    {0.20f, 0.74f, 0.42f, 1.0f},
    {0.16f, 0.58f, 0.96f, 1.0f},
    {0.68f, 0.36f, 0.92f, 1.0f},
    {1.0f, 0.52f, 0.20f, 1.0f},
}};

}  // namespace

int MatchBurst(const TM_Box& box) {
    eng::ParticleLayer* layer = eng::ParticleLayer::find(kChannel);
    eng::Camera* cam = UI_Config::MainCamera();
    if (!layer || !cam) return 0;
    // The box's position is projected once, and both bursts start from that fixed point, so sparks
    // already in flight do not follow a cabinet that turns.
    const eng::vec3 at = cam->world_to_screen(box.transform().position());
    const eng::BurstDesc sparks{.origin = eng::vec2(at.x, at.y),
                                .count = 34,
                                .speed_min = 320,
                                .speed_max = 900,
                                .life_min = 0.45f,
                                .life_max = 0.85f,
                                .size_min = 34,
                                .size_max = 72,
                                .gravity = {0, -700},
                                .drag = 2.6f,
                                .spin_min = -6,
                                .spin_max = 6,
                                .shape = eng::ParticleShape::Spark,
                                .palette = kSparkColours};
    // Counts what the layer reports, not what was asked for: 34 + 8 = 42 when both bursts start in
    // full, 0 when the layer starts none.
    int n = layer->burst_at_screen(sparks);
    // A soft glow under the sparks, slower and shorter.
    const eng::BurstDesc glow{.origin = sparks.origin,
                              .count = 8,
                              .speed_min = 40,
                              .speed_max = 160,
                              .life_min = 0.3f,
                              .life_max = 0.5f,
                              .size_min = 60,
                              .size_max = 110,
                              .gravity = {0, 0},
                              .drag = sparks.drag,
                              .spin_min = sparks.spin_min,
                              .spin_max = sparks.spin_max,
                              .shape = eng::ParticleShape::Dot,
                              .palette = kSparkColours};
    n += layer->burst_at_screen(glow);
    return n;
}

int WinConfetti() {
    eng::ParticleLayer* layer = eng::ParticleLayer::find(kChannel);
    if (!layer) return 0;
    const float w = static_cast<float>(eng::screen().width), h = static_cast<float>(eng::screen().height);
    // Without a width and height the spawn band below would have no area.
    if (w <= 0 || h <= 0) return 0;
    // Y grows upward here, so the band covers 86% to 98% of the height: on a 1080 x 1920 screen, y
    // from about 1651 to 1882 over the full 1080. The angle of -pi/2 and the negative gravity
    // therefore both point down.
    const eng::BurstDesc confetti{
        .area = {0, h * 0.86f, w, h * 0.12f},  // a band at the top, under which the cabinet turns
        .count = 150,
        .direction = -1.5707964f,  // downward
        .spread = 0.6f,
        .speed_min = 120,
        .speed_max = 420,
        .life_min = 1.5f,
        .life_max = 2.0f,  // all gone within the 2 s spin
        .size_min = 22,
        .size_max = 38,
        .gravity = {0, -520},
        .drag = 1.4f,
        .spin_min = 4,
        .spin_max = 11,
        .shape = eng::ParticleShape::Flake,
        .palette = kConfettiColours};
    return layer->burst_at_screen(confetti);
}

}  // namespace match_fx

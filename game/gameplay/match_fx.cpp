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
    const eng::vec3 at = cam->world_to_screen(box.transform().position());
    eng::BurstDesc sparks;
    sparks.origin = eng::vec2(at.x, at.y);
    sparks.count = 34;
    sparks.speed_min = 320;
    sparks.speed_max = 900;
    sparks.life_min = 0.45f;
    sparks.life_max = 0.85f;
    sparks.size_min = 34;
    sparks.size_max = 72;
    sparks.gravity = {0, -700};
    sparks.drag = 2.6f;
    sparks.spin_min = -6;
    sparks.spin_max = 6;
    sparks.shape = eng::ParticleShape::Spark;
    sparks.palette = kSparkColours;
    int n = layer->burst_at_screen(sparks);
    // A soft glow under the sparks, slower and shorter.
    eng::BurstDesc glow = sparks;
    glow.count = 8;
    glow.speed_min = 40;
    glow.speed_max = 160;
    glow.size_min = 60;
    glow.size_max = 110;
    glow.life_min = 0.3f;
    glow.life_max = 0.5f;
    glow.gravity = {0, 0};
    glow.shape = eng::ParticleShape::Dot;
    n += layer->burst_at_screen(glow);
    return n;
}

int WinConfetti() {
    eng::ParticleLayer* layer = eng::ParticleLayer::find(kChannel);
    if (!layer) return 0;
    const float w = static_cast<float>(eng::screen().width), h = static_cast<float>(eng::screen().height);
    if (w <= 0 || h <= 0) return 0;
    eng::BurstDesc confetti;
    confetti.area = {0, h * 0.86f, w, h * 0.12f};  // a band at the top, under which the cabinet turns
    confetti.count = 150;
    confetti.direction = -1.5707964f;  // downward
    confetti.spread = 0.6f;
    confetti.speed_min = 120;
    confetti.speed_max = 420;
    confetti.life_min = 1.5f;
    confetti.life_max = 2.0f;  // all gone within the 2 s spin
    confetti.size_min = 22;
    confetti.size_max = 38;
    confetti.gravity = {0, -520};
    confetti.drag = 1.4f;
    confetti.spin_min = 4;
    confetti.spin_max = 11;
    confetti.shape = eng::ParticleShape::Flake;
    confetti.palette = kConfettiColours;
    return layer->burst_at_screen(confetti);
}

}  // namespace match_fx

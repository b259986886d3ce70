#pragma once
// Particles: short bursts of sparks, dots and confetti drawn over the interface.
//
// ParticlePool holds a fixed number of particles (no allocation after it is made), steps them with
// gravity and drag, and turns the live ones into quads of one shared texture, so a whole pool draws as
// one run of the interface batch (one draw call). Its units are the caller's: ParticleLayer uses
// reference pixels measured from its rectangle's centre, y up.
//
// ParticleLayer is an interface element that owns a pool: it steps it on scaled frame time (bursts stop
// with the game clock) and draws where it sits in the interface's draw order. Its atlas is an Alpha8
// texture of three cells (soft dot, four-point spark, solid flake), tinted per particle.
//
// Reduced motion (a per-process switch: a setting on the desktop, the browser's
// prefers-reduced-motion) makes layers refuse new bursts; what is already flying ends on its own.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class ParticleShape : uint8_t { Dot = 0, Spark = 1, Flake = 2 };

struct Particle {
    vec2 pos{0}, vel{0};
    vec4 color{1};
    float size = 0;   // edge length
    float life = 1;   // seconds it lives
    float age = 0;    // seconds lived
    float phase = 0;  // flake tumble / spark twinkle
    float spin = 0;   // phase change per second
    vec2 gravity{0};
    float drag = 0;  // fraction of velocity lost per second
    ParticleShape shape = ParticleShape::Dot;
};

// One burst: COUNT particles from ORIGIN (or spread over AREA when it has a size), flying out at a random
// angle within SPREAD radians of DIRECTION, with colours drawn from PALETTE.
struct BurstDesc {
    vec2 origin{0};
    vec4 area{0};  // x, y, width, height; used instead of origin when width > 0
    int count = 16;
    float direction = 1.5707964f;  // radians, 0 = +x, pi/2 = up
    float spread = 3.1415927f;     // half-angle; pi = every way
    float speed_min = 200, speed_max = 500;
    float life_min = 0.5f, life_max = 0.9f;
    float size_min = 12, size_max = 24;
    vec2 gravity{0, -900};
    float drag = 2;  // velocity lost per second, as a fraction
    float spin_min = 0, spin_max = 0;
    ParticleShape shape = ParticleShape::Spark;
    std::span<const vec4> palette;  // empty: white
};

class ParticlePool {
public:
    explicit ParticlePool(int capacity = 512, uint32_t seed = 0x9E3779B9u);

    // Adds up to desc.count particles (fewer when the pool is full); returns how many were added. Draws
    // from the pool's own generator, never the game's, so effects do not change a seeded run.
    int emit(const BurstDesc& desc);
    // Ages and moves every particle by DT seconds; drops those past their life.
    void step(float dt);
    // Appends one quad per live particle: position ORIGIN + pos × SCALE (pixels), one TEXTURE for all;
    // with texture 0 the quads are plain squares.
    void append_quads(std::vector<Quad2D>& out, TextureId texture, vec2 origin, float scale,
                      vec4 tint = vec4(1)) const;
    void clear() { live_ = 0; }

    int size() const { return live_; }
    int capacity() const { return int(particles_.size()); }
    std::span<const Particle> live() const { return {particles_.data(), size_t(live_)}; }

private:
    float random(float lo, float hi);

    std::vector<Particle> particles_;
    int live_ = 0;
    uint32_t state_;
};

// The three-cell atlas (width = 3 × height), Alpha8 rows bottom-up.
void make_particle_atlas(int cell, int& width, int& height, std::vector<uint8_t>& pixels);
// The atlas cell of SHAPE as u0, v0, u1, v1.
vec4 particle_uv(ParticleShape shape);

namespace fx {
void set_reduced_motion(bool on);
bool reduced_motion();
}  // namespace fx

class LoadContext;

class ParticleLayer : public Graphic {
public:
    ParticleLayer() { raycast_target = false; }

    // The name other code finds the layer by (find), so a caller that cannot reach the panel holding
    // the layer can still burst on it.
    std::string channel;
    // The newest active layer on CHANNEL in this run, or null.
    static ParticleLayer* find(std::string_view channel);

    // A burst in layer units (reference pixels from the layer's centre); 0 under reduced motion.
    int burst(const BurstDesc& desc);
    // A burst from a screen pixel (origin bottom-left): ORIGIN and AREA of DESC are screen pixels and
    // are mapped into the layer; sizes and speeds stay reference pixels.
    int burst_at_screen(BurstDesc desc);
    void clear() { pool_.clear(); }
    const ParticlePool& pool() const { return pool_; }

    void draw(UiBatch& batch, const DrawParams& p) const override;

    // {"type": "ParticleLayer", "channel": "play", "capacity": 384}
    void load(const nlohmann::json& j, LoadContext& ctx);

protected:
    void update() override;
    void on_enable() override;
    void on_disable() override;

private:
    // The layer's centre in screen pixels and its screen pixels per unit; false off any canvas.
    bool mapping(vec2* centre, float* scale) const;

    ParticlePool pool_{384};
};

// Registers "ParticleLayer" for templates.
void register_fx_components();

}  // namespace eng

/*
 * Simulates short-lived particles in a fixed array and turns the live ones into interface quads.
 * Bursts enter through ParticleLayer::burst or burst_at_screen and end in ParticlePool::emit;
 * update then ages and moves them, and draw appends the survivors to the batch. Enabled layers sit
 * in a list in the current context, which find searches by channel. The atlas builder and
 * particle_uv share one cell layout and must change together.
 */
#include "engine/fx/particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/context.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"

namespace eng {

// Capacity is at least 1, and a zero seed becomes 1 because xorshift never leaves the all-zero
// state.
ParticlePool::ParticlePool(int capacity, uint32_t seed)
    : particles_(size_t(std::max(1, capacity))), state_(seed ? seed : 1u) {}

float ParticlePool::random(float lo, float hi) {
    // xorshift32: cheap, and apart from the game's seeded generator.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits times 2^-24 give a fraction from 0 to just under 1, and a float holds 24
    // bits exactly.
    return lo + (hi - lo) * float(state_ >> 8) * (1.0f / 16777216.0f);
}

int ParticlePool::emit(const BurstDesc& d) {
    // A negative count adds nothing, and a full pool takes nothing: with 380 of 384 slots live, a
    // burst of 16 adds 4.
    const int n = std::clamp(d.count, 0, capacity() - live_);
    for (int i = 0; i < n; ++i) {
        Particle& p = particles_[size_t(live_++)];
        // Only the width selects the area, so a positive width with zero height spreads the burst
        // along a horizontal line.
        p.pos = d.area.z > 0
                    ? vec2(random(d.area.x, d.area.x + d.area.z), random(d.area.y, d.area.y + d.area.w))
                    : d.origin;
        const float a = d.direction + random(-d.spread, d.spread);
        const float v = random(d.speed_min, d.speed_max);
        p.vel = vec2(std::cos(a), std::sin(a)) * v;
        // The small subtraction keeps the truncated index inside the palette: three colours draw
        // from 0 to 2.999, giving 0, 1 or 2.
        p.color =
            d.palette.empty() ? vec4(1) : d.palette[size_t(random(0, float(d.palette.size()) - 0.001f))];
        p.size = random(d.size_min, d.size_max);
        // The floor on life keeps the age / life division in append_quads away from zero.
        p.life = std::max(0.05f, random(d.life_min, d.life_max));
        p.age = 0;
        p.phase = random(0, 6.2831853f);
        p.spin = random(d.spin_min, d.spin_max);
        p.shape = d.shape;
        p.gravity = d.gravity;
        p.drag = d.drag;
    }
    return n;
}

void ParticlePool::step(float dt) {
    if (dt <= 0) return;
    // The index moves on only when a particle survives, since a removed slot now holds the former
    // last particle, which still needs its step.
    for (int i = 0; i < live_;) {
        Particle& p = particles_[size_t(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // Swap-remove: order does not matter for additive-looking bursts.
            particles_[size_t(i)] = particles_[size_t(live_ - 1)];
            --live_;
            continue;
        }
        p.vel += p.gravity * dt;
        // With drag 2 and dt 0.1 the velocity keeps 0.8 of itself; the floor stops a long frame
        // from reversing it.
        p.vel *= std::max(0.0f, 1.0f - p.drag * dt);
        p.pos += p.vel * dt;
        p.phase += p.spin * dt;
        ++i;
    }
}

void ParticlePool::append_quads(std::vector<Quad2D>& out, TextureId texture, vec2 origin, float scale,
                                vec4 tint) const {
    for (int i = 0; i < live_; ++i) {
        const Particle& p = particles_[size_t(i)];
        const float t = p.age / p.life;
        // Fully opaque for the first 70% of life, then a linear fade: at t = 0.85 alpha is 0.5.
        float alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
        float w = p.size, h = p.size;
        if (p.shape == ParticleShape::Flake) {
            // A tumbling flake: its width follows the tumble, so it seems to turn in the air.
            w = p.size * (0.25f + 0.75f * std::fabs(std::cos(p.phase)));
            h = p.size * 0.6f;
        } else if (p.shape == ParticleShape::Spark) {
            // The size pulses between half and full; the term in t keeps sparks twinkling even
            // when spin is 0.
            const float s = 0.75f + 0.25f * std::sin(p.phase + t * 18.0f);
            w *= s;
            h *= s;
        }
        w *= scale;
        h *= scale;
        const vec2 c = origin + p.pos * scale;
        Quad2D q;
        q.rect = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        q.color = p.color * tint;
        q.color.w *= alpha;
        q.texture = texture;
        q.uv = texture ? particle_uv(p.shape) : vec4(0, 0, 1, 1);
        // Nearly invisible particles are skipped, so fewer quads than live particles may be added.
        if (q.color.w > 0.004f) out.push_back(q);
    }
}

void make_particle_atlas(int cell, int& width, int& height, std::vector<uint8_t>& pixels) {
    // The minimum of 8 keeps the radius below positive: 8 * 0.5 - 1.5 = 2.5.
    cell = std::max(8, cell);
    width = cell * 3;
    height = cell;
    pixels.assign(size_t(width) * size_t(height), 0);
    const float r = cell * 0.5f - 1.5f;  // a margin keeps filtering from bleeding between cells
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Offsets run from the cell's centre to the pixel's centre, in units where 1 is the
            // radius r.
            const float dx = (x + 0.5f - cell * 0.5f) / r, dy = (y + 0.5f - cell * 0.5f) / r;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Soft dot: a bright core fading to the rim.
            const float dot = std::clamp(1.0f - d, 0.0f, 1.0f);
            // Spark: four thin rays and a small core.
            const float ax = std::fabs(dx), ay = std::fabs(dy);
            // Each ray is narrow across one axis and long along the other: on an axis it fades to
            // 0 at distance 1, while sideways it is gone at 1/7.
            const float rays = std::max(std::clamp(1.0f - ax * 7.0f - ay, 0.0f, 1.0f),
                                        std::clamp(1.0f - ay * 7.0f - ax, 0.0f, 1.0f));
            const float core = std::clamp(1.0f - d * 2.6f, 0.0f, 1.0f);
            const float spark = std::clamp(rays + core, 0.0f, 1.0f);
            // Flake: a solid square with a one-pixel soft edge.
            const float flake = (ax < 1.0f && ay < 1.0f) ? 1.0f : 0.0f;
            // The three cells lie side by side in the order of the ParticleShape values, which
            // particle_uv relies on: Spark, value 1, covers u from 1/3 to 2/3.
            const size_t row = size_t(y) * size_t(width);
            pixels[row + size_t(x)] = uint8_t(std::sqrt(dot) * dot * 255.0f);
            pixels[row + size_t(cell + x)] = uint8_t(spark * 255.0f);
            pixels[row + size_t(2 * cell + x)] = uint8_t(flake * 255.0f);
        }
}

vec4 particle_uv(ParticleShape shape) {
    const float u0 = float(int(shape)) / 3.0f;
    return {u0, 0.0f, u0 + 1.0f / 3.0f, 1.0f};
}

namespace fx {
namespace {
// Atomic, so one thread may set it while another reads it without a data race.
std::atomic<bool> g_reduced_motion{false};
}
void set_reduced_motion(bool on) {
    g_reduced_motion = on;
}
bool reduced_motion() {
    return g_reduced_motion;
}
}  // namespace fx

namespace {
// The pointers do not own their layers; on_disable has to remove an entry before its layer goes
// away, or find would return a dangling pointer.
struct ActiveLayers {
    std::vector<ParticleLayer*> list;  // in the order they became active
};
}  // namespace

ParticleLayer* ParticleLayer::find(std::string_view channel) {
    const auto& list = context().slot<ActiveLayers>().list;
    // Walking backwards lets the most recently enabled layer win when several share a channel.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->channel == channel) return *it;
    return nullptr;
}

void ParticleLayer::on_enable() {
    context().slot<ActiveLayers>().list.push_back(this);
}

void ParticleLayer::on_disable() {
    auto& list = context().slot<ActiveLayers>().list;
    std::erase(list, this);
    pool_.clear();  // a hidden panel takes its bursts with it
}

void ParticleLayer::load(const nlohmann::json& j, LoadContext& ctx) {
    ctx.read(j, "channel", channel);
    int capacity = pool_.capacity();
    ctx.read(j, "capacity", capacity);
    if (capacity < 1 || capacity > 4096) ctx.fail("capacity must be 1 to 4096");
    // A new capacity replaces the whole pool, dropping live particles and restarting its generator
    // from the default seed.
    if (capacity != pool_.capacity()) pool_ = ParticlePool(capacity);
}

void register_fx_components() {
    ComponentRegistry::add<ParticleLayer>("ParticleLayer");
}

int ParticleLayer::burst(const BurstDesc& desc) {
    if (fx::reduced_motion()) return 0;
    return pool_.emit(desc);
}

// Writes the outputs only on success, so callers must check the result. The floor on scale
// protects the divisions in burst_at_screen.
bool ParticleLayer::mapping(vec2* centre, float* scale) const {
    Rect r;
    const Canvas* c = canvas_of(game_object());
    if (!c || !ui::screen_rect(game_object(), &r)) return false;
    *centre = r.center();
    *scale = std::max(1e-4f, c->scale_factor());
    return true;
}

int ParticleLayer::burst_at_screen(BurstDesc desc) {
    vec2 centre;
    float scale;
    if (!mapping(&centre, &scale)) return 0;
    // With the centre at (400, 300) and scale 2, screen point (500, 300) becomes (50, 0). The
    // area's corner is mapped the same way, but its size is only divided.
    desc.origin = (desc.origin - centre) / scale;
    if (desc.area.z > 0)
        desc.area = {(desc.area.x - centre.x) / scale, (desc.area.y - centre.y) / scale, desc.area.z / scale,
                     desc.area.w / scale};
    return burst(desc);
}

void ParticleLayer::update() {
    pool_.step(time().delta);
}

void ParticleLayer::draw(UiBatch& batch, const DrawParams& p) const {
    if (pool_.size() == 0) return;
    TextureId tex = 0;
    // Without a texture cache the id stays 0, and append_quads makes plain squares.
    if (batch.textures)
        tex = batch.textures->get("fx:particles",
                                  [](int& w, int& h, TextureFormat& f, std::vector<uint8_t>& px) {
                                      make_particle_atlas(32, w, h, px);
                                      f = TextureFormat::Alpha8;
                                  });
    // Marks where this layer's quads begin, so that its clip is not applied to quads already in
    // the batch.
    const size_t before = batch.quads.size();
    pool_.append_quads(batch.quads, tex, p.rect.center(), p.scale, p.tint);
    if (p.clipped)
        for (size_t i = before; i < batch.quads.size(); ++i) {
            batch.quads[i].clipped = true;
            batch.quads[i].clip = {p.clip.x, p.clip.y, p.clip.w, p.clip.h};
        }
}

}  // namespace eng

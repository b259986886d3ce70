// Frame time of the showcase scene at 540×960 off-screen: scene walk, shadow, lit, outline and interface
// passes, finished with glFinish so the figure is the whole frame. Reports median and 95th percentile
// (Google Benchmark's median and p95 statistics over repetitions) and draw calls per frame.
// bursts:1 runs the same frames under a steady storm of particles (confetti every second and a match
// spray every half second, about 300 alive), stepped and batched as the game does, beside bursts:0.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/scene.h"
#include "engine/fx/particles.h"
#include "engine/platform/gl_context.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/showcase/showcase_scene.h"

namespace {

using namespace eng;

void BM_ShowcaseFrame(benchmark::State& state) {
    const int width = 540, height = 960;
    std::string error;
    static std::unique_ptr<OffscreenContext> ctx = OffscreenContext::create(width, height, &error);
    if (!ctx) {
        state.SkipWithError(("no off-screen GL: " + error).c_str());
        return;
    }
    auto renderer = create_gl_renderer(&error);
    renderer->set_target_framebuffer(ctx->framebuffer());
    MeshCache cache(*renderer);
    showcase::Scene s = showcase::build(width, height);
    const bool bursts = state.range(0) != 0;
    int aw = 0, ah = 0;
    std::vector<uint8_t> atlas;
    make_particle_atlas(32, aw, ah, atlas);
    const TextureId atlas_tex = renderer->create_texture(aw, ah, TextureFormat::Alpha8, atlas.data());
    ParticlePool pool(512);
    std::vector<Quad2D> quads;
    std::vector<DrawItem> items;
    int draw_calls = 0, triangles = 0, frame = 0, particles = 0;
    for (auto _ : state) {
        showcase::animate(s, 1.0f / 60);
        quads = s.interface;
        if (bursts) {
            if (frame % 60 == 0) {
                BurstDesc confetti;
                confetti.area = {0, 800, float(width), 120};
                confetti.count = 150;
                confetti.shape = ParticleShape::Flake;
                confetti.life_min = 1.5f, confetti.life_max = 2.0f;
                pool.emit(confetti);
            }
            if (frame % 30 == 0) {
                BurstDesc sparks;
                sparks.origin = {270, 480};
                sparks.count = 34;
                pool.emit(sparks);
            }
            pool.step(1.0f / 60);
            pool.append_quads(quads, atlas_tex, {0, 0}, 0.5f);
            particles = pool.size();
        }
        ++frame;
        items.clear();
        collect_draw_items(scene(), cache, &items);
        const Camera& cam = *s.camera;
        renderer->begin_frame(width, height, cam.clear_color);
        renderer->draw_3d({cam.view_matrix(), cam.projection_matrix(), cam.transform().position()}, items,
                          find_light(scene()));
        renderer->draw_2d(quads);
        renderer->end_frame();
        glFinish();
        draw_calls = renderer->frame_stats().draw_calls;
        triangles = renderer->frame_stats().triangles;
    }
    state.counters["draw_calls"] = draw_calls;
    state.counters["triangles"] = triangles;
    state.counters["items"] = double(items.size());
    state.counters["particles"] = particles;
    scene().clear();
}

double p95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(s.size() * 0.95))];
}

// Each repetition is a short run of frames, so median and p95 across repetitions are per-frame figures.
BENCHMARK(BM_ShowcaseFrame)
    ->ArgName("bursts")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// Frame time of the showcase scene at 540×960 off-screen: scene walk, shadow, lit, outline and interface
// passes, finished with glFinish so the figure is the whole frame. Reports median and 95th percentile
// (Google Benchmark's median and p95 statistics over repetitions) and draw calls per frame.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/scene.h"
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
    std::vector<DrawItem> items;
    int draw_calls = 0, triangles = 0;
    for (auto _ : state) {
        showcase::animate(s, 1.0f / 60);
        items.clear();
        collect_draw_items(scene(), cache, &items);
        const Camera& cam = *s.camera;
        renderer->begin_frame(width, height, cam.clear_color);
        renderer->draw_3d({cam.view_matrix(), cam.projection_matrix(), cam.transform().position()}, items,
                          find_light(scene()));
        renderer->draw_2d(s.interface);
        renderer->end_frame();
        glFinish();
        draw_calls = renderer->frame_stats().draw_calls;
        triangles = renderer->frame_stats().triangles;
    }
    state.counters["draw_calls"] = draw_calls;
    state.counters["triangles"] = triangles;
    state.counters["items"] = double(items.size());
    scene().clear();
}

double p95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(s.size() * 0.95))];
}

// Each repetition is a short run of frames, so median and p95 across repetitions are per-frame figures.
BENCHMARK(BM_ShowcaseFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(30)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

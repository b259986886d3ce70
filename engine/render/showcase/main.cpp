// render_showcase: draws the showcase scene off-screen (or in a window with --window) and writes
// screenshots with shadows on and off.
//   render_showcase [--out FILE.png] [--size WxH] [--frames N] [--window]
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/window.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/showcase/showcase_scene.h"

using namespace eng;

// Sets up a GL context, a renderer, a mesh cache and the scene in that order, since each needs the
// one before. As locals they are destroyed in reverse, so the cache can still free its meshes
// through a live renderer and the renderer goes before its context. Exit codes are 0 for success,
// 1 for a failed setup or screenshot and 2 for bad arguments.
int main(int argc, char** argv) {
    std::string out = "showcase.png";
    int width = 540, height = 960, frames = 30;
    bool windowed = false;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value fails this test and falls through to the usage message.
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--window"))
            windowed = true;
        else {
            std::fprintf(stderr,
                         "usage: render_showcase [--out FILE.png] [--size WxH] [--frames N] [--window]\n");
            return 2;
        }
    }
    std::string error;
    std::unique_ptr<Window> window;
    std::unique_ptr<OffscreenContext> offscreen;
    if (windowed) {
        WindowConfig config;
        config.width = width;
        config.height = height;
        window = Window::create(config, &error);
        if (!window) {
            std::fprintf(stderr, "render_showcase: %s\n", error.c_str());
            return 1;
        }
    } else if (!(offscreen = OffscreenContext::create(width, height, &error))) {
        std::fprintf(stderr, "render_showcase: %s\n", error.c_str());
        return 1;
    }
    auto renderer = create_gl_renderer(&error);
    if (!renderer) {
        std::fprintf(stderr, "render_showcase: %s\n", error.c_str());
        return 1;
    }
    // Without this, frames would go to framebuffer 0 and not to the one the screenshots are taken
    // from.
    if (offscreen) renderer->set_target_framebuffer(offscreen->framebuffer());
    MeshCache cache(*renderer);
    showcase::Scene s = showcase::build(width, height);

    // Captures by reference, so the sizes the window loop stores in width and height apply to the
    // next frame.
    auto render = [&](bool shadows) {
        std::vector<DrawItem> items;
        // The list is rebuilt for each frame because its items point into the components'
        // materials. No LodView is passed, so the meshes keep their own segment counts.
        collect_draw_items(scene(), cache, &items);
        DirectionalLight light = find_light(scene());
        // Overrides the flag on a copy; the Light in the scene is untouched.
        light.shadows = shadows;
        const Camera& cam = *s.camera;
        renderer->begin_frame(width, height, cam.clear_color);
        renderer->draw_3d({cam.view_matrix(), cam.projection_matrix(), cam.transform().position()}, items,
                          light);
        renderer->draw_2d(s.interface);
        renderer->end_frame();
    };
    if (window) {
        while (!window->close_requested()) {
            window->poll_events();
            // The size is read again on each pass and copied to screen(), so a resize reaches the
            // viewport and screen() together, before the frame is drawn.
            glm::ivec2 fb = window->framebuffer_size();
            width = fb.x;
            height = fb.y;
            screen().width = width;
            screen().height = height;
            showcase::animate(s, 1.0f / 60);
            render(true);
            window->swap_buffers();
        }
        scene().clear();
        return 0;
    }
    // The step is fixed, so the picture depends on the frame count and not on machine speed: 30
    // frames make half a second, in which the stand turns 10 degrees and the held model 100.
    for (int i = 0; i < frames; ++i) {
        showcase::animate(s, 1.0f / 60);
        render(true);
    }
    // The figures are read before the next render, which would replace them with those of the
    // frame without shadows.
    std::printf("render_showcase: %s, %d draw calls, %d triangles\n", offscreen->description().c_str(),
                renderer->frame_stats().draw_calls, renderer->frame_stats().triangles);
    bool ok = offscreen->screenshot(out);
    // Nothing is animated in between, so both pictures show the same pose and differ only in the
    // shadows.
    render(false);
    std::string no_shadows =
        out.size() > 4 ? out.substr(0, out.size() - 4) + "_no_shadows.png" : out + "_no_shadows.png";
    // The screenshot call stands before "&& ok" so that it runs even when the first one failed.
    ok = offscreen->screenshot(no_shadows) && ok;
    std::printf("wrote %s and %s\n", out.c_str(), no_shadows.c_str());
    scene().clear();
    return ok ? 0 : 1;
}

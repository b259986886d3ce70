// The browser window: the page's canvas (#canvas) with a WebGL 2 context.
//
// The canvas's drawing buffer follows its CSS size times the device pixel ratio, checked at every poll,
// so the picture is sharp on a phone and follows rotation. Touch comes from the html5 touch callbacks
// (the first finger down is the pointer until it lifts; other fingers are only counted), the mouse from the
// mouse callbacks; both are kept from turning into page scrolls, zooms or emulated mouse events.
// Events arrive between frames and are handed out by the next poll_events. The page being hidden
// (another tab, the phone locked, the browser in the background) is the pause, and so is a card of the
// page over the game (cs_web_set_covered: the phone held sideways).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
Window* g_window = nullptr;  // the page has one canvas, so one window

// The page measures env(safe-area-inset-*) over the canvas in CSS pixels (index.html's csSafeArea):
// left, top, right, bottom into OUT.
EM_JS(void, cs_page_safe_area, (double* out), {
    const a = Module.csSafeArea ? Module.csSafeArea() : [];
    for (let i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = +a[i] || 0;
});

}  // namespace

struct WebWindowEvents {
    static glm::vec2 to_framebuffer(long css_x, long css_y) {
        const double ratio = emscripten_get_device_pixel_ratio();
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        return {float(css_x * ratio), float(h) - float(css_y * ratio)};
    }

    static void push(Window* win, PointerEvent::Kind kind, glm::vec2 at) {
        win->pointer_.position = at;
        if (kind == PointerEvent::Kind::Press) {
            win->pointer_.down = true;
            win->pointer_.pressed = true;
        } else if (kind == PointerEvent::Kind::Release) {
            win->pointer_.down = false;
            win->pointer_.released = true;
        }
        win->pending_.push_back({kind, at});
    }

    static EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* win = static_cast<Window*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const glm::vec2 at = to_framebuffer(t.targetX, t.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (win->touch_id_ != -1) continue;
                win->touch_id_ = t.identifier;
                push(win, PointerEvent::Kind::Press, at);
            } else if (t.identifier == win->touch_id_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    push(win, PointerEvent::Kind::Move, at);
                } else {  // end or cancel
                    win->touch_id_ = -1;
                    push(win, PointerEvent::Kind::Release, at);
                }
            }
        }
        // The other fingers still down: a second finger cancels a drag instead of driving it.
        int others = 0;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            const bool lifted =
                t.isChanged && (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
            if (t.identifier != win->touch_id_ && !lifted) ++others;
        }
        win->pending_.push_back({PointerEvent::Kind::Others, win->pointer_.position, others});
        return EM_TRUE;  // no scrolling, zooming or emulated mouse events
    }

    static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* win = static_cast<Window*>(user);
        if (win->touch_id_ != -1) return EM_TRUE;
        const glm::vec2 at = to_framebuffer(e->targetX, e->targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button == 0 && !win->pointer_.down) push(win, PointerEvent::Kind::Press, at);
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (win->pointer_.down)
                    push(win, PointerEvent::Kind::Move, at);
                else
                    win->pointer_.position = at;
                break;
            case EMSCRIPTEN_EVENT_MOUSEUP:
            case EMSCRIPTEN_EVENT_MOUSELEAVE:
                if (win->pointer_.down) push(win, PointerEvent::Kind::Release, at);
                break;
            default:
                break;
        }
        return EM_TRUE;
    }

    static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto* win = static_cast<Window*>(user);
        win->hidden_ = e->hidden;
        release_held(win);
        win->update_paused();
        return EM_FALSE;
    }

    static void set_covered(bool covered) {
        if (!g_window) return;
        g_window->covered_ = covered;
        release_held(g_window);
        g_window->update_paused();
    }

    // A finger that lifts while the game is hidden or covered is never reported: do not leave it held.
    static void release_held(Window* win) {
        if ((win->hidden_ || win->covered_) && win->pointer_.down) {
            win->touch_id_ = -1;
            push(win, PointerEvent::Kind::Release, win->pointer_.position);
            win->pending_.push_back({PointerEvent::Kind::Others, win->pointer_.position, 0});
        }
    }

    // Keeps the drawing buffer at the canvas's CSS size times the device pixel ratio. A new size loses
    // the picture: the next frame must be drawn.
    static void fit_canvas(Window* win) {
        double css_w = 0, css_h = 0;
        emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = std::max(1, int(std::lround(css_w * ratio)));
        const int h = std::max(1, int(std::lround(css_h * ratio)));
        int cur_w = 0, cur_h = 0;
        emscripten_get_canvas_element_size(kCanvas, &cur_w, &cur_h);
        if (cur_w != w || cur_h != h) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            if (win) win->damaged_ = true;
        }
    }
};

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
    std::unique_ptr<Window> win(new Window());
    WebWindowEvents::fit_canvas(nullptr);
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;  // at a phone's pixel ratio edges are fine without it, and it is cheaper
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    if (ctx <= 0) {
        if (error) *error = "this browser cannot give the page a WebGL 2 context";
        return nullptr;
    }
    win->context_ = ctx;
    emscripten_webgl_make_context_current(ctx);

    Window* w = win.get();
    g_window = w;
    emscripten_set_touchstart_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_touch);
    emscripten_set_touchmove_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_touch);
    emscripten_set_touchend_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_touch);
    emscripten_set_touchcancel_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_touch);
    emscripten_set_mousedown_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_mouse);
    emscripten_set_mousemove_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_mouse);
    emscripten_set_mouseup_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_mouse);
    emscripten_set_mouseleave_callback(kCanvas, w, EM_TRUE, WebWindowEvents::on_mouse);
    emscripten_set_visibilitychange_callback(w, EM_FALSE, WebWindowEvents::on_visibility);
    (void)config;
    return win;
}

Window::~Window() {
    if (g_window == this) g_window = nullptr;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    if (context_ > 0)
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

void Window::poll_events() {
    pointer_.pressed = false;
    pointer_.released = false;
    events_.clear();
    events_.swap(pending_);
    for (const PointerEvent& e : events_) {
        if (e.kind == PointerEvent::Kind::Press) pointer_.pressed = true;
        if (e.kind == PointerEvent::Kind::Release) pointer_.released = true;
    }
    WebWindowEvents::fit_canvas(this);
}

// The browser paces the frames (one per display refresh, none while hidden).
bool Window::wait_until(double, bool) {
    return false;
}

double Window::refresh_rate() const {
    return 60;
}

bool Window::take_damage() {
    const bool damaged = damaged_;
    damaged_ = false;
    return damaged;
}

void Window::swap_buffers() {}  // the browser presents the canvas when the frame's callback returns

void Window::make_current() {
    if (context_ > 0)
        emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool Window::close_requested() const {
    return false;  // a page is closed by the browser, never by the game
}

void Window::request_close() {}

glm::ivec2 Window::window_size() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    return {int(std::lround(w)), int(std::lround(h))};
}

glm::ivec2 Window::framebuffer_size() const {
    glm::ivec2 s;
    emscripten_get_canvas_element_size(kCanvas, &s.x, &s.y);
    return s;
}

float Window::pixel_ratio() const {
    return float(emscripten_get_device_pixel_ratio());
}

glm::vec4 Window::safe_insets() const {
    double css[4] = {0, 0, 0, 0};
    cs_page_safe_area(css);
    const float ratio = float(emscripten_get_device_pixel_ratio());
    return glm::vec4(float(css[0]), float(css[1]), float(css[2]), float(css[3])) * ratio;
}

double steady_seconds() {
    return emscripten_get_now() / 1000.0;
}

void Window::update_paused() {
    const bool paused = hidden_ || covered_;
    if (paused == paused_) return;
    paused_ = paused;
    if (on_pause_) on_pause_(paused);
}

}  // namespace eng

// The page's card over the game (1) or gone (0): the game pauses under it, as when the page is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void cs_web_set_covered(int covered) {
    eng::WebWindowEvents::set_covered(covered != 0);
}

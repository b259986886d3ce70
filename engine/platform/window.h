#pragma once
// The desktop window: GLFW with an OpenGL ES 3.0 context (EGL first, then the native API), portrait
// 540×960 logical at start, resizable and HiDPI-aware. The mouse stands in for a finger: the left button
// is the touch, positions are framebuffer pixels with the origin at the bottom-left.
// Focus loss or iconifying pauses the game, regaining resumes it; both go through one callback.
//
// Frame pacing: the loop sleeps in wait_until between frames (events keep arriving and are kept for the
// next poll_events), so the frame rate is capped at the display's refresh even where the swap does not
// wait for it (Xvfb, some drivers), and an idle game sleeps instead of spinning.
//
// The browser build (window_web.cpp) implements the same class on the page's canvas: a WebGL 2 context,
// the canvas kept at its CSS size times the device pixel ratio, touch (first finger) and mouse through
// the html5 callbacks, and the page being hidden as the pause.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.h"

struct GLFWwindow;

namespace eng {

struct WindowConfig {
    int width = 540;  // logical (screen-coordinate) size at start
    int height = 960;
    std::string title = "Cabinet Sort";
    bool vsync = true;
    bool visible = true;
};

struct PointerState {
    bool down = false;      // held now
    bool pressed = false;   // went down since the previous poll_events
    bool released = false;  // went up since the previous poll_events
    glm::vec2 position{0};  // framebuffer pixels, origin bottom-left
};

class Window {
public:
    // Opens the window and makes its context current. Null and *error when there is no display, GLFW
    // cannot start, or no GLES 3.0 context can be created.
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Processes window events; clears the per-frame pressed/released flags and the event list first,
    // unless wait_until ran since the last poll (what arrived while waiting is kept).
    void poll_events();
    // Sleeps until DEADLINE (seconds of steady_seconds()) while taking in window events; returns early
    // when the window is asked to close, as soon as the paused state changes (then true), and with
    // WAKE_ON_INPUT as soon as a pointer event or damage arrives (then true).
    bool wait_until(double deadline, bool wake_on_input = false);
    // The refresh rate of the monitor the window is on (else the primary one), 60 Hz when unknown.
    double refresh_rate() const;
    // True once after the window system lost the picture (exposed, resized): the next frame must be drawn.
    bool take_damage();
    void swap_buffers();
    void make_current();

    bool close_requested() const;
    void request_close();

    glm::ivec2 window_size() const;       // logical size (screen coordinates)
    glm::ivec2 framebuffer_size() const;  // pixels
    float pixel_ratio() const;            // framebuffer pixels per logical unit (1 on plain screens)
    // Framebuffer pixels at each edge (left, top, right, bottom) under a notch or the home indicator.
    glm::vec4 safe_insets() const;

    const PointerState& pointer() const { return pointer_; }
    // Every pointer change since the last poll, in order: a press and release inside one frame both show.
    // The frame loop hands them to Input::queue, which spreads them over frames.
    const std::vector<PointerEvent>& pointer_events() const { return events_; }

    // Called with true when the window loses focus or is iconified, false when it is back. Repeated
    // causes (iconified while unfocused) give one call per change of the paused state.
    void set_pause_callback(std::function<void(bool paused)> callback) { on_pause_ = std::move(callback); }

    GLFWwindow* native() const { return window_; }

private:
    Window() = default;
    void update_paused();
    glm::vec2 to_framebuffer(double x, double y) const;

    static void on_mouse_button(GLFWwindow* w, int button, int action, int mods);
    static void on_cursor(GLFWwindow* w, double x, double y);
    static void on_focus(GLFWwindow* w, int focused);
    static void on_iconify(GLFWwindow* w, int iconified);
    static void on_refresh(GLFWwindow* w);
    void clear_frame_flags();

#ifdef __EMSCRIPTEN__
    friend struct WebWindowEvents;
    std::vector<PointerEvent> pending_;  // arrived between frames, handed out by the next poll_events
    intptr_t context_ = 0;               // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    long touch_id_ = -1;                 // the finger that acts as the pointer, -1 when none
    bool hidden_ = false;
    bool covered_ = false;  // a card of the page lies over the game (a phone held sideways)
#endif
    GLFWwindow* window_ = nullptr;
    PointerState pointer_;
    std::vector<PointerEvent> events_;
    std::function<void(bool)> on_pause_;
    bool focused_ = true;
    bool iconified_ = false;
    bool paused_ = false;
    bool waited_ = false;  // wait_until took events in since the last poll_events
    bool damaged_ = true;  // the window's picture must be drawn again
};

// Monotonic seconds, the clock of Window::wait_until.
double steady_seconds();

}  // namespace eng

/*
 * Runs the game's window on GLFW and turns its callbacks into pointer state, an ordered event list
 * and pause changes. A frame may sleep in wait_until and then calls poll_events; both pump GLFW,
 * whose callbacks find their Window through the user pointer. The waited_ flag links the two
 * calls, so that input gathered while sleeping is still there after the poll. GLFW starts with the
 * first window and ends with the last, as counted in g_glfw_users.
 */
#include "engine/platform/window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/log.h"

namespace eng {

namespace {

int g_glfw_users = 0;  // windows alive; GLFW is terminated when the last one closes

// A variable that is set but empty counts as no display.
bool has_display() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string glfw_last_error() {
    const char* text = nullptr;
    // glfwGetError also clears the error, so a second call in a row would give "unknown error".
    glfwGetError(&text);
    return text ? text : "unknown error";
}

Window* self(GLFWwindow* w) {
    return static_cast<Window*>(glfwGetWindowUserPointer(w));
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<Window> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!has_display()) return fail("no display: run under xvfb-run, or use --headless");
    // glfwInit runs only when no window is alive; later windows share the running library.
    if (g_glfw_users == 0 && !glfwInit())
        return fail("no display: run under xvfb-run, or use --headless (GLFW: " + glfw_last_error() + ")");
    // Counted before the Window exists because its destructor always counts down. A failure below
    // destroys win and so keeps the count right.
    ++g_glfw_users;

    std::unique_ptr<Window> win(new Window());
    // EGL context creation first (the same path the browser build mirrors), then the native API.
    for (int api : {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API}) {
        // Hints persist between glfwCreateWindow calls, so each attempt starts again from the
        // defaults.
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, config.visible ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        win->window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
        if (win->window_) break;
    }
    if (!win->window_)
        return fail("cannot create a window with an OpenGL ES 3.0 context: " + glfw_last_error());

    // Must come before the callbacks are set, since each reads this pointer. The address stays
    // valid because a Window cannot be copied and lives on the heap.
    glfwSetWindowUserPointer(win->window_, win.get());
    glfwMakeContextCurrent(win->window_);
    // The swap interval applies to the current context, so this has to follow
    // glfwMakeContextCurrent.
    glfwSwapInterval(config.vsync ? 1 : 0);
    glfwSetMouseButtonCallback(win->window_, on_mouse_button);
    glfwSetCursorPosCallback(win->window_, on_cursor);
    glfwSetWindowFocusCallback(win->window_, on_focus);
    glfwSetWindowIconifyCallback(win->window_, on_iconify);
    glfwSetWindowRefreshCallback(win->window_, on_refresh);
    return win;
}

Window::~Window() {
    if (window_) glfwDestroyWindow(window_);
    if (--g_glfw_users == 0) glfwTerminate();
}

// Clears only what belongs to one frame; the held state and the position carry over.
void Window::clear_frame_flags() {
    pointer_.pressed = false;
    pointer_.released = false;
    events_.clear();
}

void Window::poll_events() {
    // After a wait the flags were already cleared when it began, and clearing them again would
    // lose clicks made during the sleep.
    if (!waited_) clear_frame_flags();
    waited_ = false;
    glfwPollEvents();
}

bool Window::wait_until(double deadline, bool wake_on_input) {
    // Only the first wait since a poll clears; further waits add to the same list.
    if (!waited_) clear_frame_flags();
    waited_ = true;
    const bool was_paused = paused_;
    // GLFW's wait ends at any event, so the time left is worked out anew: a mouse move 5 ms into a
    // 16 ms wait leaves 11 ms to sleep. A deadline already past skips the loop.
    for (double left = deadline - steady_seconds(); left > 0; left = deadline - steady_seconds()) {
        glfwWaitEventsTimeout(left);
        // False also stands for a reached deadline, so the caller has to ask close_requested() to
        // tell them apart.
        if (close_requested()) return false;
        if (paused_ != was_paused) return true;  // focus back (or lost): at once
        if (wake_on_input && (!events_.empty() || damaged_)) return true;
    }
    return false;
}

double Window::refresh_rate() const {
    // GLFW names a monitor here only for a full-screen window; otherwise the primary monitor's
    // rate is used.
    GLFWmonitor* monitor = glfwGetWindowMonitor(window_);
    if (!monitor) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return mode && mode->refreshRate > 0 ? mode->refreshRate : 60.0;
}

// Reading resets the flag. It starts out true, so the first frame is drawn.
bool Window::take_damage() {
    const bool d = damaged_;
    damaged_ = false;
    return d;
}

void Window::on_refresh(GLFWwindow* w) {
    self(w)->damaged_ = true;
}

double steady_seconds() {
    using namespace std::chrono;
    // The starting point of this clock is arbitrary; only differences and deadlines built from it
    // have meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Window::swap_buffers() {
    glfwSwapBuffers(window_);
}
void Window::make_current() {
    glfwMakeContextCurrent(window_);
}
bool Window::close_requested() const {
    return glfwWindowShouldClose(window_);
}
void Window::request_close() {
    // Only raises the flag that close_requested() reads; the window lives until its owner destroys
    // it.
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

glm::ivec2 Window::window_size() const {
    glm::ivec2 s;
    glfwGetWindowSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::framebuffer_size() const {
    glm::ivec2 s;
    glfwGetFramebufferSize(window_, &s.x, &s.y);
    return s;
}

glm::vec4 Window::safe_insets() const {
    return glm::vec4(0);  // a desktop window has no notch
}

float Window::pixel_ratio() const {
    glm::ivec2 w = window_size(), f = framebuffer_size();
    // A width of zero would divide by zero, so the ratio falls back to 1.
    return w.x > 0 ? float(f.x) / float(w.x) : 1.0f;
}

glm::vec2 Window::to_framebuffer(double x, double y) const {
    // GLFW gives screen coordinates from the top-left; the game wants framebuffer pixels from the
    // bottom-left.
    glm::ivec2 w = window_size(), f = framebuffer_size();
    float sx = w.x > 0 ? float(f.x) / w.x : 1.0f;
    float sy = w.y > 0 ? float(f.y) / w.y : 1.0f;
    // With a 540×960 window and a 1080×1920 framebuffer, the cursor at (100, 200) gives (200, 1920
    // - 400) = (200, 1520).
    return {float(x) * sx, float(f.y) - float(y) * sy};
}

void Window::update_paused() {
    bool paused = !focused_ || iconified_;
    // Losing focus and being iconified often come together; the second cause changes nothing here
    // and makes no second call.
    if (paused == paused_) return;
    paused_ = paused;
    if (on_pause_) on_pause_(paused);
}

void Window::on_mouse_button(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Window* win = self(w);
    double x, y;
    // The button callback carries no position, so it is asked for here.
    glfwGetCursorPos(w, &x, &y);
    win->pointer_.position = win->to_framebuffer(x, y);
    if (action == GLFW_PRESS) {
        win->pointer_.down = true;
        win->pointer_.pressed = true;
        win->events_.push_back({PointerEvent::Kind::Press, win->pointer_.position});
    } else if (action == GLFW_RELEASE) {
        win->pointer_.down = false;
        win->pointer_.released = true;
        win->events_.push_back({PointerEvent::Kind::Release, win->pointer_.position});
    }
}

void Window::on_cursor(GLFWwindow* w, double x, double y) {
    Window* win = self(w);
    win->pointer_.position = win->to_framebuffer(x, y);
    // Moves are listed only while the button is held; hovering just updates the position.
    if (win->pointer_.down) win->events_.push_back({PointerEvent::Kind::Move, win->pointer_.position});
}

void Window::on_focus(GLFWwindow* w, int focused) {
    Window* win = self(w);
    win->focused_ = focused == GLFW_TRUE;
    // A release that happened outside the window never arrives; do not leave the touch stuck down.
    if (!win->focused_ && win->pointer_.down) {
        win->pointer_.down = false;
        win->pointer_.released = true;
        win->events_.push_back({PointerEvent::Kind::Release, win->pointer_.position});
    }
    // Comes after the forced release, so the pause callback already finds the pointer up.
    win->update_paused();
}

void Window::on_iconify(GLFWwindow* w, int iconified) {
    Window* win = self(w);
    win->iconified_ = iconified == GLFW_TRUE;
    win->update_paused();
}

}  // namespace eng

// The window refuses to start without a display, with a message that says what to do instead.
#include "engine/platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace eng {
namespace {

// Sets or clears an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayCreateFailsWithAClearMessage) {
    ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    EXPECT_EQ(Window::create(WindowConfig{}, &error), nullptr);
    EXPECT_EQ(error, "no display: run under xvfb-run, or use --headless");
}

}  // namespace
}  // namespace eng

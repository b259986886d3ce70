#pragma once
// An OpenGL ES 3.0 context with no window, for headless runs that still want pictures (screenshots,
// render tests, frame benchmarks). It tries EGL's surfaceless platform first (Mesa: no X server needed),
// then the default display with a 1×1 pbuffer. Drawing goes into a framebuffer object of the requested
// size; bind framebuffer() as the render target.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class OffscreenContext {
public:
    // Creates the context, makes it current and allocates a width×height colour + depth framebuffer.
    // Returns null and fills *error when no EGL display or GLES 3 context can be had.
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string* error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void make_current();
    // Reallocates the framebuffer's storage (contents are lost).
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t framebuffer() const { return fbo_; }
    // Which EGL path worked ("surfaceless" or "pbuffer") and the GL renderer string, for logs.
    const std::string& description() const { return description_; }

    // RGBA8 rows, bottom row first (GL order).
    std::vector<uint8_t> read_pixels() const;
    // Writes the framebuffer as a top-down PNG. False (a log line, and the reason in *error when given)
    // when the file cannot be written in full.
    bool screenshot(const std::string& path, std::string* error = nullptr) const;

private:
    OffscreenContext() = default;
    bool init(int width, int height, std::string* error);
    void create_storage();
    void destroy_storage();

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface (pbuffer path only)
    uint32_t fbo_ = 0;         // target framebuffer
    uint32_t color_rb_ = 0;    // RGBA8 colour renderbuffer
    uint32_t depth_rb_ = 0;    // 24-bit depth + 8-bit stencil renderbuffer
    int width_ = 0;
    int height_ = 0;
    std::string description_;
};

// Writes RGBA8 pixels as a PNG. With bottom_up the rows are given in GL order and flipped so the file is
// top-down. False when the file cannot be written in full (a full disk included), with the reason in *error.
bool write_png(const std::string& path, int width, int height, const uint8_t* rgba, bool bottom_up,
               std::string* error = nullptr);

}  // namespace eng

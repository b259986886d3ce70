/*
 * Creates an OpenGL ES 3 context that draws without a window and saves pictures as PNG. create()
 * runs init(), which tries two EGL routes, makes the first working context current and attaches
 * colour and depth-stencil renderbuffers to a framebuffer object. That object, not the EGL
 * surface, is the drawing target, so resize() replaces only the storage and read_pixels() reads
 * from it. In the browser init() fails, while write_png() needs no context at all.
 */
#include "engine/platform/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

#ifndef __EMSCRIPTEN__  // the browser has no off-screen drawing (see init)
namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// Accepts only a whole space-separated name, since a plain search also hits the start of longer
// ones. Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the first hit is
// followed by '_' and rejected; the search moves on 13 characters and accepts the second, which
// ends the list. A null list holds nothing.
bool has_extension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// A display on Mesa's surfaceless platform, or nullptr when the client library does not offer it.
EGLDisplay surfaceless_display() {
    const char* client_ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!has_extension(client_ext, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    // Extension functions need not be exported by the EGL library, so the address is looked up at
    // run time and may be null.
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLContext create_gles3_context(EGLDisplay display, EGLConfig config) {
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, attribs);
}

}  // namespace
#endif

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string* error) {
    std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
    // init() writes through its error pointer without checking it, so it gets this local string
    // even when the caller passed null.
    std::string message;
    if (!ctx->init(width, height, &message)) {
        if (error) *error = "off-screen GL context: " + message;
        return nullptr;
    }
    return ctx;
}

bool OffscreenContext::init(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        *error = "size must be positive, got " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser draws only into the page's canvas; screenshots read that.
    *error = "no off-screen drawing in the browser";
    return false;
#else
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        *error = "EGL has no OpenGL ES API";
        return false;
    }
    // Surfaceless first: it needs no X server. Then the default display with a pbuffer.
    for (int attempt = 0; attempt < 2 && !context_; ++attempt) {
        bool surfaceless = attempt == 0;
        EGLDisplay display = surfaceless ? surfaceless_display() : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) continue;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) continue;
        // The surface type is given even when it is 0: left out, EGL would default to asking for
        // window support. A mask of 0 rules out no config.
        const EGLint config_attribs[] = {EGL_SURFACE_TYPE,
                                         surfaceless ? 0 : EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE,
                                         EGL_OPENGL_ES3_BIT,
                                         EGL_RED_SIZE,
                                         8,
                                         EGL_GREEN_SIZE,
                                         8,
                                         EGL_BLUE_SIZE,
                                         8,
                                         EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // EGL reports success even when no config matches, so the count has to be checked as well.
        if (!eglChooseConfig(display, config_attribs, &config, 1, &count) || count == 0) {
            eglTerminate(display);
            continue;
        }
        EGLSurface surface = EGL_NO_SURFACE;
        if (!surfaceless) {
            // One pixel is enough: the surface only gives the context something to be bound to.
            const EGLint pb_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pb_attribs);
            if (surface == EGL_NO_SURFACE) {
                eglTerminate(display);
                continue;
            }
        }
        EGLContext context = create_gles3_context(display, config);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglTerminate(display);
            continue;
        }
        // The members are set only once the context is current. A failed attempt has released its
        // own handles by then, so the destructor never meets them, and setting context_ ends the
        // loop.
        display_ = display;
        context_ = context;
        surface_ = surface;
        description_ = surfaceless ? "surfaceless" : "pbuffer";
    }
    if (!context_) {
        *error = "no EGL display offers an OpenGL ES 3.0 context (tried surfaceless and pbuffer)";
        return false;
    }
    if (const GLubyte* r = glGetString(GL_RENDERER)) description_ += std::string(", ") + (const char*)r;
    // The size must be stored before create_storage(), which allocates from these members and
    // leaves its framebuffer bound for the completeness check.
    width_ = width;
    height_ = height;
    create_storage();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "framebuffer incomplete";
        return false;
    }
    return true;
#endif
}

// Deleting GL objects needs their context current, so it is bound first, then unbound before being
// destroyed. A null display means init() never got a context and there is nothing to release.
OffscreenContext::~OffscreenContext() {
    if (!display_) return;
    make_current();
    destroy_storage();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    eglReleaseThread();
    // No eglTerminate: Mesa unloads its driver there and loses track of a few of its own allocations,
    // which the leak checker then reports against us. The display is reused by the next create.
}

void OffscreenContext::make_current() {
    eglMakeCurrent(display_, surface_, surface_, context_);
}

// Needs the context current and width_ and height_ set. Depth and stencil share one packed buffer,
// hence the combined attachment point. The framebuffer stays bound with a viewport covering it,
// ready for drawing.
void OffscreenContext::create_storage() {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_rb_);
    glGenRenderbuffers(1, &depth_rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
    glViewport(0, 0, width_, height_);
}

void OffscreenContext::destroy_storage() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_rb_) glDeleteRenderbuffers(1, &color_rb_);
    if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
    // Zeroed names make a second call skip the deletes.
    fbo_ = color_rb_ = depth_rb_ = 0;
}

void OffscreenContext::resize(int width, int height) {
    // A non-positive size is ignored and the old storage stays. An unchanged size keeps the
    // picture too, while a real change discards it.
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    make_current();
    destroy_storage();
    width_ = width;
    height_ = height;
    create_storage();
}

// Returns tightly packed RGBA rows, bottom row first as GL delivers them; 640x480 gives 1,228,800
// bytes. The context must already be current, and the framebuffer is left bound.
std::vector<uint8_t> OffscreenContext::read_pixels() const {
    // Widening the first factor makes the whole product size_t, so it cannot overflow int.
    std::vector<uint8_t> pixels(size_t(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool OffscreenContext::screenshot(const std::string& path, std::string* error) const {
    std::vector<uint8_t> pixels = read_pixels();
    return write_png(path, width_, height_, pixels.data(), true, error);
}

bool write_png(const std::string& path, int width, int height, const uint8_t* rgba, bool bottom_up,
               std::string* error) {
    // Logs even when the caller passed no error string, and returns false so that callers can
    // return its result directly.
    auto fail = [&](const std::string& reason) {
        log_error("screenshot: cannot write " + path + ": " + reason);
        if (error) *error = "cannot write " + path + ": " + reason;
        return false;
    };
    const int stride = width * 4;
    // For a bottom-up 2x3 picture the stride is 8 and this points at byte 16; stepping by -8 then
    // reads the rows at 16, 8 and 0.
    const uint8_t* first = bottom_up ? rgba + size_t(height - 1) * stride : rgba;
    // Encode in memory, then write and close the file with every step checked: the encoder's own file
    // writer ignores short writes, so a full disk would pass as a written picture.
    std::vector<uint8_t> png;
    auto append = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // A negative stride walks the rows from the last one up, which flips the image without a copy.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, first, bottom_up ? -stride : stride))
        return fail("the picture could not be encoded");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    // The flush pushes buffered bytes out, so a failed write shows up here. The reason is saved
    // next, because fclose may change errno.
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    const int write_errno = errno;
    // fclose stands first in the condition so that the file is closed even after a failed write.
    // The message uses the saved errno for a write failure and the current one when only closing
    // failed.
    if (std::fclose(f) != 0 || !written) return fail(std::strerror(written ? errno : write_errno));
    return true;
}

}  // namespace eng

// OpenGL ES 3.0 backend.
//
// The frame is recorded and drawn at end_frame (see renderer.h), so an unchanged frame costs only its
// fingerprint and a shadow map whose casters and light stand still is reused. The shadow map's size
// follows the frame's (the next power of two of its longer side, 512 to 2048): a larger map only costs
// fill on a software rasteriser.
//
// Every 3D pass is instanced: FramePlan groups items by mesh, the instance data of the whole call goes
// into one stream buffer, and each batch points the per-instance attributes at its range (GLES 3 has no
// base-instance draw, so the attribute offsets move instead).
//
// Lighting: key light with a shadow map (3×3 PCF over hardware-filtered depth compares), hemispherical
// ambient, a rim term and a small Blinn-Phong highlight. A mesh may carry gloss and emission per vertex
// (merged parts, see mesh_group.h) and baked shares of the key light and ambient that reach each vertex.
// Outlines are inverted hulls pushed out in clip space along welded (smooth) normals, so they keep a constant
// pixel width at any distance and show no gaps at hard edges.
#include "engine/render/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/frame_plan.h"

namespace eng {

namespace {

// ---------------------------------------------------------------------------------------------------------
// Shaders

constexpr const char* kInstanceInputs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_smooth_normal;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
layout(location = 8) in vec4 i_color;
layout(location = 9) in vec4 i_outline_color;
layout(location = 10) in vec4 i_params;
layout(location = 11) in vec4 i_n0;
layout(location = 12) in vec4 i_n1;
layout(location = 13) in vec4 i_n2;
layout(location = 14) in vec4 a_surface;
)";

// Has no #version line because instanced_vs puts one in front together with the inputs. The normal
// is left unnormalised here, as interpolation would change its length anyway; the fragment shader
// normalises it.
constexpr const char* kLitVs = R"(
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_light_pos;
out vec4 v_params;
out vec2 v_bake;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = m * vec4(a_pos, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_n0.xyz, i_n1.xyz, i_n2.xyz) * a_normal;
    v_color = i_color * a_color;
    v_light_pos = u_light_view_proj * world;
    // A merged mesh carries each part's gloss and emission in its vertices (negative: the item's own).
    v_params = vec4(i_params.x, a_surface.x < 0.0 ? i_params.y : a_surface.x,
                    a_surface.y < 0.0 ? i_params.z : a_surface.y, i_params.w);
    v_bake = a_surface.zw;
    gl_Position = u_view_proj * world;
}
)";

// lit_share averages nine depth compares, so six lit taps give 0.67; points outside the map count
// as lit. Its bias shrinks as the surface turns to the light, 0.0026 at ndl 0.5, because grazing
// surfaces shadow themselves more easily. Gloss both sharpens and strengthens the highlight: at
// 0.5 the exponent is 46 and the strength 0.205. Emission blends towards the plain base colour,
// which at 1 ignores the lighting altogether.
constexpr const char* kLitFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
uniform vec3 u_to_light;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_rim;
uniform vec3 u_camera_pos;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadows_on;
uniform float u_shadow_texel;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_light_pos;
in vec4 v_params;
in vec2 v_bake;
out vec4 o_color;

float lit_share(float ndl) {
    if (u_shadows_on < 0.5 || v_params.w < 0.5) return 1.0;
    vec3 p = v_light_pos.xyz / v_light_pos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.004, 0.0012, ndl);
    float sum = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            sum += texture(u_shadow_map, vec3(p.xy + vec2(float(i), float(j)) * u_shadow_texel * 1.5, p.z - bias));
    return sum / 9.0;
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_camera_pos - v_world);
    float ndl = max(dot(n, u_to_light), 0.0);
    float lit = lit_share(ndl) * v_bake.x;
    vec3 base = v_color.rgb;
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5) * v_bake.y;
    float gloss = v_params.y;
    vec3 h = normalize(u_to_light + v);
    float specular = pow(max(dot(n, h), 0.0), mix(12.0, 80.0, gloss)) * mix(0.06, 0.35, gloss) * lit;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 color = base * (ambient + u_light_color * ndl * lit) + u_light_color * specular + u_rim * rim * 0.6;
    color = mix(color, base, v_params.z);
    o_color = vec4(clamp(color, 0.0, 1.0), v_color.a);
}
)";

// Projects the normal to a pixel direction, then moves the vertex by the width: 3 at a height of
// 480 is 1.5 pixels. The factor 2 / u_viewport turns pixels into normalised device units, and
// clip.w cancels the later perspective divide. A normal pointing straight along the view has no
// screen direction, so its vertex stays put.
constexpr const char* kOutlineVs = R"(
uniform mat4 u_view_proj;
uniform vec2 u_viewport;
out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 clip = u_view_proj * m * vec4(a_pos, 1.0);
    vec3 world_n = normalize(mat3(i_n0.xyz, i_n1.xyz, i_n2.xyz) * a_smooth_normal);
    vec4 clip_n = u_view_proj * vec4(world_n, 0.0);
    vec2 dir = clip_n.xy * u_viewport;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(0.0);
    float width_px = i_params.x * u_viewport.y / 960.0;
    clip.xy += dir * width_px * 2.0 / u_viewport * clip.w;
    v_color = i_outline_color;
    gl_Position = clip;
}
)";

constexpr const char* kOutlineFs = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Must transform positions as the lit shader computes v_light_pos, or the compared depths would
// not belong to the same points.
constexpr const char* kShadowVs = R"(
uniform mat4 u_light_view_proj;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    gl_Position = u_light_view_proj * m * vec4(a_pos, 1.0);
}
)";

// Writes no colour: the shadow framebuffer has only a depth attachment.
constexpr const char* kShadowFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Maps pixels with the origin at the bottom left to clip space: on a screen 800 wide, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5.
constexpr const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// An alpha-only texture is stored in the red channel, so mode 2 takes r as the alpha and leaves
// the colour to the quad.
constexpr const char* kUiFs = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
uniform int u_mode;  // 0 plain colour, 1 RGBA texture, 2 alpha-only texture
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 t = vec4(1.0);
    if (u_mode == 1) t = texture(u_texture, v_uv);
    else if (u_mode == 2) t = vec4(1.0, 1.0, 1.0, texture(u_texture, v_uv).r);
    o_color = v_color * t;
}
)";

// Returns 0 with the driver's log in *error on failure, so error must not be null. The caller owns
// the returned shader.
GLuint compile(GLenum type, const std::string& source, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const std::string& vs, const std::string& fs, std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // The vertex shader did compile, so it has to be released on this path.
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program is gone, so both
    // result paths below are covered.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        *error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// GLSL ES wants #version on the very first line, so it is added here, ahead of the shared inputs.
std::string instanced_vs(const char* body) {
    return std::string("#version 300 es\n") + kInstanceInputs + body;
}

// ---------------------------------------------------------------------------------------------------------
// Resources

struct Vertex {
    glm::vec3 pos;
    glm::vec3 normal;
    glm::vec4 color;
    // Read only by the outline shader; lighting uses normal.
    glm::vec3 smooth_normal;
    // x gloss and y emission, where a negative value falls back to the item's own; z scales the
    // key light and w the ambient.
    glm::vec4 surface;
};

// Plain GL names without a destructor, so copying into the map is harmless; destroy_mesh and the
// renderer's destructor release them.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
    glm::vec3 lo{0}, hi{0};  // bounds, for fitting the shadow map
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    uint64_t version = 1;  // moves on every update, so a frame showing the texture is drawn again
};

// Positions are in pixels; flush_quads writes six of these for each quad.
struct UiVertex {
    glm::vec2 pos;
    glm::vec2 uv;
    glm::vec4 color;
};

// Normals averaged over every vertex at the same position, for pushing outline hulls out without gaps.
std::vector<glm::vec3> welded_normals(const MeshData& data) {
    // Positions are compared on a grid of 1/10000 unit, so tiny rounding differences still weld:
    // 0.12341 and 0.12344 both give 1234.
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            // Collisions cost only time, since Key's equality decides what is welded.
            return size_t(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
        }
    };
    std::unordered_map<Key, glm::vec3, Hash> sum;
    auto key = [](glm::vec3 p) {
        return Key{int64_t(std::llround(p.x * 1e4)), int64_t(std::llround(p.y * 1e4)),
                   int64_t(std::llround(p.z * 1e4))};
    };
    // At a cube corner the three face normals add up to (1, 1, 1), so after normalising all three
    // copies of the vertex move the same way.
    for (size_t i = 0; i < data.positions.size(); ++i) sum[key(data.positions[i])] += data.normals[i];
    std::vector<glm::vec3> out(data.positions.size());
    for (size_t i = 0; i < out.size(); ++i) {
        glm::vec3 s = sum[key(data.positions[i])];
        // Opposite normals, as on the two sides of a thin sheet, can cancel out; normalising a
        // zero sum would give NaN, so the vertex keeps its own normal.
        out[i] = glm::length(s) > 1e-6f ? glm::normalize(s) : data.normals[i];
    }
    return out;
}

constexpr int kShadowMin = 512, kShadowMax = 2048;

// Doubles until the longer side fits: 960x540 gives 1024, 1280x720 gives 2048, and larger frames
// stay at 2048.
int shadow_size_for(int width, int height) {
    int size = kShadowMin;
    while (size < std::max(width, height) && size < kShadowMax) size *= 2;
    return size;
}

// Call init first, then begin_frame, the draw calls and end_frame for each frame. The draw calls
// only record; end_frame does the GL work. Meshes and textures can change in between, and the
// picture uses their state at end_frame. The GL context has to be current for the destructor too.
class GlRenderer final : public Renderer {
public:
    bool init(std::string* error);
    ~GlRenderer() override;

    MeshId create_mesh(const MeshData& data) override;
    void destroy_mesh(MeshId mesh) override;
    TextureId create_texture(int width, int height, TextureFormat format, const uint8_t* pixels) override;
    void update_texture(TextureId texture, int x, int y, int width, int height,
                        const uint8_t* pixels) override;
    void destroy_texture(TextureId texture) override;

    void begin_frame(int width, int height, glm::vec4 clear_color) override;
    void draw_3d(const RenderCamera& camera, std::span<const DrawItem> items,
                 const DirectionalLight& light) override;
    void draw_2d(std::span<const Quad2D> quads) override;
    void end_frame() override;
    std::vector<uint8_t> read_pixels(int x, int y, int width, int height) override;
    // Only stored; the next end_frame or read_pixels uses it. 0 is the context's default
    // framebuffer.
    void set_target_framebuffer(uint32_t framebuffer) override { target_ = framebuffer; }

private:
    void draw_batches(const std::vector<Batch>& batches, bool honour_winding);
    void point_instances(uint32_t first);
    glm::mat4 fit_shadow(const FramePlan& plan, glm::vec3 light_dir) const;
    void size_shadow_map(int size);
    void draw_pass(const Pass3D& pass);
    void flush_quads();
    void copy_layer(bool to_layer);

    GLuint lit_ = 0, outline_ = 0, shadow_ = 0, ui_ = 0;  // programs
    GLuint instance_vbo_ = 0;
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    GLuint layer_fbo_ = 0, layer_tex_ = 0;  // the last 3D image, for frames where only the interface changed
    int layer_width_ = 0, layer_height_ = 0;
    uint64_t layer_signature_ = 0;      // scene signature of the image in the layer; 0 = none
    int shadow_size_ = 0;               // texels a side of the shadow map
    uint64_t shadow_signature_ = 0;     // of the casters in the map; 0 = nothing drawn yet
    glm::mat4 shadow_view_proj_{1.0f};  // the light's view and projection the map was drawn with
    GLuint ui_vao_ = 0, ui_vbo_ = 0;
    uint32_t target_ = 0;
    int width_ = 0, height_ = 0;
    // Where the 3D passes draw: the target at full size, or, with a scene scale below 1, a smaller
    // framebuffer of its own (colour and depth) that is then stretched over the target.
    uint32_t scene_target_ = 0;
    // Set by end_frame before any pass is drawn. The shadow map size, the viewport and the outline
    // width follow these, not the full frame size.
    int scene_width_ = 0, scene_height_ = 0;
    GLuint scaled_fbo_ = 0, scaled_tex_ = 0, scaled_depth_ = 0;
    int scaled_width_ = 0, scaled_height_ = 0;
    uint64_t scaled_signature_ = 0;  // scene signature of the image in the scaled framebuffer; 0 = none
    void draw_scaled_scene(uint64_t scene);

    std::unordered_map<MeshId, GpuMesh> meshes_;
    std::unordered_map<TextureId, GpuTexture> textures_;
    MeshId next_mesh_ = 1;
    TextureId next_texture_ = 1;
    FrameRecord frame_;  // what the frame draws, collected for end_frame
};

// Stops at the first failure and leaves whatever it had made to the destructor, which skips names
// that are still 0.
bool GlRenderer::init(std::string* error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Any 3.x version is accepted; a null string is reported as having no context.
    if (!version || !std::strstr(version, "OpenGL ES 3")) {
        *error = std::string("needs an OpenGL ES 3 context, got ") + (version ? version : "none");
        return false;
    }
    if (!(lit_ = link(instanced_vs(kLitVs), kLitFs, error))) return false;
    if (!(outline_ = link(instanced_vs(kOutlineVs), kOutlineFs, error))) return false;
    if (!(shadow_ = link(instanced_vs(kShadowVs), kShadowFs, error))) return false;
    if (!(ui_ = link(kUiVs, kUiFs, error))) return false;

    glGenBuffers(1, &instance_vbo_);

    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // Starts at the smallest size; size_shadow_map reallocates it when a frame needs more.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMin, kShadowMin, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    shadow_size_ = kShadowMin;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A sampler2DShadow needs compare mode, otherwise its lookups are undefined. With LEQUAL a
    // lookup gives 1 where the point is no farther from the light than the stored depth, meaning
    // lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so colour drawing and reading are switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "shadow framebuffer incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    // The vertex array remembers these pointers and their buffer, so flush_quads can replace the
    // buffer's contents without setting the attributes again.
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
    glBindVertexArray(0);
    return true;
}

// Meshes and textures still in the maps are released here, so callers need not destroy each one
// first.
GlRenderer::~GlRenderer() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (GLuint p : {lit_, outline_, shadow_, ui_})
        if (p) glDeleteProgram(p);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    if (layer_fbo_) glDeleteFramebuffers(1, &layer_fbo_);
    if (layer_tex_) glDeleteTextures(1, &layer_tex_);
    if (scaled_fbo_) glDeleteFramebuffers(1, &scaled_fbo_);
    if (scaled_tex_) glDeleteTextures(1, &scaled_tex_);
    if (scaled_depth_) glDeleteRenderbuffers(1, &scaled_depth_);
    if (ui_vao_) glDeleteVertexArrays(1, &ui_vao_);
    if (ui_vbo_) glDeleteBuffers(1, &ui_vbo_);
}

MeshId GlRenderer::create_mesh(const MeshData& data) {
    // A rejected mesh is logged and returned as id 0, which plan_frame skips, so using the result
    // draws nothing.
    if (std::string why = data.validate(); !why.empty() || data.indices.empty()) {
        log_error("create_mesh: " + (why.empty() ? std::string("no triangles") : why));
        return 0;
    }
    const std::vector<glm::vec3> smooth = welded_normals(data);
    std::vector<Vertex> verts(data.positions.size());
    // Colours and surfaces are optional. White leaves the item's colour unchanged, because the
    // shader multiplies the two.
    for (size_t i = 0; i < verts.size(); ++i)
        verts[i] = {data.positions[i], data.normals[i],
                    data.colors.empty() ? glm::vec4(1.0f) : data.colors[i], smooth[i],
                    data.surfaces.empty() ? kPlainSurface : data.surfaces[i]};
    GpuMesh m;
    m.index_count = GLsizei(data.indices.size());
    m.lo = data.bounds_min();
    m.hi = data.bounds_max();
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(Vertex), verts.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so it must happen while m.vao
    // is bound and stay in place until that is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint32_t), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, smooth_normal));
    glEnableVertexAttribArray(14);
    glVertexAttribPointer(14, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, surface));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // Divisor 1 advances these once per instance: 4 to 7 the matrix, 8 to 10 colour, outline
    // colour and params, 11 to 13 the normal matrix. Their pointers are left to point_instances,
    // since the offsets change with each batch.
    for (GLuint loc = 4; loc <= 13; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    // Ids count up and are not handed out again after destroy_mesh, so an old fingerprint cannot
    // match a new mesh under a reused id.
    MeshId id = next_mesh_++;
    meshes_.emplace(id, m);
    return id;
}

void GlRenderer::destroy_mesh(MeshId mesh) {
    auto it = meshes_.find(mesh);
    // Unknown ids, including 0, are ignored. If the frame being recorded still names a mesh
    // destroyed here, draw_batches passes over it.
    if (it == meshes_.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
}

// Returns 0 for a refused size, and quads with texture 0 are drawn in plain colour. With null
// pixels GL allocates the texture but leaves its contents undefined.
TextureId GlRenderer::create_texture(int width, int height, TextureFormat format, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        log_error("create_texture: bad size " + std::to_string(width) + "x" + std::to_string(height));
        return 0;
    }
    GpuTexture t{0, width, height, format};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows are tightly packed. With GL's default alignment of 4, an Alpha8 row 5 pixels wide would
    // be read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == TextureFormat::Alpha8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // There are no mipmaps, so the default minifying filter, which expects them, would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureId id = next_texture_++;
    textures_.emplace(id, t);
    return id;
}

void GlRenderer::update_texture(TextureId texture, int x, int y, int width, int height,
                                const uint8_t* pixels) {
    auto it = textures_.find(texture);
    // A rectangle that reaches outside the texture is dropped whole, not cropped, and the version
    // stays as it was.
    if (it == textures_.end() || !pixels || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > it->second.width || y + height > it->second.height)
        return;
    glBindTexture(GL_TEXTURE_2D, it->second.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool alpha = it->second.format == TextureFormat::Alpha8;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
    // The id stays the same, so without this the frame's fingerprint would match and the new
    // pixels would not appear.
    ++it->second.version;
}

void GlRenderer::destroy_texture(TextureId texture) {
    // A frame that still shows the id gets version 0 in its fingerprint, so it is redrawn, with
    // the quad in plain colour.
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
}

// Touches no GL state: the size and clear colour take effect in end_frame.
void GlRenderer::begin_frame(int width, int height, glm::vec4 clear_color) {
    stats_ = FrameStats{};
    width_ = width;
    height_ = height;
    frame_.begin(width, height, clear_color);
}

// Needs the mesh's vertex array and instance_vbo_ bound, as glVertexAttribPointer records both. An
// instance takes 160 bytes, so first = 3 starts at byte 480.
void GlRenderer::point_instances(uint32_t first) {
    const size_t stride = sizeof(InstanceData);
    const size_t base = size_t(first) * stride;
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(InstanceData, outline_color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(InstanceData, params)));
    // The normal columns follow 28 floats, or 112 bytes, into an instance; for first = 3 location
    // 11 reads from byte 592.
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(11 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(InstanceData, normal) + c * sizeof(glm::vec4)));
}

// honour_winding: set the front face per batch (mirrored batches flip it); the shadow pass culls nothing.
void GlRenderer::draw_batches(const std::vector<Batch>& batches, bool honour_winding) {
    for (const Batch& b : batches) {
        auto it = meshes_.find(b.mesh);
        // The mesh may have been destroyed after the plan was made.
        if (it == meshes_.end()) continue;
        // Unmirrored meshes wind clockwise here, the opposite of GL's default.
        if (honour_winding) glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glBindVertexArray(it->second.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        point_instances(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, it->second.index_count, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.count));
        ++stats_.draw_calls;
    }
}

// An orthographic light view around every item of the plan (each is in the opaque or the transparent
// list exactly once).
glm::mat4 GlRenderer::fit_shadow(const FramePlan& plan, glm::vec3 dir) const {
    // Starts inside out, so the first corner sets both ends. If no mesh is found it stays that
    // way, which the check after the loops uses.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto* list : {&plan.opaque, &plan.transparent})
        for (const Batch& b : *list) {
            auto it = meshes_.find(b.mesh);
            if (it == meshes_.end()) continue;
            for (uint32_t i = b.first; i < b.first + b.count; ++i)
                for (int c = 0; c < 8; ++c) {
                    // The three bits of c pick a corner of the mesh's box: c = 5 takes the high x,
                    // the low y and the high z.
                    glm::vec3 corner((c & 1) ? it->second.hi.x : it->second.lo.x,
                                     (c & 2) ? it->second.hi.y : it->second.lo.y,
                                     (c & 4) ? it->second.hi.z : it->second.lo.z);
                    // All eight corners are transformed, because after a rotation any of them can
                    // become an extreme of the world box.
                    glm::vec3 w = glm::vec3(plan.instances[i].model * glm::vec4(corner, 1.0f));
                    lo = glm::min(lo, w);
                    hi = glm::max(hi, w);
                }
        }
    // Nothing to fit around, and the values below would be meaningless.
    if (lo.x > hi.x) return glm::mat4(1.0f);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    // Half the diagonal gives a sphere around the box, which covers it from any light direction: a
    // 6x8x0 box has radius 5. The minimum keeps the projection from collapsing for a single point.
    const float radius = std::max(glm::length(hi - lo) * 0.5f, 0.01f);
    // An up vector parallel to the view direction leaves lookAt undefined, so a nearly vertical
    // light uses z instead.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands two radii back, so the items lie between one and three radii away, and the
    // planes at 0.5 and 3.5 leave a margin. With radius 5 that is items from 5 to 15 and planes at
    // 2.5 and 17.5.
    const glm::mat4 view = glm::lookAtLH(centre - dir * (radius * 2.0f), centre, up);
    const glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    return proj * view;
}

void GlRenderer::draw_3d(const RenderCamera& camera, std::span<const DrawItem> items,
                         const DirectionalLight& light) {
    Pass3D& pass = frame_.passes.emplace_back();
    // Planned at once, so the caller's items need not outlive this call.
    plan_frame(camera, items, light.shadows, &pass.plan);
    stats_.items_3d += pass.plan.items;
    pass.camera = camera;
    pass.light = light;
    // Normalising a zero vector would give NaN, so a missing direction becomes straight down.
    if (glm::length(pass.light.direction) < 1e-6f) pass.light.direction = glm::vec3(0, -1, 0);
    // Done before the fingerprints are taken, so (0, -2, 0) and (0, -1, 0) count as the same
    // light.
    pass.light.direction = glm::normalize(pass.light.direction);
}

void GlRenderer::size_shadow_map(int size) {
    if (size == shadow_size_) return;
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // Same texture name, so the framebuffer attachment and the sampling parameters stay valid.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    shadow_size_ = size;
    // The new storage has undefined contents, so the old signature must not match it.
    shadow_signature_ = 0;
}

// Expects its target bound and cleared, with the viewport and the scene_ fields set. Draws the
// shadow map if it is out of date, then opaque items, outlines and transparent items, in that
// order because the later ones test against the depth already written.
void GlRenderer::draw_pass(const Pass3D& pass) {
    const FramePlan& plan = pass.plan;
    if (plan.instances.empty()) return;
    // An outlined item counts twice, once for its hull. Four instances of a mesh with 36 indices
    // add 4 * 36 / 3 = 48 triangles.
    for (const auto* list : {&plan.opaque, &plan.transparent, &plan.outline})
        for (const Batch& b : *list)
            if (auto it = meshes_.find(b.mesh); it != meshes_.end())
                stats_.triangles += int(b.count) * it->second.index_count / 3;

    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // Allocating with null first lets the driver give fresh storage instead of waiting for earlier
    // draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, plan.instances.size() * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, plan.instances.size() * sizeof(InstanceData), plan.instances.data());

    const glm::vec3 dir = pass.light.direction;
    // A reference on purpose: when the map is fitted again below, the uniforms that follow see the
    // new matrix.
    const glm::mat4& light_vp = shadow_view_proj_;
    // Receivers without any caster need no map, so the lit shader is told to skip the lookup.
    const bool shadows = plan.any_receiver && !plan.shadow.empty();

    // Set again for each pass, because flush_quads leaves depth testing and culling off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    if (shadows) {
        // The size has to be settled before the signature, which includes it; changing the size
        // also clears the stored one.
        size_shadow_map(shadow_size_for(scene_width_, scene_height_));
        const uint64_t signature = shadow_signature(pass, shadow_size_);
        // There is one map for all passes, so it is reused only if the last shadowed pass drawn
        // had the same signature. Two passes with different casters redraw it in turn.
        if (signature != shadow_signature_) {
            shadow_signature_ = signature;
            shadow_view_proj_ = fit_shadow(plan, dir);
            stats_.shadow_redrawn = true;
            glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
            glViewport(0, 0, shadow_size_, shadow_size_);
            // glClear obeys the depth mask, so with writes off the old depths would remain.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Both faces cast: thin or open shapes still shadow, and the offset keeps lit faces from
            // self-shadowing.
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth away from the light, by more on steep slopes.
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(shadow_);
            glUniformMatrix4fv(glGetUniformLocation(shadow_, "u_light_view_proj"), 1, GL_FALSE,
                               glm::value_ptr(light_vp));
            draw_batches(plan.shadow, false);
            for (const Batch& b : plan.shadow)
                if (auto it = meshes_.find(b.mesh); it != meshes_.end())
                    stats_.shadow_triangles += int(b.count) * it->second.index_count / 3;
            glDisable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_CULL_FACE);
            // The map was drawn into another framebuffer with its own viewport, so both go back
            // before the colour passes.
            glBindFramebuffer(GL_FRAMEBUFFER, scene_target_);
            glViewport(0, 0, scene_width_, scene_height_);
        }
    }

    const RenderCamera& camera = pass.camera;
    const DirectionalLight& light = pass.light;
    const glm::mat4 view_proj = camera.projection * camera.view;
    glUseProgram(lit_);
    glUniformMatrix4fv(glGetUniformLocation(lit_, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniformMatrix4fv(glGetUniformLocation(lit_, "u_light_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(light_vp));
    // light.direction is the way the light travels; the shader wants the vector towards it.
    glUniform3fv(glGetUniformLocation(lit_, "u_to_light"), 1, glm::value_ptr(-dir));
    glUniform3fv(glGetUniformLocation(lit_, "u_light_color"), 1, glm::value_ptr(light.color));
    glUniform3fv(glGetUniformLocation(lit_, "u_sky"), 1, glm::value_ptr(light.ambient));
    glUniform3fv(glGetUniformLocation(lit_, "u_ground"), 1, glm::value_ptr(light.ground));
    glUniform3fv(glGetUniformLocation(lit_, "u_rim"), 1, glm::value_ptr(light.rim));
    glUniform3fv(glGetUniformLocation(lit_, "u_camera_pos"), 1, glm::value_ptr(camera.position));
    glUniform1f(glGetUniformLocation(lit_, "u_shadows_on"), shadows ? 1.0f : 0.0f);
    // One texel in texture coordinates, 1/1024 for a 1024 map; the filter steps 1.5 of these
    // between taps.
    glUniform1f(glGetUniformLocation(lit_, "u_shadow_texel"), 1.0f / float(shadow_size_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glUniform1i(glGetUniformLocation(lit_, "u_shadow_map"), 0);

    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    draw_batches(plan.opaque, true);

    if (!plan.outline.empty()) {
        glUseProgram(outline_);
        glUniformMatrix4fv(glGetUniformLocation(outline_, "u_view_proj"), 1, GL_FALSE,
                           glm::value_ptr(view_proj));
        glUniform2f(glGetUniformLocation(outline_, "u_viewport"), float(scene_width_), float(scene_height_));
        // With front faces culled only the far side of the enlarged hull is drawn, and the item's
        // own depth hides it except for the rim that sticks out.
        glCullFace(GL_FRONT);
        draw_batches(plan.outline, true);
        glCullFace(GL_BACK);
    }

    if (!plan.transparent.empty()) {
        glUseProgram(lit_);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that a solid target stays solid: at alpha 0.5 it becomes
        // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test stays on, so opaque items still hide these, but transparent ones do not
        // block each other.
        glDepthMask(GL_FALSE);
        draw_batches(plan.transparent, true);
        // Later clears depend on the mask being on again.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Back to GL's default winding, and no vertex array left bound that later buffer bindings
    // could alter.
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Several calls in a frame add up in order, so later quads cover earlier ones.
void GlRenderer::draw_2d(std::span<const Quad2D> quads) {
    frame_.quads.insert(frame_.quads.end(), quads.begin(), quads.end());
}

// Puts all quads into one buffer and draws each run as a range of it. Works on the real target at
// full size, so the interface stays sharp when the scene is scaled down.
void GlRenderer::flush_quads() {
    const std::vector<Quad2D>& quads = frame_.quads;
    if (quads.empty()) return;
    std::vector<UiVertex> verts;
    verts.reserve(quads.size() * 6);
    for (const Quad2D& q : quads) {
        // rect holds a corner and a size, while uv holds two opposite corners, so only rect needs
        // adding up.
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
        const UiVertex a{{x0, y0}, {q.uv.x, q.uv.y}, q.color}, b{{x1, y0}, {q.uv.z, q.uv.y}, q.color};
        const UiVertex c{{x1, y1}, {q.uv.z, q.uv.w}, q.color}, d{{x0, y1}, {q.uv.x, q.uv.w}, q.color};
        // Two triangles sharing the diagonal from a to c. Culling is off below, so a quad with a
        // negative size still shows.
        verts.insert(verts.end(), {a, b, c, a, c, d});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_);
    glUniform2f(glGetUniformLocation(ui_, "u_screen"), float(width_), float(height_));
    glUniform1i(glGetUniformLocation(ui_, "u_texture"), 0);
    const GLint mode_loc = glGetUniformLocation(ui_, "u_mode");
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(UiVertex), verts.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const QuadRun& run : plan_quads(quads)) {
        int mode = 0;
        // Texture 0 and destroyed textures are not in the map, so their quads fall back to plain
        // colour.
        if (auto it = textures_.find(run.texture); it != textures_.end()) {
            glBindTexture(GL_TEXTURE_2D, it->second.id);
            mode = it->second.format == TextureFormat::Alpha8 ? 2 : 1;
        }
        glUniform1i(mode_loc, mode);
        if (run.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Whole pixels are needed, so the origin rounds down and the size up: x 10.4 and width
            // 20.2 become 10 and 21. Negative sizes turn into 0, since GL rejects them and would
            // keep the previous rectangle.
            glScissor(GLint(std::floor(run.clip.x)), GLint(std::floor(run.clip.y)),
                      GLsizei(std::max(0.0f, std::ceil(run.clip.z))),
                      GLsizei(std::max(0.0f, std::ceil(run.clip.w))));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Quad n starts at vertex 6n, so a run with first 3 and count 2 draws vertices 18 to 29.
        glDrawArrays(GL_TRIANGLES, GLint(run.first * 6), GLsizei(run.count * 6));
        ++stats_.draw_calls;
        stats_.triangles += int(run.count) * 2;
    }
    // A scissor left on would cut off later clears and blits.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Compares fingerprints from the cheapest outcome up: an unchanged frame returns without drawing,
// an unchanged 3D image is copied back, and otherwise the passes are drawn. The quads then go on
// top in either drawing case.
void GlRenderer::end_frame() {
    stats_.quads_2d = int(frame_.quads.size());
    const auto texture_version = [this](TextureId t) {
        auto it = textures_.find(t);
        // Texture versions start at 1, so 0 stands for a texture that does not exist.
        return it == textures_.end() ? uint64_t(0) : it->second.version;
    };
    const auto has_mesh = [this](MeshId m) { return meshes_.count(m) != 0; };
    if (!needs_drawing(frame_.signature(texture_version, has_mesh))) {
        stats_.redrawn = false;
        return;
    }
    const uint64_t scene = frame_.scene_signature(has_mesh);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    // Scissoring would also limit the clears and blits that follow.
    glDisable(GL_SCISSOR_TEST);
    scene_target_ = target_;
    scene_width_ = width_;
    scene_height_ = height_;
    // At scale 0.5 a 1280x720 frame gives 640x360. The minimum of 1 keeps tiny frames from
    // rounding down to an empty framebuffer.
    const int scaled_w = std::max(1, int(std::lround(float(width_) * scene_scale_)));
    const int scaled_h = std::max(1, int(std::lround(float(height_) * scene_scale_)));
    // Both sides have to shrink; a scale of 1 or more, or a frame one pixel wide, is drawn
    // straight into the target.
    if (scaled_w < width_ && scaled_h < height_) {
        scene_width_ = scaled_w;
        scene_height_ = scaled_h;
        draw_scaled_scene(scene);
    } else if (skip_unchanged_ && scene == layer_signature_ && layer_width_ == width_ &&
               layer_height_ == height_) {
        copy_layer(false);
    } else {
        stats_.scene_redrawn = true;
        glDepthMask(GL_TRUE);
        glClearColor(frame_.clear.x, frame_.clear.y, frame_.clear.z, frame_.clear.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Pass3D& pass : frame_.passes) draw_pass(pass);
        if (skip_unchanged_) {
            // Taken before the quads are drawn, so the stored image holds the scene without the
            // interface.
            copy_layer(true);
            layer_signature_ = scene;
        }
    }
    flush_quads();
    // Hands the commands to the driver without waiting for them to finish.
    glFlush();
}

// The 3D passes into the scaled framebuffer (made or resized on the way; kept when the scene is the one
// it holds), then stretched over the whole target, which is cleared first (see copy_layer).
void GlRenderer::draw_scaled_scene(uint64_t scene) {
    if (scaled_width_ != scene_width_ || scaled_height_ != scene_height_) {
        if (!scaled_fbo_) glGenFramebuffers(1, &scaled_fbo_);
        // glTexStorage2D fixes a texture's size for good, so a resize needs a new texture; the
        // renderbuffer below can simply be given new storage.
        if (scaled_tex_) glDeleteTextures(1, &scaled_tex_);
        if (!scaled_depth_) glGenRenderbuffers(1, &scaled_depth_);
        glGenTextures(1, &scaled_tex_);
        glBindTexture(GL_TEXTURE_2D, scaled_tex_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, scene_width_, scene_height_);
        glBindRenderbuffer(GL_RENDERBUFFER, scaled_depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, scene_width_, scene_height_);
        glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaled_tex_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_depth_);
        scaled_width_ = scene_width_;
        scaled_height_ = scene_height_;
        // The new storage holds no image yet, so the test below must not find a match.
        scaled_signature_ = 0;
    }
    if (!skip_unchanged_ || scene != scaled_signature_) {
        stats_.scene_redrawn = true;
        // draw_pass binds scene_target_ again after a shadow map, so it has to name this
        // framebuffer or the passes would continue in the real target.
        scene_target_ = scaled_fbo_;
        glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo_);
        glViewport(0, 0, scene_width_, scene_height_);
        glDepthMask(GL_TRUE);
        glClearColor(frame_.clear.x, frame_.clear.y, frame_.clear.z, frame_.clear.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Pass3D& pass : frame_.passes) draw_pass(pass);
        // Stored even when skipping is off, so the signature keeps describing what the framebuffer
        // holds.
        scaled_signature_ = scene;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    // Linear, because the sizes differ. Only colour is copied, as the quads that follow do not use
    // depth.
    glBlitFramebuffer(0, 0, scene_width_, scene_height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // Sets both the read and the draw binding back to the target.
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Copies the 3D image from the target into the layer (made or resized on the way) or back.
//
// Putting it back clears the target first. A browser's canvas without a preserved drawing buffer is
// cleared after every present, and Chromium does that lazily, at the next clear, draw or read of the
// frame: a blit does not count, so a blit that came first was wiped by the interface's first draw and
// the 3D image came out black. A clear of our own runs the pending one before the blit, in any browser.
void GlRenderer::copy_layer(bool to_layer) {
    // Only the copy into the layer resizes it; end_frame copies back only when the sizes already
    // agree.
    if (to_layer && (layer_width_ != width_ || layer_height_ != height_)) {
        if (!layer_fbo_) glGenFramebuffers(1, &layer_fbo_);
        // Immutable storage again, so a new size means a new texture.
        if (layer_tex_) glDeleteTextures(1, &layer_tex_);
        glGenTextures(1, &layer_tex_);
        glBindTexture(GL_TEXTURE_2D, layer_tex_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_tex_, 0);
        layer_width_ = width_;
        layer_height_ = height_;
    }
    if (!to_layer) {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, to_layer ? target_ : layer_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to_layer ? layer_fbo_ : target_);
    // The sizes are equal, so each pixel maps to exactly one and no filtering is wanted.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Returns RGBA bytes, bottom row first as GL delivers them: 2x3 pixels give 24 bytes. Quads and
// passes recorded since the last end_frame are not in the picture yet.
std::vector<uint8_t> GlRenderer::read_pixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Converting width first makes the whole product size_t, so a large area does not overflow
    // int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

// A GL context must be current on the calling thread. On failure the half-built renderer is
// destroyed here, which releases what init had created.
std::unique_ptr<Renderer> create_gl_renderer(std::string* error) {
    auto r = std::make_unique<GlRenderer>();
    // init writes through its pointer unconditionally on failure, whereas the caller's error may
    // be null, so the text is collected here first.
    std::string message;
    if (!r->init(&message)) {
        if (error) *error = "GL renderer: " + message;
        return nullptr;
    }
    return r;
}

}  // namespace eng

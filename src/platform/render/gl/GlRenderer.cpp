#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/log/Debug.h"

namespace platform {

namespace {

// Attribute locations shared by the programs and the vertex arrays.
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kModel0 = 3, kColor = 7, kEmission = 8;

// Turns on attribute `index` of the bound vertex array and points it into the bound array
// buffer: `count` components of `type` at `offset` in records of `stride` bytes. Bytes are
// colours, read as 0..1. A per-instance attribute steps once per instance.
void Attribute(GLuint index, GLint count, GLenum type, size_t stride, size_t offset, bool perInstance = false) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(offset));
    if (perInstance) glVertexAttribDivisor(index, 1);
}

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to det(M): normals stay normal under
    // non-uniform scale, and the sign keeps them outward under mirroring.
    vec3 c0 = iModel0.xyz, c1 = iModel1.xyz, c2 = iModel2.xyz;
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    float side = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
    vWorld = world.xyz;
    vNormal = cofactor * aNormal * side;
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uTexture;
uniform int uLit;
uniform float uOpaque;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTexture, vUv);
    vec3 color = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, uToLight), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        vec3 toEye = normalize(uCamera - vWorld);
        vec3 halfway = normalize(uToLight + toEye);
        float gloss = vEmission.a;
        float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.5 : 0.0;
        color = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * highlight;
    }
    color += vEmission.rgb;
    float fog = clamp((distance(uCamera, vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog);
    fragColor = vec4(color, mix(base.a, 1.0, uOpaque));
}
)";

const char* kSkyVs = R"(#version 300 es
uniform mat4 uInverseViewProj;
out vec4 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uInverseViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec4 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay.xyz / vRay.w);
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.55)) : mix(uHorizon, uBottom, pow(-dir.y, 0.35));
    // A little noise hides the bands of a slow 8-bit gradient.
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    fragColor = vec4(color + (noise - 0.5) / 255.0, 1.0);
}
)";

// Blob shadows and trails: world-space vertices with a colour and a shape coordinate.
const char* kEffectVs = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kEffectFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform int uShape;
out vec4 fragColor;
void main() {
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.15, 1.0, length(vUv));         // blob: soft disc, uv in [-1, 1]
    } else {
        a = 1.0 - pow(abs(vUv.y * 2.0 - 1.0), 3.0);            // ribbon: soft edges across
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in float iRotation;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUv;
out vec2 vCorner;
out vec4 vColor;
void main() {
    float c = cos(iRotation), s = sin(iRotation);
    vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iCenterSize.w;
    vec4 eye = uView * vec4(iCenterSize.xyz, 1.0);
    eye.xy += corner;
    vUv = aCorner + 0.5;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uProjection * eye;
}
)";

const char* kParticleFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vCorner;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uTextured != 0) {
        c *= texture(uTexture, vUv);
    } else {
        c.a *= 1.0 - smoothstep(0.45, 1.0, length(vCorner));
    }
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
layout(location = 8) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0 shows the picture; mode 1 reads a glyph's distance field (alpha, 0.5 on the
// outline) and turns it into coverage about one screen pixel wide.
const char* kUiFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    float w = max(fwidth(t.a) * 0.7, 1.0 / 255.0);
    float coverage = smoothstep(0.5 - w, 0.5 + w, t.a);
    fragColor = mix(t, vec4(1.0, 1.0, 1.0, coverage), vMode) * vColor;
}
)";

struct InstanceData {
    float model[16];
    float color[4];
    float emission[4];  // rgb emission, a gloss
};
static_assert(sizeof(InstanceData) == 96, "instance layout is shared with the shader");

struct EffectVertex {
    float x, y, z;
    float u, v;
    uint8_t rgba[4];
};
static_assert(sizeof(EffectVertex) == 24, "effect vertex layout");

struct ParticleInstance {
    float x, y, z, size;
    uint8_t rgba[4];
    float rotation;
};
static_assert(sizeof(ParticleInstance) == 24, "particle instance layout");

struct UiVertex {
    float x, y;
    float u, v;
    uint8_t rgba[4];
    float mode;
};
static_assert(sizeof(UiVertex) == 24, "ui vertex layout");

void PackColor(const Color& c, uint8_t out[4]) {
    out[0] = Color::ToByte(c.r);
    out[1] = Color::ToByte(c.g);
    out[2] = Color::ToByte(c.b);
    out[3] = Color::ToByte(c.a);
}

GLuint CompileShader(GLenum type, const char* source, std::string& log) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(shader, sizeof(buffer), &n, buffer);
        log = std::string(buffer, static_cast<size_t>(n));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* name, const char* vs, const char* fs, std::string* error) {
    std::string log;
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, log);
    GLuint f = v ? CompileShader(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (error) *error = std::string(name) + " shader does not compile: " + log;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(program, sizeof(buffer), &n, buffer);
        if (error) *error = std::string(name) + " shader does not link: " + std::string(buffer, static_cast<size_t>(n));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// The six planes of the view volume (a, b, c, d with the inside where ax + by + cz + d >= 0),
/// normalised so sphere tests measure world distances.
struct Frustum {
    float planes[6][4];

    explicit Frustum(const Matrix4x4& vp) {
        for (int i = 0; i < 6; ++i) {
            int row = i / 2;
            float sign = (i % 2 == 0) ? 1.0f : -1.0f;
            float len = 0.0f;
            for (int c = 0; c < 4; ++c) planes[i][c] = vp.At(3, c) + sign * vp.At(row, c);
            len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] + planes[i][2] * planes[i][2]);
            if (len > 0.0f)
                for (float& v : planes[i]) v /= len;
        }
    }
    bool SphereVisible(const Vector3& c, float radius) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
        return true;
    }
};

/// World-space box of a mesh's local bounds under an affine matrix.
Bounds WorldBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int r = 0; r < 3; ++r) {
        e[r] = std::fabs(m.At(r, 0)) * local.extents.x + std::fabs(m.At(r, 1)) * local.extents.y +
               std::fabs(m.At(r, 2)) * local.extents.z;
    }
    return {c, e};
}

void SetUniform(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }

}  // namespace

struct GlRenderer::GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Mesh::SubMesh> subMeshes;
    bool valid = false;
    uint64_t lastUsed = 0;
};

struct GlRenderer::GpuTexture {
    std::weak_ptr<const Picture> owner;
    uint64_t version = 0;
    GLuint texture = 0;
    uint64_t lastUsed = 0;
};

struct GlRenderer::Programs {
    struct Mesh {
        GLuint program = 0;
        GLint viewProj, texture, lit, opaque, toLight, lightColor, skyAmbient, groundAmbient, camera, fogColor, fog;
    } mesh;
    struct Sky {
        GLuint program = 0;
        GLint inverseViewProj, top, horizon, bottom;
    } sky;
    struct Effect {
        GLuint program = 0;
        GLint viewProj, shape;
    } effect;
    struct Particle {
        GLuint program = 0;
        GLint view, projection, texture, textured;
    } particle;
    struct Ui {
        GLuint program = 0;
        GLint screen, texture;
    } ui;
};

struct GlRenderer::FrameData {
    struct Key {
        GpuMesh* mesh = nullptr;
        uint32_t indexStart = 0, indexCount = 0;
        GLuint texture = 0;
        bool lit = true;
        bool mirrored = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<const void*>()(k.mesh);
            h ^= (static_cast<size_t>(k.indexStart) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
            h ^= (static_cast<size_t>(k.texture) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
            return h ^ (static_cast<size_t>(k.lit) << 1) ^ (static_cast<size_t>(k.mirrored) << 2) ^ k.indexCount;
        }
    };
    struct Batch {
        Key key;
        size_t first = 0, count = 0;
    };
    struct Transparent {
        float depth;
        Key key;
        InstanceData data;
    };
    struct Blob {
        Vector3 center;
        float radius;
        float alpha;
    };
    struct UiBatch {
        GLuint texture = 0;
        bool clipped = false;
        GLint clip[4] = {0, 0, 0, 0};
        size_t firstQuad = 0, quads = 0;
    };

    std::unordered_map<Key, size_t, KeyHash> bucketIndex;
    std::vector<Key> bucketKeys;
    std::vector<std::vector<InstanceData>> bucketData;
    std::vector<Transparent> transparent;
    std::vector<InstanceData> instances;
    std::vector<Batch> batches;
    size_t opaqueBatches = 0;
    std::vector<Blob> blobs;
    std::vector<EffectVertex> effectVertices;
    std::vector<uint32_t> effectIndices;
    std::vector<ParticleInstance> particles;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
};

GlRenderer::GlRenderer() : programs_(std::make_unique<Programs>()), frame_(std::make_unique<FrameData>()) {}

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string* error) {
    Programs& p = *programs_;
    p.mesh.program = LinkProgram("mesh", kMeshVs, kMeshFs, error);
    p.sky.program = p.mesh.program ? LinkProgram("sky", kSkyVs, kSkyFs, error) : 0;
    p.effect.program = p.sky.program ? LinkProgram("effect", kEffectVs, kEffectFs, error) : 0;
    p.particle.program = p.effect.program ? LinkProgram("particle", kParticleVs, kParticleFs, error) : 0;
    p.ui.program = p.particle.program ? LinkProgram("ui", kUiVs, kUiFs, error) : 0;
    if (!p.ui.program) return false;

    auto loc = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    GLuint m = p.mesh.program;
    p.mesh.viewProj = loc(m, "uViewProj");
    p.mesh.texture = loc(m, "uTexture");
    p.mesh.lit = loc(m, "uLit");
    p.mesh.opaque = loc(m, "uOpaque");
    p.mesh.toLight = loc(m, "uToLight");
    p.mesh.lightColor = loc(m, "uLightColor");
    p.mesh.skyAmbient = loc(m, "uSkyAmbient");
    p.mesh.groundAmbient = loc(m, "uGroundAmbient");
    p.mesh.camera = loc(m, "uCamera");
    p.mesh.fogColor = loc(m, "uFogColor");
    p.mesh.fog = loc(m, "uFog");
    p.sky.inverseViewProj = loc(p.sky.program, "uInverseViewProj");
    p.sky.top = loc(p.sky.program, "uTop");
    p.sky.horizon = loc(p.sky.program, "uHorizon");
    p.sky.bottom = loc(p.sky.program, "uBottom");
    p.effect.viewProj = loc(p.effect.program, "uViewProj");
    p.effect.shape = loc(p.effect.program, "uShape");
    p.particle.view = loc(p.particle.program, "uView");
    p.particle.projection = loc(p.particle.program, "uProjection");
    p.particle.texture = loc(p.particle.program, "uTexture");
    p.particle.textured = loc(p.particle.program, "uTextured");
    p.ui.screen = loc(p.ui.program, "uScreen");
    p.ui.texture = loc(p.ui.program, "uTexture");

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenerateMipmap(GL_TEXTURE_2D);

    // Meshes tile and minify their pictures; the interface shows them once, at about their size.
    glGenSamplers(1, &meshSampler_);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &uiSampler_);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &quadIbo_);

    // Particles: a unit quad per instance.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    Attribute(0, 2, GL_FLOAT, 8, 0);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    Attribute(1, 4, GL_FLOAT, sizeof(ParticleInstance), 0, true);
    Attribute(2, 4, GL_UNSIGNED_BYTE, sizeof(ParticleInstance), offsetof(ParticleInstance, rgba), true);
    Attribute(3, 1, GL_FLOAT, sizeof(ParticleInstance), offsetof(ParticleInstance, rotation), true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);

    glGenVertexArrays(1, &dynamicVao_);
    glBindVertexArray(dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glGenBuffers(1, &dynamicIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    Attribute(kPosition, 3, GL_FLOAT, sizeof(EffectVertex), 0);
    Attribute(kUv, 2, GL_FLOAT, sizeof(EffectVertex), offsetof(EffectVertex, u));
    Attribute(kColor, 4, GL_UNSIGNED_BYTE, sizeof(EffectVertex), offsetof(EffectVertex, rgba));

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    Attribute(kPosition, 2, GL_FLOAT, sizeof(UiVertex), 0);
    Attribute(kUv, 2, GL_FLOAT, sizeof(UiVertex), offsetof(UiVertex, u));
    Attribute(kColor, 4, GL_UNSIGNED_BYTE, sizeof(UiVertex), offsetof(UiVertex, rgba));
    Attribute(kEmission, 1, GL_FLOAT, sizeof(UiVertex), offsetof(UiVertex, mode));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBindVertexArray(0);
    EnsureQuadIndices(256);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    return true;
}

GlRenderer::~GlRenderer() {
    for (auto& [ptr, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    for (auto& [ptr, t] : textures_) glDeleteTextures(1, &t->texture);
    GLuint vaos[] = {emptyVao_, quadVao_, dynamicVao_, uiVao_};
    GLuint buffers[] = {instanceVbo_, quadVbo_, particleVbo_, dynamicVbo_, dynamicIbo_, uiVbo_, quadIbo_};
    glDeleteVertexArrays(4, vaos);
    glDeleteBuffers(7, buffers);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteSamplers(1, &meshSampler_);
    glDeleteSamplers(1, &uiSampler_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveRb_) glDeleteRenderbuffers(1, &resolveRb_);
    for (GLuint prog : {programs_->mesh.program, programs_->sky.program, programs_->effect.program,
                        programs_->particle.program, programs_->ui.program})
        if (prog) glDeleteProgram(prog);
}

void GlRenderer::SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
    regularFont_ = std::move(regular);
    boldFont_ = std::move(bold);
    fontsTried_ = true;
}

void GlRenderer::LoadDefaultFonts() {
    if (fontsTried_) return;
    fontsTried_ = true;
    try {
        regularFont_ = Font::LoadDefault(false);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("render: text is not drawn: ") + e.what());
    }
    try {
        boldFont_ = Font::LoadDefault(true);
    } catch (const std::exception&) {
        boldFont_ = regularFont_;  // no bold face: bold text uses the regular one
    }
}

Font* GlRenderer::FontFor(const UiText& text) {
    if (text.font) return text.font.get();
    LoadDefaultFonts();
    return text.bold && boldFont_ ? boldFont_.get() : regularFont_.get();
}

void GlRenderer::EnsureQuadIndices(size_t quads) {
    if (quads <= quadIboQuads_) return;
    size_t n = std::max(quads, quadIboQuads_ * 2);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
        uint32_t b = static_cast<uint32_t>(q * 4);
        uint32_t* o = &idx[q * 6];
        o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
    }
    // The buffer is referenced by several vertex arrays; binding it through the empty one
    // leaves their element bindings untouched.
    glBindVertexArray(emptyVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    quadIboQuads_ = n;
}

GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    if (!slot) {
        slot = std::make_unique<GpuMesh>();
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ibo);
        glBindVertexArray(slot->vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        Attribute(kPosition, 3, GL_FLOAT, sizeof(MeshVertex), 0);
        Attribute(kNormal, 3, GL_FLOAT, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        Attribute(kUv, 2, GL_FLOAT, sizeof(MeshVertex), offsetof(MeshVertex, uv));
        for (GLuint a = kModel0; a <= kEmission; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
        glBindVertexArray(0);
        slot->owner.reset();
    }
    GpuMesh& g = *slot;
    g.lastUsed = frameNumber_;
    // A dead owner means the address now belongs to a different mesh.
    bool stale = g.owner.expired() || g.version != mesh->version;
    if (!stale) return g.valid ? &g : nullptr;

    g.owner = mesh;
    g.version = mesh->version;
    g.subMeshes = mesh->subMeshes;
    const size_t indexCount = mesh->indices.size();
    if (g.subMeshes.empty()) g.subMeshes.push_back({0, static_cast<uint32_t>(indexCount)});
    for (Mesh::SubMesh& s : g.subMeshes) {
        s.indexStart = std::min<uint32_t>(s.indexStart, static_cast<uint32_t>(indexCount));
        s.indexCount = std::min<uint32_t>(s.indexCount, static_cast<uint32_t>(indexCount - s.indexStart));
    }
    const size_t vertexCount = mesh->vertices.size();
    g.valid = vertexCount > 0 && indexCount > 0;
    for (uint32_t i : mesh->indices) {
        if (i >= vertexCount) {
            if (g.valid) Debug::LogError("render: mesh index " + std::to_string(i) + " is past its " +
                                         std::to_string(vertexCount) + " vertices; the mesh is not drawn");
            g.valid = false;
            break;
        }
    }
    if (g.valid) {
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(MeshVertex)), mesh->vertices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(g.vao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4), mesh->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        ++stats_.meshUploads;
    }
    return g.valid ? &g : nullptr;
}

GLuint GlRenderer::TextureFor(const Picture* image, const std::shared_ptr<const Picture>& owner, bool upload) {
    if (!image || image->Empty() || image->pixels.size() < static_cast<size_t>(image->width) * image->height * 4)
        return whiteTexture_;
    auto& slot = textures_[image];
    if (!slot) {
        slot = std::make_unique<GpuTexture>();
        glGenTextures(1, &slot->texture);
    }
    GpuTexture& t = *slot;
    t.lastUsed = frameNumber_;
    if (!t.owner.expired() && t.version == image->version) return t.texture;
    if (!upload) return t.texture;
    t.owner = owner;
    t.version = image->version;
    // Rows go up bottom row first so texture coordinate (0, 0) is the picture's bottom-left.
    const size_t rowBytes = static_cast<size_t>(image->width) * 4;
    std::vector<uint8_t> flipped(image->pixels.size());
    for (int y = 0; y < image->height; ++y)
        std::memcpy(&flipped[rowBytes * y], &image->pixels[rowBytes * (image->height - 1 - y)], rowBytes);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    ++stats_.textureUploads;
    return t.texture;
}

void GlRenderer::Render(const RenderList& list, int width, int height) {
    ++frameNumber_;
    stats_ = Stats{};
    lastWidth_ = width;
    lastHeight_ = height;
    if (width <= 0 || height <= 0) return;

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(list.sky.horizon.r, list.sky.horizon.g, list.sky.horizon.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);

    DrawSky(list);
    CollectMeshes(list);
    DrawMeshBatches(list, 0, frame_->opaqueBatches, false);
    DrawShadows(list);
    DrawMeshBatches(list, frame_->opaqueBatches, frame_->batches.size(), true);
    DrawParticles(list);
    DrawTrails(list);
    DrawUi(list, width, height);

    glBindVertexArray(0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    Evict();
    stats_.cachedMeshes = meshes_.size();
    stats_.cachedTextures = textures_.size();
#ifdef __EMSCRIPTEN__
    // In a browser glGetError waits for the GPU process to catch up, most of a frame under a
    // software rasteriser; the first frame shows whether the renderer's calls are sound.
    if (glErrorChecked_) return;
    glErrorChecked_ = true;
#endif
    GLenum err = glGetError();
    if (err != GL_NO_ERROR && !glErrorLogged_) {
        glErrorLogged_ = true;
        Debug::LogError("render: GL error " + std::to_string(err) + " during a frame");
    }
}

void GlRenderer::DrawSky(const RenderList& list) {
    Matrix4x4 rotationOnly = list.camera.view;
    rotationOnly.At(0, 3) = rotationOnly.At(1, 3) = rotationOnly.At(2, 3) = 0.0f;
    Matrix4x4 inverse = (list.camera.projection * rotationOnly).Inverse();
    const auto& p = programs_->sky;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(p.program);
    glUniformMatrix4fv(p.inverseViewProj, 1, GL_FALSE, inverse.m);
    SetUniform(p.top, list.sky.top);
    SetUniform(p.horizon, list.sky.horizon);
    SetUniform(p.bottom, list.sky.bottom);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

void GlRenderer::CollectMeshes(const RenderList& list) {
    FrameData& f = *frame_;
    for (auto& data : f.bucketData) data.clear();
    f.bucketIndex.clear();
    f.bucketKeys.clear();
    f.transparent.clear();
    f.blobs.clear();
    f.instances.clear();
    f.batches.clear();

    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    const Frustum frustum(viewProj);
    for (const DrawItem& item : list.items) {
        if (!item.mesh) continue;
        const Bounds world = WorldBounds(item.mesh->bounds, item.model);
        if (item.castShadow) {
            // The disc sits on the ground below the item, wider and fainter the higher the item floats.
            float bottom = world.center.y - world.extents.y;
            float ground = item.shadowY ? *item.shadowY : bottom - 0.02f;
            float radius = std::max(world.extents.x, world.extents.z) * 1.3f;
            float height = std::max(0.0f, bottom - ground);
            float fade = std::clamp(1.0f - height / (radius * 8.0f + 2.0f), 0.0f, 1.0f);
            if (radius > 0.0f && fade > 0.0f)
                f.blobs.push_back({{world.center.x, ground + 0.01f, world.center.z}, radius * (1.0f + height * 0.1f), 0.55f * fade});
        }
        if (!frustum.SphereVisible(world.center, world.extents.Magnitude())) {
            ++stats_.culled;
            continue;
        }
        GpuMesh* gpu = MeshFor(item.mesh);
        if (!gpu) continue;
        const Matrix4x4& m = item.model;
        float det = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                    m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                    m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
        for (size_t s = 0; s < gpu->subMeshes.size(); ++s) {
            const Mesh::SubMesh& sub = gpu->subMeshes[s];
            if (sub.indexCount == 0) continue;
            const Material& mat = s == 1 ? item.cutMaterial : item.material;
            FrameData::Key key{gpu, sub.indexStart, sub.indexCount, TextureFor(mat.texture), mat.lit, det < 0.0f};
            InstanceData inst;
            std::memcpy(inst.model, m.m, sizeof(inst.model));
            inst.color[0] = mat.color.r, inst.color[1] = mat.color.g, inst.color[2] = mat.color.b, inst.color[3] = mat.color.a;
            inst.emission[0] = mat.emission.r, inst.emission[1] = mat.emission.g, inst.emission[2] = mat.emission.b;
            inst.emission[3] = std::clamp(mat.gloss, 0.0f, 1.0f);
            if (mat.transparent) {
                const Matrix4x4& v = list.camera.view;
                float depth = v.At(2, 0) * world.center.x + v.At(2, 1) * world.center.y + v.At(2, 2) * world.center.z + v.At(2, 3);
                f.transparent.push_back({depth, key, inst});
                continue;
            }
            auto [it, added] = f.bucketIndex.emplace(key, f.bucketKeys.size());
            if (added) {
                f.bucketKeys.push_back(key);
                if (f.bucketData.size() < f.bucketKeys.size()) f.bucketData.emplace_back();
            }
            f.bucketData[it->second].push_back(inst);
        }
    }

    for (size_t b = 0; b < f.bucketKeys.size(); ++b) {
        f.batches.push_back({f.bucketKeys[b], f.instances.size(), f.bucketData[b].size()});
        f.instances.insert(f.instances.end(), f.bucketData[b].begin(), f.bucketData[b].end());
    }
    f.opaqueBatches = f.batches.size();
    // Far to near; neighbours that share everything still share one draw.
    std::stable_sort(f.transparent.begin(), f.transparent.end(),
                     [](const FrameData::Transparent& a, const FrameData::Transparent& b) { return a.depth > b.depth; });
    for (const auto& t : f.transparent) {
        if (f.batches.size() > f.opaqueBatches && f.batches.back().key == t.key)
            ++f.batches.back().count;
        else
            f.batches.push_back({t.key, f.instances.size(), 1});
        f.instances.push_back(t.data);
    }
    if (!f.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        GLsizeiptr bytes = static_cast<GLsizeiptr>(f.instances.size() * sizeof(InstanceData));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's copy
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, f.instances.data());
    }
}

void GlRenderer::DrawMeshBatches(const RenderList& list, size_t begin, size_t end, bool transparent) {
    if (begin >= end) return;
    const FrameData& f = *frame_;
    const auto& p = programs_->mesh;
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    Vector3 toLight = Vector3::Normalize(-list.light.direction);
    if (toLight == Vector3::Zero()) toLight = Vector3::Up();
    const Color lightColor = list.light.color * list.light.intensity;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glUseProgram(p.program);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(p.texture, 0);
    glUniform1f(p.opaque, transparent ? 0.0f : 1.0f);
    glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    SetUniform(p.lightColor, lightColor);
    SetUniform(p.skyAmbient, list.light.skyAmbient);
    SetUniform(p.groundAmbient, list.light.groundAmbient);
    glUniform3f(p.camera, list.camera.position.x, list.camera.position.y, list.camera.position.z);
    SetUniform(p.fogColor, list.sky.horizon);
    if (list.sky.fogEnd > list.sky.fogStart)
        glUniform2f(p.fog, list.sky.fogStart, 1.0f / (list.sky.fogEnd - list.sky.fogStart));
    else
        glUniform2f(p.fog, 0.0f, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, meshSampler_);

    GLuint boundTexture = 0;
    int boundLit = -1, boundMirrored = -1;
    for (size_t b = begin; b < end; ++b) {
        const FrameData::Batch& batch = f.batches[b];
        const FrameData::Key& k = batch.key;
        if (k.texture != boundTexture) glBindTexture(GL_TEXTURE_2D, boundTexture = k.texture);
        if (static_cast<int>(k.lit) != boundLit) glUniform1i(p.lit, boundLit = k.lit ? 1 : 0);
        // A mirroring matrix reverses the winding on screen.
        if (static_cast<int>(k.mirrored) != boundMirrored) glFrontFace((boundMirrored = k.mirrored) ? GL_CCW : GL_CW);
        glBindVertexArray(k.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const size_t base = batch.first * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + c * 16));
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(kEmission, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(k.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(k.indexStart) * 4),
                                static_cast<GLsizei>(batch.count));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(batch.count);
        stats_.triangles += static_cast<int>(k.indexCount / 3 * batch.count);
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

void GlRenderer::DrawShadows(const RenderList& list) {
    FrameData& f = *frame_;
    if (f.blobs.empty()) return;
    f.effectVertices.clear();
    for (const auto& blob : f.blobs) {
        uint8_t rgba[4];
        PackColor(Color(0.05f, 0.06f, 0.10f, blob.alpha), rgba);
        const float r = blob.radius;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            EffectVertex v{blob.center.x + c[0] * r, blob.center.y, blob.center.z + c[1] * r, c[0], c[1], {}};
            std::memcpy(v.rgba, rgba, 4);
            f.effectVertices.push_back(v);
        }
    }
    EnsureQuadIndices(f.blobs.size());
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Pulled towards the camera so a disc lying on the ground does not flicker with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glUseProgram(programs_->effect.program);
    glUniformMatrix4fv(programs_->effect.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(programs_->effect.shape, 0);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.effectVertices.size() * sizeof(EffectVertex)),
                 f.effectVertices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(f.blobs.size() * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(f.blobs.size() * 2);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlRenderer::DrawParticles(const RenderList& list) {
    FrameData& f = *frame_;
    if (list.particles.empty()) return;
    f.particles.clear();
    for (const ParticleQuad& q : list.particles) {
        if (q.size <= 0.0f || q.color.a <= 0.0f) continue;
        ParticleInstance inst{q.position.x, q.position.y, q.position.z, q.size, {}, q.rotation * 0.017453292f};
        PackColor(q.color, inst.rgba);
        f.particles.push_back(inst);
    }
    if (f.particles.empty()) return;
    const auto& p = programs_->particle;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(p.program);
    glUniformMatrix4fv(p.view, 1, GL_FALSE, list.camera.view.m);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, list.camera.projection.m);
    glUniform1i(p.texture, 0);
    glUniform1i(p.textured, list.particleTexture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, uiSampler_);
    glBindTexture(GL_TEXTURE_2D, TextureFor(list.particleTexture));
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.particles.size() * sizeof(ParticleInstance)),
                 f.particles.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(f.particles.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(f.particles.size() * 2);
    glBindVertexArray(0);
}

void GlRenderer::DrawTrails(const RenderList& list) {
    FrameData& f = *frame_;
    f.effectVertices.clear();
    f.effectIndices.clear();
    for (const TrailStrip& strip : list.trails) {
        const size_t n = strip.points.size();
        if (n < 2) continue;
        Vector3 lastSide{1, 0, 0};
        const uint32_t base = static_cast<uint32_t>(f.effectVertices.size());
        for (size_t i = 0; i < n; ++i) {
            const Vector3& pt = strip.points[i];
            Vector3 tangent = strip.points[std::min(i + 1, n - 1)] - strip.points[i > 0 ? i - 1 : 0];
            Vector3 side = Vector3::Normalize(Vector3::Cross(tangent, list.camera.position - pt));
            if (side == Vector3::Zero()) side = lastSide;  // seen end-on: keep the last orientation
            lastSide = side;
            float width = strip.widths.empty() ? 0.1f : strip.widths[std::min(i, strip.widths.size() - 1)];
            Color color = strip.colors.empty() ? Color::White() : strip.colors[std::min(i, strip.colors.size() - 1)];
            float u = static_cast<float>(i) / static_cast<float>(n - 1);
            Vector3 a = pt - side * (width * 0.5f), b = pt + side * (width * 0.5f);
            EffectVertex va{a.x, a.y, a.z, u, 0.0f, {}}, vb{b.x, b.y, b.z, u, 1.0f, {}};
            PackColor(color, va.rgba);
            PackColor(color, vb.rgba);
            f.effectVertices.push_back(va);
            f.effectVertices.push_back(vb);
        }
        for (uint32_t i = 0; i + 1 < n; ++i) {
            uint32_t a = base + i * 2;
            f.effectIndices.insert(f.effectIndices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    if (f.effectIndices.empty()) return;
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(programs_->effect.program);
    glUniformMatrix4fv(programs_->effect.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(programs_->effect.shape, 1);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.effectVertices.size() * sizeof(EffectVertex)),
                 f.effectVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.effectIndices.size() * 4), f.effectIndices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(f.effectIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(f.effectIndices.size() / 3);
    glBindVertexArray(0);
}

void GlRenderer::DrawUi(const RenderList& list, int width, int height) {
    FrameData& f = *frame_;
    f.uiVertices.clear();
    f.uiBatches.clear();
    if (list.ui.empty()) return;

    // The turn of the command being added, about its rectangle's centre.
    struct Turn {
        bool on = false;
        float cx = 0, cy = 0, cos = 1, sin = 0;
    } turn;
    auto setTurn = [&](const ScreenRect& r, float degrees) {
        turn.on = degrees != 0.0f;
        if (!turn.on) return;
        float rad = degrees * 3.14159265f / 180.0f;
        turn.cx = r.x + r.width * 0.5f;
        turn.cy = r.y + r.height * 0.5f;
        turn.cos = std::cos(rad);
        turn.sin = std::sin(rad);
    };
    auto addQuad = [&](GLuint texture, const std::optional<ScreenRect>& clip, float x0, float y0, float x1, float y1,
                       float u0, float v0, float u1, float v1, const uint8_t rgba[4], float mode) {
        GLint c[4] = {0, 0, 0, 0};
        if (clip) {
            c[0] = static_cast<GLint>(std::floor(clip->x));
            c[1] = static_cast<GLint>(std::floor(clip->y));
            c[2] = std::max(0, static_cast<GLint>(std::ceil(clip->xMax())) - c[0]);
            c[3] = std::max(0, static_cast<GLint>(std::ceil(clip->yMax())) - c[1]);
        }
        bool same = !f.uiBatches.empty() && f.uiBatches.back().texture == texture &&
                    f.uiBatches.back().clipped == clip.has_value() &&
                    (!clip || std::memcmp(f.uiBatches.back().clip, c, sizeof(c)) == 0);
        if (!same) {
            FrameData::UiBatch b;
            b.texture = texture;
            b.clipped = clip.has_value();
            std::memcpy(b.clip, c, sizeof(c));
            b.firstQuad = f.uiVertices.size() / 4;
            f.uiBatches.push_back(b);
        }
        UiVertex v[4] = {{x0, y0, u0, v0, {}, mode}, {x1, y0, u1, v0, {}, mode}, {x1, y1, u1, v1, {}, mode}, {x0, y1, u0, v1, {}, mode}};
        for (UiVertex& vx : v) {
            if (turn.on) {
                float dx = vx.x - turn.cx, dy = vx.y - turn.cy;
                vx.x = turn.cx + dx * turn.cos - dy * turn.sin;
                vx.y = turn.cy + dx * turn.sin + dy * turn.cos;
            }
            std::memcpy(vx.rgba, rgba, 4);
            f.uiVertices.push_back(vx);
        }
        ++f.uiBatches.back().quads;
    };

    // With text anywhere in the list the fonts load first, so plain quads before the first
    // text can already join its batch.
    if (!fontsTried_) {
        for (const UiCommand& command : list.ui)
            if (std::holds_alternative<UiText>(command)) LoadDefaultFonts();
    }
    std::vector<GLuint> atlases;
    std::vector<Font*> atlasFonts;
    for (const UiCommand& command : list.ui) {
        if (const UiQuad* q = std::get_if<UiQuad>(&command)) {
            if (q->color.a <= 0.0f || q->rect.width <= 0.0f || q->rect.height <= 0.0f) continue;
            uint8_t rgba[4];
            PackColor(q->color, rgba);
            const ScreenRect& r = q->rect;
            setTurn(r, q->rotation);
            if (q->texture) {
                addQuad(TextureFor(q->texture), q->clip, r.x, r.y, r.xMax(), r.yMax(), q->uv.x, q->uv.y, q->uv.xMax(),
                        q->uv.yMax(), rgba, 0.0f);
                continue;
            }
            // A plain quad joins the current text batch through the atlas's white patch, or
            // starts on the default font's atlas so the text that usually follows can join it.
            GLuint texture = f.uiBatches.empty() ? 0 : f.uiBatches.back().texture;
            bool onAtlas = std::find(atlases.begin(), atlases.end(), texture) != atlases.end();
            if (!onAtlas && regularFont_) {
                texture = TextureFor(regularFont_->atlas().get(), regularFont_->atlas(), false);
                atlasFonts.push_back(regularFont_.get());
                atlases.push_back(texture);
                onAtlas = true;
            }
            if (onAtlas) {
                addQuad(texture, q->clip, r.x, r.y, r.xMax(), r.yMax(), Font::kWhiteU, Font::kWhiteV, Font::kWhiteU,
                        Font::kWhiteV, rgba, 0.0f);
            } else {
                addQuad(whiteTexture_, q->clip, r.x, r.y, r.xMax(), r.yMax(), 0.5f, 0.5f, 0.5f, 0.5f, rgba, 0.0f);
            }
        } else if (const UiText* t = std::get_if<UiText>(&command)) {
            if (t->text.empty() || t->color.a <= 0.0f) continue;
            Font* font = FontFor(*t);
            if (!font) continue;
            std::vector<Font::GlyphQuad> glyphs =
                font->Layout(t->text, t->fontSize, t->rect, t->horizontal, t->vertical, t->wrap);
            if (glyphs.empty()) continue;
            GLuint texture = TextureFor(font->atlas().get(), font->atlas(), false);
            if (std::find(atlases.begin(), atlases.end(), texture) == atlases.end()) {
                atlases.push_back(texture);
                atlasFonts.push_back(font);
            }
            uint8_t rgba[4];
            PackColor(t->color, rgba);
            setTurn(t->rect, t->rotation);
            for (const Font::GlyphQuad& g : glyphs)
                addQuad(texture, t->clip, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, rgba, 1.0f);
        }
    }
    if (f.uiBatches.empty()) return;
    // Atlases are uploaded once, after every text has baked the glyphs it needs.
    for (Font* font : atlasFonts) TextureFor(font->atlas().get(), font->atlas());

    EnsureQuadIndices(f.uiVertices.size() / 4);
    const auto& p = programs_->ui;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(p.program);
    glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(p.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, uiSampler_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.uiVertices.size() * sizeof(UiVertex)), f.uiVertices.data(),
                 GL_STREAM_DRAW);
    for (const auto& b : f.uiBatches) {
        if (b.clipped) {
            if (b.clip[2] <= 0 || b.clip[3] <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip[0], b.clip[1], b.clip[2], b.clip[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstQuad * 6 * 4));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(b.quads * 2);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlRenderer::Evict() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        GpuMesh& g = *it->second;
        if (g.owner.expired() || frameNumber_ - g.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        GpuTexture& t = *it->second;
        if (t.owner.expired() || frameNumber_ - t.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &t.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    rgba.clear();
    if (lastWidth_ <= 0 || lastHeight_ <= 0) return false;
    const int w = lastWidth_, h = lastHeight_;
    GLint readFbo = 0, drawFbo = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (readFbo != 0 && samples > 0) {
        // A multisampled framebuffer object cannot be read directly: resolve into our own first.
        if (!resolveFbo_ || resolveW_ != w || resolveH_ != h) {
            if (!resolveFbo_) glGenFramebuffers(1, &resolveFbo_);
            if (!resolveRb_) glGenRenderbuffers(1, &resolveRb_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
            resolveW_ = w;
            resolveH_ = h;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
    if (!ok) return false;
    rgba.resize(bottomUp.size());
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[rowBytes * y], &bottomUp[rowBytes * (h - 1 - y)], rowBytes);
    return true;
}

}  // namespace platform

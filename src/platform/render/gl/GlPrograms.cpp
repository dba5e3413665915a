/*
 * Turns embedded shader sources into linked GL programs on first request and keeps each one's id
 * with the locations of all uniforms in the name table. Build goes through LinkProgram, which
 * compiles both stages, then UnnamedUniform, which finds a uniform the name table lacks and so
 * makes the build fail. The outcome is kept either way: a built program returns at once, and a
 * failed one is not tried again. Use picks the program whose locations the Set overloads then
 * write through, so it comes before them.
 */
#include "platform/render/gl/GlPrograms.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/render/gl/GlShaderSources.h"

namespace platform {

namespace {

struct ProgramFiles {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// In the order of GlProgramId.
constexpr ProgramFiles kPrograms[] = {
    {"mesh", "mesh.vert", "mesh.frag"},
    {"sky", "sky.vert", "sky.frag"},
    {"effect", "effect.vert", "effect.frag"},
    {"particle", "particle.vert", "particle.frag"},
    {"ui", "ui.vert", "ui.frag"},
};
// Checks the count only: two swapped entries would still compile, and each id would then get the
// other's shaders.
static_assert(std::size(kPrograms) == static_cast<size_t>(GlProgramId::Count), "one entry per program");

// In the order of GlUniform.
constexpr const char* kUniformNames[] = {
    "uViewProj", "uInverseViewProj", "uView", "uProjection", "uScreen", "uTexture", "uTextured",
    "uLit", "uOpaque", "uToLight", "uLightColor", "uSkyAmbient", "uGroundAmbient", "uCamera",
    "uFogColor", "uFog", "uTop", "uHorizon", "uBottom", "uShape",
};
static_assert(std::size(kUniformNames) == static_cast<size_t>(GlUniform::Count), "one name per uniform");

// Returns 0 on failure, with the driver's message in log, cut to what the 2048-byte buffer holds.
// The length is passed because a string_view need not end in a zero byte.
GLuint CompileShader(GLenum type, std::string_view source, std::string& log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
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

GLuint LinkProgram(const ProgramFiles& files, std::string* error) {
    const std::string name = files.name;
    for (const char* file : {files.vertex, files.fragment}) {
        if (GlShaderSource(file).empty()) {
            if (error) *error = name + " shader file " + file + " is not embedded";
            return 0;
        }
    }
    std::string log;
    GLuint v = CompileShader(GL_VERTEX_SHADER, GlShaderSource(files.vertex), log);
    // The fragment stage is skipped when the vertex stage failed, so log holds the message of the
    // one that broke.
    GLuint f = v ? CompileShader(GL_FRAGMENT_SHADER, GlShaderSource(files.fragment), log) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (error) *error = name + " shader does not compile: " + log;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program, so neither needs tracking afterwards.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(program, sizeof(buffer), &n, buffer);
        if (error) *error = name + " shader does not link: " + std::string(buffer, static_cast<size_t>(n));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The first uniform the program reads that kUniformNames lacks; empty when it lacks none.
std::string UnnamedUniform(GLuint program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        const std::string_view uniform(name, static_cast<size_t>(length));
        // A uniform missing from the table has no GlUniform and so could not be set; reporting it
        // turns a misspelt name into a build error instead of a value left at zero.
        if (std::find(std::begin(kUniformNames), std::end(kUniformNames), uniform) == std::end(kUniformNames))
            return std::string(uniform);
    }
    return {};
}

}  // namespace

GlPrograms::~GlPrograms() {
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

// Stops at the first program that fails; those built before it stay built.
bool GlPrograms::Build(std::string* error) {
    for (size_t i = 0; i < programs_.size(); ++i)
        if (!Build(static_cast<GlProgramId>(i), error)) return false;
    return true;
}

bool GlPrograms::Build(GlProgramId id, std::string* error) {
    const size_t i = static_cast<size_t>(id);
    Program& p = programs_[i];
    if (p.id) return true;
    if (p.failed) return false;
    const auto start = std::chrono::steady_clock::now();
    GLuint program = LinkProgram(kPrograms[i], error);
    const std::string unnamed = program ? UnnamedUniform(program) : std::string();
    if (!unnamed.empty()) {
        if (error) *error = std::string(kPrograms[i].name) + " shader reads uniform " + unnamed + ", which GlPrograms does not name";
        glDeleteProgram(program);
        program = 0;
    }
    if (program) {
        p.id = program;
        // Locations are looked up once, so a Set costs an array read and no name search in the
        // driver.
        for (size_t u = 0; u < p.locations.size(); ++u) p.locations[u] = glGetUniformLocation(p.id, kUniformNames[u]);
        ++builtCount_;
    } else {
        p.failed = true;
    }
    // Failed attempts add to the time too, though not to builtCount_.
    buildSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return p.id != 0;
}

void GlPrograms::Use(GlProgramId id) {
    // The renderer builds what a frame needs before drawing; this only catches a pass it missed.
    if (!Built(id)) Build(id, nullptr);
    current_ = &programs_[static_cast<size_t>(id)];
    glUseProgram(current_->id);
}

// Values go to the program glUseProgram made current, and GL keeps them there until they are set
// again.
void GlPrograms::Set(GlUniform u, int value) { glUniform1i(Location(u), value); }
void GlPrograms::Set(GlUniform u, float value) { glUniform1f(Location(u), value); }
void GlPrograms::Set(GlUniform u, float x, float y) { glUniform2f(Location(u), x, y); }
void GlPrograms::Set(GlUniform u, const Vector3& v) { glUniform3f(Location(u), v.x, v.y, v.z); }
void GlPrograms::Set(GlUniform u, const Color& rgb) { glUniform3f(Location(u), rgb.r, rgb.g, rgb.b); }
// GL_FALSE sends the 16 floats as stored, which GL reads column by column.
void GlPrograms::Set(GlUniform u, const Matrix4x4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, m.m); }

}  // namespace platform

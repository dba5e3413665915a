#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <string>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"
#include "platform/render/Color.h"

namespace platform {

/// The renderer's shader programs, one per kind of draw.
enum class GlProgramId { Mesh, Sky, Effect, Particle, Ui, Count };

/// Every uniform the programs read. Each program looks all of them up; one it lacks has location
/// -1, which GL ignores.
enum class GlUniform {
    ViewProj,
    InverseViewProj,
    View,
    Projection,
    Screen,
    Texture,
    Textured,
    Lit,
    Opaque,
    ToLight,
    LightColor,
    SkyAmbient,
    GroundAmbient,
    Camera,
    FogColor,
    Fog,
    Top,
    Horizon,
    Bottom,
    Shape,
    Count
};

/// Builds the programs from the embedded shader files and sets their uniforms by name. The table
/// of programs (name, vertex and fragment file) and of uniform names lives in GlPrograms.cpp.
///
/// Programs are built one by one as they are first needed (the renderer builds those a frame
/// needs before its first draw), so a program nothing draws with is never compiled.
class GlPrograms {
public:
    GlPrograms() = default;
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    /// Compiles and links every program not built yet; false with the program and the driver's
    /// log in `error` when one does not build, or when a shader reads a uniform the table does
    /// not name.
    bool Build(std::string* error);
    /// The same for one program; true at once when it is already built. A program that failed
    /// is not tried again (false, `error` left as it is).
    bool Build(GlProgramId id, std::string* error);
    bool Built(GlProgramId id) const { return programs_[static_cast<size_t>(id)].id != 0; }
    /// Programs built so far, and the seconds their building took.
    int builtCount() const { return builtCount_; }
    double buildSeconds() const { return buildSeconds_; }

    /// Makes a program current; the setters below then write its uniforms.
    void Use(GlProgramId id);
    void Set(GlUniform u, int value);
    void Set(GlUniform u, float value);
    void Set(GlUniform u, float x, float y);
    void Set(GlUniform u, const Vector3& v);
    /// The colour's red, green and blue, for a vec3 uniform.
    void Set(GlUniform u, const Color& rgb);
    void Set(GlUniform u, const Matrix4x4& m);

private:
    struct Program {
        GLuint id = 0;
        bool failed = false;
        std::array<GLint, static_cast<size_t>(GlUniform::Count)> locations{};
    };

    GLint Location(GlUniform u) const { return current_->locations[static_cast<size_t>(u)]; }

    std::array<Program, static_cast<size_t>(GlProgramId::Count)> programs_{};
    const Program* current_ = &programs_[0];
    int builtCount_ = 0;
    double buildSeconds_ = 0.0;
};

}  // namespace platform

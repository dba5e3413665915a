#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/render/Picture.h"
#include "platform/render/Mesh.h"
#include "platform/render/ScreenRect.h"
#include "platform/render/TextAlign.h"

namespace platform {

class Font;

/// A picture used as a texture; null means "no texture" (plain colour).
using Texture = std::shared_ptr<const Picture>;

/// How a surface looks.
struct Material {
    /// Base colour; multiplies the texture. Alpha below 1 only shows when `transparent`.
    Color color = Color::White();
    /// Optional picture, sampled with the mesh's UVs.
    Texture texture;
    /// Lit by the directional light and the ambient; unlit surfaces show color * texture as is.
    bool lit = true;
    /// Drawn after all opaque surfaces, blended, back to front.
    bool transparent = false;
    /// Added on top of the shaded colour (glow); alpha is ignored.
    Color emission = Color::Clear();
    /// Strength and tightness of the shiny highlight, 0 (matte) to 1 (glossy).
    float gloss = 0.25f;

    bool operator==(const Material&) const = default;
};

/// One mesh to draw. Sub-mesh 0 uses `material`, sub-mesh 1 (a cut face) uses `cutMaterial`;
/// further sub-meshes reuse `material`.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    /// Local to world.
    Matrix4x4 model;
    Material material;
    Material cutMaterial;
    /// Draws a soft dark disc on the ground below the item.
    bool castShadow = false;
    /// Height of the ground below the item; without it the disc sits just under the item's
    /// lowest point.
    std::optional<float> shadowY;
};

/// One camera-facing particle.
struct ParticleQuad {
    Vector3 position;
    /// Edge length in world units.
    float size = 0.1f;
    Color color = Color::White();
    /// Turn about the view axis in degrees.
    float rotation = 0.0f;
};

/// A ribbon through points, facing the camera. `widths` and `colors` hold one entry per point;
/// when shorter, their last entry (or 0.1 wide / white) is repeated.
struct TrailStrip {
    std::vector<Vector3> points;
    std::vector<float> widths;
    std::vector<Color> colors;
};

/// A rectangle of colour or picture in screen pixels.
struct UiQuad {
    ScreenRect rect;
    Color color = Color::White();
    /// Optional picture; `uv` picks the part of it shown (0..1, origin bottom-left).
    Texture texture;
    ScreenRect uv{0, 0, 1, 1};
    /// Turn about the rectangle's centre in degrees, counter-clockwise.
    float rotation = 0.0f;
    /// Only the part inside this rectangle is drawn.
    std::optional<ScreenRect> clip;

    bool operator==(const UiQuad&) const = default;
};

/// A string drawn with a TrueType font inside a rectangle in screen pixels.
struct UiText {
    /// UTF-8; '\n' starts a new line.
    std::string text;
    ScreenRect rect;
    /// Em size in pixels.
    float fontSize = 32.0f;
    Color color = Color::White();
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    /// Breaks lines at spaces (and inside words longer than the rectangle) to fit the width.
    bool wrap = false;
    /// Uses the bold face of the renderer's font.
    bool bold = false;
    /// A font of the caller's own; null uses the renderer's default font.
    std::shared_ptr<Font> font;
    /// Turn of the laid-out text about the rectangle's centre in degrees, counter-clockwise.
    float rotation = 0.0f;
    /// Only the part inside this rectangle is drawn.
    std::optional<ScreenRect> clip;

    bool operator==(const UiText&) const = default;
};

/// One user-interface draw; the list is drawn in order, later entries on top.
using UiCommand = std::variant<UiQuad, UiText>;

/// Where the scene is seen from.
struct RenderView {
    /// World to camera space; the camera looks along +Z, +Y up (left-handed).
    Matrix4x4 view;
    /// Camera space to clip space.
    Matrix4x4 projection;
    /// Camera position in the world (for sorting, fog and highlights).
    Vector3 position;

    /// A perspective camera at `position` turned by `rotation` (vertical field of view in degrees).
    static RenderView Perspective(const Vector3& position, const Quaternion& rotation, float fovYDeg, float aspect,
                              float nearPlane = 0.3f, float farPlane = 1000.0f);
};

/// One directional light and a hemisphere ambient.
struct Light {
    /// Direction the light travels (from the sun towards the ground); need not be unit length.
    Vector3 direction{-0.35f, -0.8f, 0.5f};
    Color color{1.0f, 0.96f, 0.88f};
    /// Multiplies `color`; with the default ambient, 0.7 lights a face turned to the sun to
    /// about its own colour.
    float intensity = 0.7f;
    /// Ambient reaching surfaces that face up.
    Color skyAmbient{0.52f, 0.56f, 0.64f};
    /// Ambient reaching surfaces that face down.
    Color groundAmbient{0.36f, 0.33f, 0.30f};
};

/// The background gradient and the distance fog that fades far surfaces into the horizon.
struct Sky {
    /// Colour straight up.
    Color top = Color::FromBytes(0x4A, 0x90, 0xD9);
    /// Colour at the horizon; also the fog colour.
    Color horizon = Color::FromBytes(0xD4, 0xEA, 0xF7);
    /// Colour straight down (seen only where nothing covers the view below the horizon).
    Color bottom = Color::FromBytes(0x9C, 0xB8, 0x8A);
    /// Fog starts at this distance from the camera and is full at fogEnd; no fog when
    /// fogEnd <= fogStart.
    float fogStart = 40.0f;
    float fogEnd = 160.0f;
};

/// Everything one frame draws: the 3D world (opaque, blob shadows, transparent, particles,
/// trails) and then the user interface on top.
struct RenderList {
    RenderView camera;
    Light light;
    Sky sky;
    std::vector<DrawItem> items;
    std::vector<ParticleQuad> particles;
    /// Picture every particle shows (turned by its rotation); without one particles are soft
    /// round dots.
    Texture particleTexture;
    std::vector<TrailStrip> trails;
    std::vector<UiCommand> ui;

    /// Appends a quad to the interface, above everything added before.
    void AddUi(const UiQuad& quad) { ui.emplace_back(std::in_place_type<UiQuad>, quad); }
    /// Appends a text to the interface, above everything added before.
    void AddUi(const UiText& text) { ui.emplace_back(std::in_place_type<UiText>, text); }
    /// Empties every list, keeping their storage for the next frame.
    void Clear();
};

}  // namespace platform

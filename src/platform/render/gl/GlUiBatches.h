#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/RenderList.h"
#include "platform/render/gl/GlRenderStats.h"

namespace platform {

class GlPrograms;
class GlQuadIndices;
class GlTextures;

/// The interface pass: the list's quads and texts become one vertex buffer of quads, drawn in
/// list order with one draw per run of commands that share a texture and a clip. Plain quads
/// join a neighbouring text's draw through its atlas's white patch. Screen pixels, (0, 0)
/// bottom-left; blended, no depth, each clip a scissor rectangle.
///
/// A list equal to the one drawn last (the interface most frames) reuses last frame's vertices
/// and batches, already in the vertex buffer: no text is laid out and nothing goes up again.
/// The pictures it shows are still asked of the texture cache in the same order, so they stay
/// in use and a changed picture still goes up; one that now answers with another texture, or
/// whose owner is gone, makes the frame collect afresh.
class GlUiBatches {
public:
    /// Creates the vertex array; the GL context must be current and `quads` outlive this.
    explicit GlUiBatches(GlQuadIndices& quads);
    ~GlUiBatches();
    GlUiBatches(const GlUiBatches&) = delete;
    GlUiBatches& operator=(const GlUiBatches&) = delete;

    /// Fonts for UiText without a font of its own; by default DejaVu Sans (see Font::DefaultPath),
    /// loaded on the first text.
    void SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);
    /// Draws the list's interface on a `width` x `height` pixel framebuffer.
    void Draw(const RenderList& list, int width, int height, GlPrograms& programs, GlTextures& textures,
              GlRenderStats& stats);

private:
    struct UiVertex {
        float x, y;
        float u, v;
        uint8_t rgba[4];
        float mode;  // 0 picture, 1 glyph distance field
    };
    static_assert(sizeof(UiVertex) == 24, "ui vertex layout");
    struct Batch {
        GLuint texture = 0;
        bool clipped = false;
        GLint clip[4] = {0, 0, 0, 0};
        size_t firstQuad = 0, quads = 0;
    };
    /// The turn of the command being added, about its rectangle's centre.
    struct Turn {
        bool on = false;
        float cx = 0, cy = 0, cos = 1, sin = 0;
    };
    /// A screen rectangle of the picture `texture` between (u0, v0) and (u1, v1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    /// A text laid out by an earlier Collect, with what it was laid out from.
    struct LaidOutText {
        std::shared_ptr<Font> font;
        std::string text;
        float size = 0.0f;
        ScreenRect rect;
        HorizontalAlign horizontal = HorizontalAlign::Left;
        VerticalAlign vertical = VerticalAlign::Top;
        bool wrap = false;
        std::vector<Font::GlyphQuad> glyphs;
    };
    /// One request Collect made of the texture cache, and what it answered.
    struct TextureUse {
        const Picture* picture;
        std::weak_ptr<const Picture> owner;
        bool upload, mipmaps;
        GLuint texture;
    };

    /// Turns the list's commands into vertices and batches; uploads the atlases they use.
    void Collect(const RenderList& list, GlTextures& textures);
    /// Asks the texture cache for `picture` and notes the request for a reusing frame.
    GLuint Use(GlTextures& textures, const Picture* picture, const std::shared_ptr<const Picture>& owner, bool upload,
               bool mipmaps);
    /// Whether last frame's vertices still draw `list`: it is the list collected last, and every
    /// picture asked for then (asked again now, in order) answers with the same texture.
    bool CanReuse(const RenderList& list, GlTextures& textures);
    void SetTurn(const ScreenRect& r, float degrees);
    void AddQuad(GLuint texture, const std::optional<ScreenRect>& clip, const Quad& q, const uint8_t rgba[4], float mode);
    const std::shared_ptr<Font>& FontFor(const UiText& text);
    /// The glyphs of `text`, the command at `index`: last frame's when that command laid out the
    /// same string in the same font, size, box and alignment (glyphs once baked never move in
    /// their atlas), else laid out now.
    const std::vector<Font::GlyphQuad>& GlyphsOf(size_t index, const UiText& text, const std::shared_ptr<Font>& font);
    void LoadDefaultFonts();
    /// Bakes printable ASCII into the fonts' atlases.
    void PrepareFonts();

    GlQuadIndices& quads_;
    GLuint vao_ = 0, vbo_ = 0;
    std::shared_ptr<Font> regularFont_, boldFont_;
    bool fontsTried_ = false;
    Turn turn_;
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    // What vertices_ and batches_ were collected from.
    std::vector<UiCommand> collected_;
    std::vector<TextureUse> textureUses_;
    // By command index: the glyphs of the text there when last collected.
    std::vector<LaidOutText> laidOut_;
    bool haveCollected_ = false;
};

}  // namespace platform

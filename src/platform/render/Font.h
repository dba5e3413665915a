#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/render/Picture.h"
#include "platform/render/ScreenRect.h"
#include "platform/render/TextAlign.h"

struct stbtt_fontinfo;

namespace platform {

/// A TrueType font: measures, wraps and lays out UTF-8 text at any pixel size.
///
/// Glyphs are baked once, on first use, as signed distance fields at one base size into a
/// single atlas picture, and drawn scaled to any size (the renderer thresholds the field, so
/// edges stay sharp when scaled up). Sizes are em sizes in pixels. Layout coordinates are
/// screen pixels with y up. A Font is used from one thread (the one that renders).
class Font {
public:
    /// One glyph's rectangle on screen (x0 < x1, y0 < y1, y up) and its part of the atlas
    /// (texture coordinates with v = 0 at the bottom of the atlas).
    struct GlyphQuad {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    /// Size of the atlas picture in pixels (square).
    static constexpr int kAtlasSize = 1024;
    /// Em size at which glyphs are baked into the atlas.
    static constexpr float kBakeSize = 48.0f;
    /// Distance-field margin around each baked glyph, in atlas pixels.
    static constexpr int kSdfPadding = 6;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Loads a .ttf file; throws std::runtime_error naming the file when it is missing or not a font.
    static std::shared_ptr<Font> Load(const std::string& path);
    /// A font from .ttf bytes; throws std::runtime_error naming `name` when they are not a font.
    static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> data, const std::string& name);
    /// Where the default face lives: content/fonts/DejaVuSans[-Bold].ttf under the content
    /// folder when present, else the system's DejaVu Sans; empty when neither exists.
    static std::string DefaultPath(bool bold = false);
    /// Loads the default face (see DefaultPath); throws when there is none.
    static std::shared_ptr<Font> LoadDefault(bool bold = false);

    /// Code points of a UTF-8 string. Malformed bytes (bad lead or continuation bytes, overlong
    /// forms, surrogates, values past U+10FFFF, cut-off sequences) each become U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(const std::string& text);

    /// File or name the font came from.
    const std::string& name() const { return name_; }
    /// True when the font has a glyph for the code point.
    bool HasGlyph(uint32_t codepoint) const;
    /// Height above the baseline of the tallest glyphs at `size`.
    float Ascent(float size) const;
    /// Depth below the baseline at `size` (a positive number).
    float Descent(float size) const;
    /// Distance between the baselines of two lines at `size`.
    float LineHeight(float size) const;
    /// Advance width of a single line (a '\n' ends the measurement).
    float MeasureLine(const std::string& text, float size) const;
    /// Width of the widest line and height of all lines (line count times LineHeight); with
    /// `wrapWidth` > 0 the text is wrapped first.
    Vector2 Measure(const std::string& text, float size, float wrapWidth = 0.0f) const;
    /// The text split into lines: at every '\n', and, when `maxWidth` > 0, greedily at spaces
    /// so no line is wider than `maxWidth` (a word wider than that is broken between letters).
    /// Spaces at a wrap point are dropped.
    std::vector<std::string> WrapLines(const std::string& text, float size, float maxWidth) const;
    /// Glyph quads of the text placed in `rect` with the given alignment; bakes missing glyphs
    /// into the atlas. Glyphs the font lacks draw nothing and take no room.
    std::vector<GlyphQuad> Layout(const std::string& text, float size, const ScreenRect& rect, HorizontalAlign h,
                                  VerticalAlign v, bool wrap);
    /// Bakes the glyphs of `text` into the atlas now, so later layouts of it change no pixels
    /// of the atlas (a renderer calls it up front for the characters text usually shows).
    void Prepare(const std::string& text);
    /// Printable ASCII, space to tilde: what prepared fonts bake up front.
    static const std::string& PrintableAscii();
    /// The glyph atlas: white pixels whose alpha is the distance field (0.5 on the outline).
    const std::shared_ptr<Picture>& atlas() const { return atlas_; }
    /// Texture coordinate of a solid white patch of the atlas, so untextured quads can be drawn
    /// in the same batch as text.
    static constexpr float kWhiteU = 1.5f / kAtlasSize;
    static constexpr float kWhiteV = 1.0f - 1.5f / kAtlasSize;
    /// Number of glyphs baked so far.
    size_t BakedGlyphCount() const { return glyphs_.size(); }

private:
    struct Glyph {
        bool inAtlas = false;
        int atlasX = 0, atlasY = 0, w = 0, h = 0;  // atlas rectangle, y from the top row
        int xoff = 0, yoff = 0;                     // bitmap offset from the pen at kBakeSize, y down
    };

    Font() = default;
    float Scale(float size) const;
    int GlyphIndex(uint32_t codepoint) const;
    float Advance(int glyph, int nextGlyph, float size) const;
    float LineWidth(const std::vector<uint32_t>& cps, size_t begin, size_t end, float size) const;
    /// Line ranges [first, second) of code points after splitting and wrapping.
    std::vector<std::pair<size_t, size_t>> WrapRanges(const std::vector<uint32_t>& cps, float size,
                                                      float maxWidth) const;
    const Glyph& Bake(int glyph);

    std::string name_;
    std::vector<uint8_t> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float unitsPerEmScale_ = 0.0f;  // scale giving a 1 px em
    mutable std::unordered_map<uint32_t, int> glyphIndex_;
    mutable std::unordered_map<int, int> advance_;        // glyph -> advance in font units
    mutable std::unordered_map<uint64_t, int> kerning_;  // glyph pair -> kerning in font units
    std::unordered_map<int, Glyph> glyphs_;
    std::shared_ptr<Picture> atlas_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool atlasFullLogged_ = false;
};

}  // namespace platform

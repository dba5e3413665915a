/*
 * Loads a TrueType font, measures and wraps text with it, and lays text out as quads over a glyph
 * atlas. Text is decoded to code points, WrapRanges cuts these into lines, and Layout places each
 * glyph and bakes it into the atlas on first use. Glyph indices, advances, kerning and baked
 * glyphs are cached, so even the const measuring methods write to the font. Measuring and layout
 * share LineWidth and Advance, which keeps a measured width equal to the distance the pen travels.
 * Glyph index 0 means missing throughout: it has no width and is not drawn.
 */
#include "platform/render/Font.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"
#include "platform/render/FontCheck.h"

namespace platform {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

// The reverse of DecodeUtf8 for one code point. It does no checking of its own and relies on the
// decoder having replaced surrogates and values above 0x10FFFF. For example, 0xE9 becomes the
// bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Defined here, where stbtt_fontinfo is a complete type, as deleting it through the unique_ptr
// requires.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open font " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), path);
}

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> data, const std::string& name) {
    std::shared_ptr<Font> font(new Font());
    font->name_ = name;
    // stb_truetype keeps a pointer to these bytes and no copy, so data_ must stay in place and
    // unchanged as long as info_ is used.
    font->data_ = std::move(data);
    font->info_ = std::make_unique<stbtt_fontinfo>();
    // stb_truetype trusts every offset in the file; only a font that passed the check reaches it.
    if (std::string problem = FontCheck::Problem(font->data_.data(), font->data_.size()); !problem.empty())
        throw std::runtime_error("font " + name + " " + problem);
    if (!stbtt_InitFont(font->info_.get(), font->data_.data(), 0)) throw std::runtime_error("not a TrueType font: " + name);
    stbtt_GetFontVMetrics(font->info_.get(), &font->ascent_, &font->descent_, &font->lineGap_);
    // The scale for an em of one pixel; Scale multiplies it by the text size, so a size is the em
    // height in pixels.
    font->unitsPerEmScale_ = stbtt_ScaleForMappingEmToPixels(font->info_.get(), 1.0f);
    font->atlas_ = std::make_shared<Picture>(kAtlasSize, kAtlasSize, Color(1, 1, 1, 0));
    // A 3x3 solid patch in the top-left corner (kWhiteU, kWhiteV is its centre); glyphs start after it.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) font->atlas_->pixels[(static_cast<size_t>(y) * kAtlasSize + x) * 4 + 3] = 255;
    font->shelfX_ = 4;
    return font;
}

// Looks in the content folder first, then in the system's font folder, and returns an empty string
// when neither has the file. The error_code overload makes a failed lookup count as not found
// instead of throwing.
std::string Font::DefaultPath(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::error_code ec;
    std::string shipped = Application::contentPath() + "/fonts/" + file;
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped;
    std::string system = std::string(kSystemFontDir) + file;
    if (std::filesystem::is_regular_file(system, ec)) return system;
    return {};
}

std::shared_ptr<Font> Font::LoadDefault(bool bold) {
    std::string path = DefaultPath(bold);
    if (path.empty()) {
        throw std::runtime_error(std::string("no font: neither ") + Application::contentPath() + "/fonts/ nor " +
                                 kSystemFontDir + " holds " + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    }
    const std::string system = std::string(kSystemFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    try {
        return Load(path);
    } catch (const std::runtime_error& e) {
        // A damaged shipped font falls back to the system's copy of the same face.
        std::error_code ec;
        // There is nothing to fall back to when the system copy is the one that failed or does not
        // exist, so the first error goes on to the caller.
        if (path == system || !std::filesystem::is_regular_file(system, ec)) throw;
        Debug::LogError(std::string(e.what()) + "; using " + system);
        return Load(system);
    }
}

// Never fails: each malformed piece becomes one U+FFFD. The bytes E2 82 41 give U+FFFD and then
// 'A', because 41 is not a continuation byte and is left for the next round.
std::vector<uint32_t> Font::DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int length = 0;
        // The smallest value that needs this sequence length; anything lower is an overlong
        // encoding and is replaced.
        uint32_t cp = 0, minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);  // stray continuation byte or invalid lead byte
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < n && (s[i + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[i + taken] & 0x3F);
            ++taken;
        }
        // A cut-off sequence consumes only the bytes that belonged to it, so the next
        // character still decodes.
        if (taken < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out.push_back(kReplacement);
        else
            out.push_back(cp);
        // At least the lead byte is consumed, so the loop moves on whatever the input.
        i += taken;
    }
    return out;
}

float Font::Scale(float size) const { return unitsPerEmScale_ * size; }

int Font::GlyphIndex(uint32_t codepoint) const {
    auto it = glyphIndex_.find(codepoint);
    if (it != glyphIndex_.end()) return it->second;
    int g = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    // A character map may name glyphs the font does not have; those draw as missing.
    if (g < 0 || g >= info_->numGlyphs) g = 0;
    // Misses are cached as 0 too, so a character the font lacks is looked up once.
    glyphIndex_.emplace(codepoint, g);
    return g;
}

bool Font::HasGlyph(uint32_t codepoint) const { return GlyphIndex(codepoint) != 0; }
float Font::Ascent(float size) const { return ascent_ * Scale(size); }
// The font stores its descent as a negative number below the baseline; the sign is turned so that
// this is a distance, like Ascent.
float Font::Descent(float size) const { return -descent_ * Scale(size); }
float Font::LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * Scale(size); }

// The pen movement after a glyph, including kerning towards the next one; pass 0 as nextGlyph for
// none. The caches hold unscaled font units, so one entry serves all sizes.
float Font::Advance(int glyph, int nextGlyph, float size) const {
    if (glyph == 0) return 0.0f;
    int units = 0;
    if (auto it = advance_.find(glyph); it != advance_.end()) {
        units = it->second;
    } else {
        int lsb = 0;
        stbtt_GetGlyphHMetrics(info_.get(), glyph, &units, &lsb);
        advance_.emplace(glyph, units);
    }
    if (nextGlyph != 0) {
        // Kerning lookups walk the font's tables; a pair cache keeps layout cheap per frame.
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(glyph)) << 32) | static_cast<uint32_t>(nextGlyph);
        auto it = kerning_.find(key);
        if (it == kerning_.end()) it = kerning_.emplace(key, stbtt_GetGlyphKernAdvance(info_.get(), glyph, nextGlyph)).first;
        units += it->second;
    }
    return units * Scale(size);
}

float Font::LineWidth(const std::vector<uint32_t>& cps, size_t begin, size_t end, float size) const {
    float w = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        int g = GlyphIndex(cps[i] == '\t' ? ' ' : cps[i]);
        // The last character of the range gets no kerning, since what follows it is on another
        // line.
        int next = i + 1 < end ? GlyphIndex(cps[i + 1]) : 0;
        w += Advance(g, next, size);
    }
    return w;
}

// Covers the text up to the first newline only; Measure handles several lines.
float Font::MeasureLine(const std::string& text, float size) const {
    std::vector<uint32_t> cps = DecodeUtf8(text);
    size_t end = 0;
    while (end < cps.size() && cps[end] != '\n') ++end;
    return LineWidth(cps, 0, end, size);
}

// Returns half-open index ranges into cps, one for each line, with the newlines and the spaces at
// a wrap left out. A newline at the very end still opens an empty last line: "a\n" gives (0,1) and
// (2,2).
std::vector<std::pair<size_t, size_t>> Font::WrapRanges(const std::vector<uint32_t>& cps, float size,
                                                        float maxWidth) const {
    std::vector<std::pair<size_t, size_t>> lines;
    if (cps.empty()) return lines;
    size_t paraStart = 0;
    while (paraStart <= cps.size()) {
        size_t paraEnd = paraStart;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
        size_t lineEnd = paraEnd;
        if (lineEnd > paraStart && cps[lineEnd - 1] == '\r') --lineEnd;
        // A width of zero or less turns wrapping off, leaving one line for each paragraph.
        if (maxWidth <= 0.0f) {
            lines.emplace_back(paraStart, lineEnd);
        } else if (lineEnd == paraStart) {
            lines.emplace_back(paraStart, paraStart);
        } else {
            size_t pos = paraStart;
            while (pos < lineEnd) {
                size_t start = pos;
                size_t lastSpace = SIZE_MAX;
                float width = 0.0f;
                // The line ends before breakAt and the next one starts at resume. They differ when
                // the break falls on a space, which belongs to neither line.
                size_t breakAt = lineEnd, resume = lineEnd;
                for (size_t i = start; i < lineEnd; ++i) {
                    if (IsSpace(cps[i])) lastSpace = i;
                    int g = GlyphIndex(IsSpace(cps[i]) ? ' ' : cps[i]);
                    int prev = i > start ? GlyphIndex(cps[i - 1]) : 0;
                    // Kerning belongs to the previous glyph's advance; add it once the pair exists.
                    float withThis = width + (prev ? Advance(prev, g, size) - Advance(prev, 0, size) : 0.0f) +
                                     Advance(g, 0, size);
                    // Spaces may run past the edge, as they are trimmed below. With glyphs 10 wide
                    // and a limit of 35, "ab cd" overflows at 'c' (40) and breaks at the space,
                    // giving "ab" and "cd".
                    if (withThis > maxWidth && !IsSpace(cps[i])) {
                        // A space that opens the line does not count as a break, because the line
                        // before it would be empty. The word is then split at the character that
                        // overflowed.
                        if (lastSpace != SIZE_MAX && lastSpace > start) {
                            breakAt = lastSpace;
                            resume = lastSpace + 1;
                        } else if (i > start) {
                            breakAt = resume = i;
                        } else {
                            // One character wider than the limit still gets a line of its own;
                            // otherwise pos would not advance and the loop would never end.
                            breakAt = resume = i + 1;
                        }
                        break;
                    }
                    width = withThis;
                }
                size_t end = breakAt;
                while (end > start && IsSpace(cps[end - 1])) --end;
                lines.emplace_back(start, end);
                pos = resume;
                while (pos < lineEnd && IsSpace(cps[pos])) ++pos;
            }
        }
        if (paraEnd == cps.size()) break;
        paraStart = paraEnd + 1;
    }
    return lines;
}

std::vector<std::string> Font::WrapLines(const std::string& text, float size, float maxWidth) const {
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::vector<std::string> out;
    for (const auto& [begin, end] : WrapRanges(cps, size, maxWidth)) {
        std::string line;
        for (size_t i = begin; i < end; ++i) AppendUtf8(line, cps[i]);
        out.push_back(std::move(line));
    }
    return out;
}

// The height counts every line, empty ones included, while empty text has no lines and measures
// zero both ways.
Vector2 Font::Measure(const std::string& text, float size, float wrapWidth) const {
    std::vector<uint32_t> cps = DecodeUtf8(text);
    auto lines = WrapRanges(cps, size, wrapWidth);
    float widest = 0.0f;
    for (const auto& [begin, end] : lines) widest = std::max(widest, LineWidth(cps, begin, end, size));
    return {widest, LineHeight(size) * static_cast<float>(lines.size())};
}

// Packs glyphs on shelves: left to right, then a new row below the tallest glyph of the last one,
// one texel apart. The result is cached even when the glyph found no room, so it is not tried
// again.
const Font::Glyph& Font::Bake(int glyph) {
    auto it = glyphs_.find(glyph);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // A glyph whose box could never fit the atlas is not baked; its box comes from the file.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, Scale(kBakeSize), Scale(kBakeSize), &x0, &y0, &x1, &y1);
    if (static_cast<int64_t>(x1) - x0 > kAtlasSize || static_cast<int64_t>(y1) - y0 > kAtlasSize)
        return glyphs_.emplace(glyph, g).first->second;
    // The distance field is 128 on the outline and falls to 0 at kSdfPadding pixels outside it. A
    // glyph without an outline, such as a space, gives null and takes no atlas room.
    unsigned char* sdf = stbtt_GetGlyphSDF(info_.get(), Scale(kBakeSize), glyph, kSdfPadding, 128,
                                           128.0f / kSdfPadding, &w, &h, &xoff, &yoff);
    if (sdf) {
        if (shelfX_ + w + 1 > kAtlasSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (w + 1 <= kAtlasSize && shelfY_ + h <= kAtlasSize) {
            g.inAtlas = true;
            g.atlasX = shelfX_;
            g.atlasY = shelfY_;
            g.w = w;
            g.h = h;
            g.xoff = xoff;
            g.yoff = yoff;
            for (int y = 0; y < h; ++y) {
                uint8_t* row = &atlas_->pixels[(static_cast<size_t>(shelfY_ + y) * kAtlasSize + shelfX_) * 4];
                // Only the fourth byte of each pixel carries the field, as in the solid patch, so
                // the colour bytes stay as they were.
                for (int x = 0; x < w; ++x) row[x * 4 + 3] = sdf[y * w + x];
            }
            shelfX_ += w + 1;
            shelfHeight_ = std::max(shelfHeight_, h);
            atlas_->MarkRowsChanged(g.atlasY, g.atlasY + h);
        } else if (!atlasFullLogged_) {
            atlasFullLogged_ = true;
            Debug::LogWarning("font " + name_ + ": glyph atlas is full, new glyphs are not drawn");
        }
        stbtt_FreeSDF(sdf, nullptr);
    }
    return glyphs_.emplace(glyph, g).first->second;
}

// Bakes the glyphs of a text ahead of time, so that a later Layout finds them in the cache.
void Font::Prepare(const std::string& text) {
    for (uint32_t cp : DecodeUtf8(text))
        if (int g = GlyphIndex(IsSpace(cp) ? ' ' : cp); g != 0) Bake(g);
}

const std::string& Font::PrintableAscii() {
    static const std::string chars = [] {
        std::string s;
        for (char c = ' '; c <= '~'; ++c) s += c;
        return s;
    }();
    return chars;
}

std::vector<Font::GlyphQuad> Font::Layout(const std::string& text, float size, const ScreenRect& rect,
                                          HorizontalAlign h, VerticalAlign v, bool wrap) {
    std::vector<GlyphQuad> quads;
    if (size <= 0.0f) return quads;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    // Wrapping uses a width of at least 1, because WrapRanges would take a zero-width rectangle as
    // a request not to wrap.
    auto lines = WrapRanges(cps, size, wrap ? std::max(rect.width, 1.0f) : 0.0f);
    if (lines.empty()) return quads;

    float lineHeight = LineHeight(size);
    float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = rect.yMax();
    // Screen y grows upwards and top is the upper edge of the text block. In a rectangle from 0 to
    // 100, a block 40 high gets top = 70 and reaches down to 30.
    if (v == VerticalAlign::Middle) top = rect.y + (rect.height + blockHeight) * 0.5f;
    if (v == VerticalAlign::Bottom) top = rect.y + blockHeight;
    // The line box is ascent + descent + gap; the gap is split above and below the glyphs.
    float firstBaseline = top - (lineHeight - Ascent(size) - Descent(size)) * 0.5f - Ascent(size);

    // Glyphs are baked at one size, and this factor stretches them to the requested one.
    float s = size / kBakeSize;
    float inv = 1.0f / static_cast<float>(kAtlasSize);
    for (size_t li = 0; li < lines.size(); ++li) {
        auto [begin, end] = lines[li];
        float width = LineWidth(cps, begin, end, size);
        float x = rect.x;
        if (h == HorizontalAlign::Center) x = rect.x + (rect.width - width) * 0.5f;
        if (h == HorizontalAlign::Right) x = rect.xMax() - width;
        // Whole-pixel pen and baseline keep small text crisp.
        x = std::round(x);
        float baseline = std::round(firstBaseline - lineHeight * static_cast<float>(li));
        for (size_t i = begin; i < end; ++i) {
            int g = GlyphIndex(IsSpace(cps[i]) ? ' ' : cps[i]);
            int next = i + 1 < end ? GlyphIndex(cps[i + 1]) : 0;
            if (g != 0) {
                const Glyph& baked = Bake(g);
                if (baked.inAtlas) {
                    GlyphQuad q;
                    q.x0 = x + baked.xoff * s;
                    q.x1 = q.x0 + baked.w * s;
                    // yoff counts downwards from the baseline, so it is subtracted. With s = 0.5,
                    // yoff = -20 and h = 26, the quad runs from 3 below the baseline to 10 above
                    // it.
                    q.y1 = baseline - baked.yoff * s;
                    q.y0 = q.y1 - baked.h * s;
                    q.u0 = baked.atlasX * inv;
                    q.u1 = (baked.atlasX + baked.w) * inv;
                    // Atlas rows count from the top while v counts from the bottom, hence the
                    // flip.
                    q.v1 = 1.0f - baked.atlasY * inv;
                    q.v0 = 1.0f - (baked.atlasY + baked.h) * inv;
                    quads.push_back(q);
                }
            }
            // The pen moves on even when the glyph has no quad, so a full atlas leaves gaps but
            // does not shift the rest of the line.
            x += Advance(g, next, size);
        }
    }
    return quads;
}

}  // namespace platform

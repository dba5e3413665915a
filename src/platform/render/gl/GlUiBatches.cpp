/*
 * Turns the interface commands of a render list into textured quads and draws them in list order.
 * Draw first asks CanReuse whether last frame's vertices still hold; if not, Collect walks the
 * commands, and AddQuad extends the last batch or opens a new one. Texture requests made while
 * collecting go through Use, which records them so that CanReuse can replay them in the same
 * order. Text layouts are kept separately by command index, so they survive a fresh collect when
 * only other commands changed.
 */
#include "platform/render/gl/GlUiBatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/Debug.h"
#include "platform/render/gl/GlPrograms.h"
#include "platform/render/gl/GlQuadIndices.h"
#include "platform/render/gl/GlTextures.h"
#include "platform/render/gl/GlVertexAttributes.h"

namespace platform {

namespace {

using A = GlVertexAttributes;

}  // namespace

// The vertex array remembers the array buffer bound at each Point call, so the vertex buffer is
// bound before the attributes are set.
GlUiBatches::GlUiBatches(GlQuadIndices& quads) : quads_(quads) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    A::Point(A::kPosition, 2, GL_FLOAT, sizeof(UiVertex), 0);
    A::Point(A::kUv, 2, GL_FLOAT, sizeof(UiVertex), offsetof(UiVertex, u));
    A::Point(A::kColor, 4, GL_UNSIGNED_BYTE, sizeof(UiVertex), offsetof(UiVertex, rgba));
    // The emission slot carries the vertex's mode in this pass.
    A::Point(A::kEmission, 1, GL_FLOAT, sizeof(UiVertex), offsetof(UiVertex, mode));
    // The index buffer binding is part of the vertex array's state, so Draw binds the array alone;
    // it must be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads_.Buffer());
    glBindVertexArray(0);
}

// The index buffer belongs to quads_ and is left alone.
GlUiBatches::~GlUiBatches() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void GlUiBatches::SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
    regularFont_ = std::move(regular);
    boldFont_ = std::move(bold);
    // Marks the fonts as settled, so LoadDefaultFonts never replaces these, even when they are
    // null.
    fontsTried_ = true;
    haveCollected_ = false;  // text may now come out in other glyphs
    PrepareFonts();
}

void GlUiBatches::PrepareFonts() {
    // Baked up front, the characters text usually shows never grow the atlas mid-game: their
    // atlas goes up whole once, with the first text.
    if (regularFont_) regularFont_->Prepare(Font::PrintableAscii());
    // Both can be the same font, as when LoadDefaultFonts finds no bold face; it is then prepared
    // once.
    if (boldFont_ && boldFont_ != regularFont_) boldFont_->Prepare(Font::PrintableAscii());
}

void GlUiBatches::LoadDefaultFonts() {
    if (fontsTried_) return;
    // Set before loading, so a failed load is not tried, and warned about, again for every text.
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
    PrepareFonts();
}

// The text's own font wins, then bold if asked for and present, then regular. The result may be
// null when no font could be loaded, and callers must check it.
const std::shared_ptr<Font>& GlUiBatches::FontFor(const UiText& text) {
    if (text.font) return text.font;
    LoadDefaultFonts();
    return text.bold && boldFont_ ? boldFont_ : regularFont_;
}

const std::vector<Font::GlyphQuad>& GlUiBatches::GlyphsOf(size_t index, const UiText& text,
                                                          const std::shared_ptr<Font>& font) {
    // Growing the vector moves its entries, so the reference returned by an earlier call must not
    // be used after this one.
    if (laidOut_.size() <= index) laidOut_.resize(index + 1);
    LaidOutText& cached = laidOut_[index];
    // Colour, clip and rotation are not compared: they are applied to the vertices later and do
    // not change the layout.
    const bool same = cached.font == font && cached.text == text.text && cached.size == text.fontSize &&
                      cached.rect == text.rect && cached.horizontal == text.horizontal &&
                      cached.vertical == text.vertical && cached.wrap == text.wrap;
    if (!same) {
        cached.font = font;
        cached.text = text.text;
        cached.size = text.fontSize;
        cached.rect = text.rect;
        cached.horizontal = text.horizontal;
        cached.vertical = text.vertical;
        cached.wrap = text.wrap;
        cached.glyphs = font->Layout(text.text, text.fontSize, text.rect, text.horizontal, text.vertical, text.wrap);
    }
    return cached.glyphs;
}

// Must run before a command's AddQuad calls, which all read turn_. A text turns about the centre
// of its whole box, so its glyphs keep their places relative to each other. At zero degrees the
// other fields keep old values that nothing reads.
void GlUiBatches::SetTurn(const ScreenRect& r, float degrees) {
    turn_.on = degrees != 0.0f;
    if (!turn_.on) return;
    float rad = degrees * 3.14159265f / 180.0f;
    turn_.cx = r.x + r.width * 0.5f;
    turn_.cy = r.y + r.height * 0.5f;
    turn_.cos = std::cos(rad);
    turn_.sin = std::sin(rad);
}

void GlUiBatches::AddQuad(GLuint texture, const std::optional<ScreenRect>& clip, const Quad& q, const uint8_t rgba[4],
                          float mode) {
    // Without a clip these stay zero; the clipped flag keeps that apart from a real clip of zeros.
    GLint c[4] = {0, 0, 0, 0};
    if (clip) {
        // Rounds outwards to whole pixels so that partly covered ones still show: edges at 10.4
        // and 20.2 give a start of 10 and a width of 21 - 10 = 11. The clip itself is not turned
        // with the command.
        c[0] = static_cast<GLint>(std::floor(clip->x));
        c[1] = static_cast<GLint>(std::floor(clip->y));
        c[2] = std::max(0, static_cast<GLint>(std::ceil(clip->xMax())) - c[0]);
        c[3] = std::max(0, static_cast<GLint>(std::ceil(clip->yMax())) - c[1]);
    }
    // Only the last batch may be joined; adding to an earlier one would draw this quad beneath
    // things listed before it.
    bool same = !batches_.empty() && batches_.back().texture == texture && batches_.back().clipped == clip.has_value() &&
                (!clip || std::memcmp(batches_.back().clip, c, sizeof(c)) == 0);
    if (!same) {
        Batch b;
        b.texture = texture;
        b.clipped = clip.has_value();
        std::memcpy(b.clip, c, sizeof(c));
        // Each quad is four vertices, so 40 vertices so far make this batch start at quad 10.
        b.firstQuad = vertices_.size() / 4;
        batches_.push_back(b);
    }
    UiVertex v[4] = {{q.x0, q.y0, q.u0, q.v0, {}, mode},
                     {q.x1, q.y0, q.u1, q.v0, {}, mode},
                     {q.x1, q.y1, q.u1, q.v1, {}, mode},
                     {q.x0, q.y1, q.u0, q.v1, {}, mode}};
    for (UiVertex& vx : v) {
        // With y up, positive degrees turn counter-clockwise: at 90, a corner 10 right of the
        // centre lands 10 above it.
        if (turn_.on) {
            float dx = vx.x - turn_.cx, dy = vx.y - turn_.cy;
            vx.x = turn_.cx + dx * turn_.cos - dy * turn_.sin;
            vx.y = turn_.cy + dx * turn_.sin + dy * turn_.cos;
        }
        std::memcpy(vx.rgba, rgba, 4);
        vertices_.push_back(vx);
    }
    ++batches_.back().quads;
}

void GlUiBatches::Collect(const RenderList& list, GlTextures& textures) {
    // With text anywhere in the list the fonts load first, so plain quads before the first
    // text can already join its batch.
    if (!fontsTried_) {
        for (const UiCommand& command : list.ui)
            if (std::holds_alternative<UiText>(command)) LoadDefaultFonts();
    }
    // Texture names and fonts of the atlases met so far, pushed in pairs. Searching the names
    // tells whether the current batch can take plain quads.
    std::vector<GLuint> atlases;
    std::vector<Font*> atlasFonts;
    for (size_t index = 0; index < list.ui.size(); ++index) {
        const UiCommand& command = list.ui[index];
        if (const UiQuad* q = std::get_if<UiQuad>(&command)) {
            // GlyphsOf is only given non-null fonts, so an entry with an empty font never matches
            // and a text returning to this index is laid out anew.
            if (index < laidOut_.size()) laidOut_[index].font.reset();  // no text here to keep
            // Invisible quads add nothing, so the commands on either side can still share a batch.
            if (q->color.a <= 0.0f || q->rect.width <= 0.0f || q->rect.height <= 0.0f) continue;
            uint8_t rgba[4];
            A::PackColor(q->color, rgba);
            const ScreenRect& r = q->rect;
            SetTurn(r, q->rotation);
            if (q->texture) {
                AddQuad(Use(textures, q->texture.get(), q->texture, true, false), q->clip,
                        {r.x, r.y, r.xMax(), r.yMax(), q->uv.x, q->uv.y, q->uv.xMax(), q->uv.yMax()}, rgba, 0.0f);
                continue;
            }
            // A plain quad joins the current text batch through the atlas's white patch, or
            // starts on the default font's atlas so the text that usually follows can join it.
            GLuint texture = batches_.empty() ? 0 : batches_.back().texture;
            bool onAtlas = std::find(atlases.begin(), atlases.end(), texture) != atlases.end();
            if (!onAtlas && regularFont_) {
                // Only the texture name is needed now; later texts may still add glyphs, so the
                // pixels wait for the end of Collect. A font can be listed again here after a
                // picture, and its second upload request then finds the copy current.
                texture = Use(textures, regularFont_->atlas().get(), regularFont_->atlas(), false, false);
                atlasFonts.push_back(regularFont_.get());
                atlases.push_back(texture);
                onAtlas = true;
            }
            if (onAtlas) {
                // Both texture corners are the same point, so the whole quad samples the white
                // patch and shows its plain colour.
                AddQuad(texture, q->clip,
                        {r.x, r.y, r.xMax(), r.yMax(), Font::kWhiteU, Font::kWhiteV, Font::kWhiteU, Font::kWhiteV}, rgba,
                        0.0f);
            } else {
                // Without a default font the quad falls back to the white texture, where any
                // coordinate gives white.
                AddQuad(textures.White(), q->clip, {r.x, r.y, r.xMax(), r.yMax(), 0.5f, 0.5f, 0.5f, 0.5f}, rgba, 0.0f);
            }
        } else if (const UiText* t = std::get_if<UiText>(&command)) {
            if (t->text.empty() || t->color.a <= 0.0f) continue;
            const std::shared_ptr<Font>& owner = FontFor(*t);
            Font* font = owner.get();
            if (!font) continue;
            // Stays valid through this command, as the next GlyphsOf call comes with a later one.
            const std::vector<Font::GlyphQuad>& glyphs = GlyphsOf(index, *t, owner);
            if (glyphs.empty()) continue;
            GLuint texture = Use(textures, font->atlas().get(), font->atlas(), false, false);
            if (std::find(atlases.begin(), atlases.end(), texture) == atlases.end()) {
                atlases.push_back(texture);
                atlasFonts.push_back(font);
            }
            uint8_t rgba[4];
            A::PackColor(t->color, rgba);
            SetTurn(t->rect, t->rotation);
            for (const Font::GlyphQuad& g : glyphs)
                AddQuad(texture, t->clip, {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}, rgba, 1.0f);
        }
    }
    // Atlases are uploaded once, after every text has baked the glyphs it needs.
    for (Font* font : atlasFonts) Use(textures, font->atlas().get(), font->atlas(), true, false);
    // Drops layouts beyond the end of a list that got shorter.
    laidOut_.resize(list.ui.size());
}

GLuint GlUiBatches::Use(GlTextures& textures, const Picture* picture, const std::shared_ptr<const Picture>& owner,
                        bool upload, bool mipmaps) {
    GLuint texture = textures.TextureFor(picture, owner, upload, mipmaps);
    // The owner is held weakly, so the record alone does not keep a picture alive.
    textureUses_.push_back({picture, owner, upload, mipmaps, texture});
    return texture;
}

bool GlUiBatches::CanReuse(const RenderList& list, GlTextures& textures) {
    if (!haveCollected_ || list.ui != collected_) return false;
    for (const TextureUse& use : textureUses_) {
        // Locking keeps the picture alive during the request. A null picture with no owner is
        // allowed, since it stands for the white texture.
        std::shared_ptr<const Picture> owner = use.owner.lock();
        if (use.picture && !owner) return false;
        // This is a real request: it marks the picture as used and may upload it. A picture
        // evicted meanwhile can come back under another name, which the batches do not hold.
        if (textures.TextureFor(use.picture, owner, use.upload, use.mipmaps) != use.texture) return false;
    }
    return true;
}

void GlUiBatches::Draw(const RenderList& list, int width, int height, GlPrograms& programs, GlTextures& textures,
                       GlRenderStats& stats) {
    const bool reused = !list.ui.empty() && CanReuse(list, textures);
    stats.uiReused = reused;
    if (!reused) {
        vertices_.clear();
        batches_.clear();
        textureUses_.clear();
        collected_.clear();  // lets go of the pictures it showed
        // Stays false until Collect has finished, so if it throws, the next frame does not reuse a
        // half-built result.
        haveCollected_ = false;
        if (list.ui.empty()) return;
        Collect(list, textures);
        collected_ = list.ui;
        haveCollected_ = true;
    }
    // A list of nothing but invisible commands ends here, before any GL state is touched.
    if (batches_.empty()) return;

    quads_.Ensure(vertices_.size() / 4);
    // These settings stay in force after the pass, so whatever draws next must set its own; while
    // depth writes are off, even glClear leaves the depth buffer as it was.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5
    // = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    programs.Use(GlProgramId::Ui);
    programs.Set(GlUniform::Screen, static_cast<float>(width), static_cast<float>(height));
    programs.Set(GlUniform::Texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, textures.UiSampler());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (!reused)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        if (b.clipped) {
            // An empty clip can show nothing, so the draw call is spared.
            if (b.clip[2] <= 0 || b.clip[3] <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip[0], b.clip[1], b.clip[2], b.clip[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // The last argument is a byte offset into the index buffer, six 4-byte indices a quad: a
        // batch starting at quad 10 begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstQuad * 6 * 4));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.quads * 2);
    }
    // A scissor left on would also cut later clears and blits.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace platform

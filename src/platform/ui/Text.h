#pragma once

#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace platform {

/// A string drawn in its rectangle with the renderer's TrueType font. Layout uses only the
/// rectangle; line breaking and glyph placement happen when the renderer draws.
class Text final : public Graphic {
    PLATFORM_COMPONENT(Text)

public:
    /// UTF-8; '\n' starts a new line.
    const std::string& text() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    /// Em size in canvas units.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size > 0 ? size : 1; }
    /// Where the lines sit in the rectangle (upper left by default).
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    /// Breaks lines to fit the rectangle's width (otherwise lines run past it).
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    /// Uses the font's bold face.
    bool bold() const { return bold_; }
    void SetBold(bool bold) { bold_ = bold; }

    void AddDrawCommands(UiDrawList& list, const RectTransform& rt) const override;

private:
    std::string text_;
    int fontSize_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool bold_ = false;
};

}  // namespace platform

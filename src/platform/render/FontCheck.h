#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// Checks a TrueType font before stb_truetype reads it: every table, offset, length, glyph
/// outline and kerning record that the font code reaches must lie inside the file, and the
/// outlines must be of the kinds the decoder handles (no cycles among composite glyphs). The
/// decoder trusts the file's offsets, so a font cut short or altered would make it read out of
/// bounds; checked fonts never do.
class FontCheck {
public:
    /// What is wrong with the font, or the empty text when stb_truetype can read it safely.
    static std::string Problem(const uint8_t* data, size_t size);
};

}  // namespace platform

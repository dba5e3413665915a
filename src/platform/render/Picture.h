#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace platform {

/// A picture in memory: RGBA8 pixels, rows stored top-down (row 0 is the top of the picture,
/// as in a PNG file). Pictures are shared through std::shared_ptr<const Picture>; one that is
/// changed in place must bump `version` so the renderer uploads it again.
///
/// Texture coordinates follow OpenGL: (0, 0) is the bottom-left corner of the picture, (1, 1)
/// the top-right.
class Picture {
public:
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, top row first.
    std::vector<uint8_t> pixels;
    /// Changes whenever the pixels change, so GPU copies know to refresh.
    uint64_t version = 0;
    /// Optional, for pictures changed a few rows at a time (a font atlas): when it holds one
    /// entry per row, each is the `version` at which that row last changed, and a GPU copy at an
    /// older version refreshes only the rows newer than it. Left empty, any change refreshes the
    /// whole picture. Once filled, every change must go through MarkRowsChanged.
    std::vector<uint64_t> rowVersions;

    Picture() = default;
    /// A picture of the given size filled with one colour.
    Picture(int w, int h, const Color& fill = Color::Clear());

    /// True when there are no pixels.
    bool Empty() const { return width <= 0 || height <= 0; }
    /// Pixel at (x, y), y counted from the top, as a colour.
    Color GetPixel(int x, int y) const;
    /// Sets the pixel at (x, y), y counted from the top (does not bump `version`).
    void SetPixel(int x, int y, const Color& c);
    /// Bumps `version` and records rows [top, bottom) (y from the top, clamped to the picture)
    /// as changed in it, starting `rowVersions` if it is empty.
    void MarkRowsChanged(int top, int bottom);

    /// Loads a PNG (any channel count, converted to RGBA8); throws std::runtime_error naming
    /// the file when it is missing or cannot be decoded.
    static std::shared_ptr<Picture> LoadPng(const std::string& path);
    /// Decodes PNG bytes held in memory; throws std::runtime_error naming `name`.
    static std::shared_ptr<Picture> DecodePng(const std::vector<uint8_t>& bytes, const std::string& name);
    /// Writes RGBA8 pixels as a PNG. Rows are top-down unless `bottomUp` (the order glReadPixels
    /// returns), in which case they are flipped while writing. False when the file cannot be written.
    static bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, bool bottomUp = false);
    /// Writes this picture as a PNG.
    bool SavePng(const std::string& path) const { return SavePng(path, width, height, pixels); }
};

}  // namespace platform

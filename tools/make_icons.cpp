// Draws the trail icons named in the trail table: the ribbon as the game draws it behind the
// blade, on a clear background (so the shop's black tint of a locked trail leaves its
// silhouette), 128 x 128 RGBA, written to <content>/assets/<iconPath>.png.
//
// The ribbon follows the trail's look in play (tools/make_items.py writes the same table cell
// into the sword templates): the colour cell's one colour, or its space-separated gradient from
// the blade back to the tail, fading from 0.9 alpha at the blade to 0.15 at the tail and
// narrowing to nothing, with the renderer's soft edges across it.
//
//     make_icons [content-dir]     (default: content)

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

Rgb FromHex(const std::string& hex) {
    unsigned long v = std::strtoul(hex.c_str() + (hex.empty() || hex[0] != '#' ? 0 : 1), nullptr, 16);
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

// Colour channels are kept to steps of this many: the eye does not see it on a soft ribbon, and
// it keeps the PNG small (the browser download has a budget).
constexpr int kLevelStep = 4;

uint8_t Level(float v) {
    const long level = std::lround(Clamp01(v) * 255.0f / kLevelStep) * kLevelStep;
    return static_cast<uint8_t>(std::min(255L, level));
}

// The colour `f` of the way along evenly spaced keys (0: the first, 1: the last).
Rgb GradientAt(const std::vector<Rgb>& keys, float f) {
    const float at = Clamp01(f) * static_cast<float>(keys.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), keys.size() - 1);
    return Mix(keys[i], keys[std::min(i + 1, keys.size() - 1)], at - static_cast<float>(i));
}

// The swing: a bowed curve from the tail at the lower left to the blade at the upper right
// (y grows downwards).
void SwingPoint(float t, float& x, float& y) {
    const float ax = 14, ay = 108, cx = 26, cy = 24, bx = 112, by = 20;
    float u = 1 - t;
    x = u * u * ax + 2 * u * t * cx + t * t * bx;
    y = u * u * ay + 2 * u * t * cy + t * t * by;
}

// `size` pixels across; the drawing is laid out on kSize units whatever the size.
std::vector<uint8_t> DrawIcon(const std::vector<Rgb>& gradient, int size) {
    constexpr int kSamples = 160;
    constexpr float kHeadWidth = 38.0f;  // pixels across at the blade
    // The fade of the sword templates' ribbons (tools/make_items.py): 0.9 alpha at the blade,
    // 0.15 at the tail.
    constexpr float kHeadAlpha = 0.9f, kTailAlpha = 0.15f;
    float sx[kSamples + 1], sy[kSamples + 1];
    for (int i = 0; i <= kSamples; ++i) SwingPoint(static_cast<float>(i) / kSamples, sx[i], sy[i]);

    const float unit = static_cast<float>(kSize) / static_cast<float>(size);  // of a pixel
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size) * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = (px + 0.5f) * unit, y = (py + 0.5f) * unit;
            // Nearest point of the swing, with its parameter (0 tail, 1 blade) and its side.
            float best = 1e9f, bestT = 0;
            for (int i = 0; i < kSamples; ++i) {
                float ex = sx[i + 1] - sx[i], ey = sy[i + 1] - sy[i];
                float len2 = ex * ex + ey * ey;
                float s = Clamp01(((x - sx[i]) * ex + (y - sy[i]) * ey) / len2);
                float d = std::hypot(x - (sx[i] + s * ex), y - (sy[i] + s * ey));
                if (d < best) {
                    best = d;
                    bestT = (i + s) / kSamples;
                }
            }
            const float age = 1.0f - bestT;  // as the renderer counts: 0 at the blade, 1 at the tail
            const float half = 0.5f * kHeadWidth * (1.0f - age);
            float alpha = 0.0f;
            Rgb c = GradientAt(gradient, age);
            if (half > 0.0f && best < half + unit) {
                const float across = std::min(best / half, 1.0f);  // 0 on the centre line, 1 at the edge
                const float soft = 1.0f - across * across * across;
                const float edge = Clamp01((half - best) / unit + 0.5f);  // anti-aliased rim
                alpha = (kHeadAlpha + (kTailAlpha - kHeadAlpha) * age) * soft * edge;
                // The centre line near the blade catches the light.
                c = Mix(c, {1, 1, 1}, 0.25f * (1.0f - across) * (1.0f - age) * (1.0f - age));
            }
            uint8_t* p = &pixels[static_cast<size_t>(py * size + px) * 4];
            p[0] = Level(c.r);
            p[1] = Level(c.g);
            p[2] = Level(c.b);
            p[3] = Level(alpha);
            if (p[3] == 0) p[0] = p[1] = p[2] = 0;  // clear pixels compress best
        }
    }
    return pixels;
}

// The colours of a table cell: one "#RRGGBB" or several separated by spaces.
std::vector<Rgb> Colours(const std::string& cell) {
    std::vector<Rgb> keys;
    std::istringstream in(cell);
    for (std::string hex; in >> hex;) keys.push_back(FromHex(hex));
    return keys;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.push_back("");
    return cells;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path content = argc > 1 ? argv[1] : "content";
    std::ifstream table(content / "resources" / "TrailData.txt");
    if (!table) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", (content / "resources" / "TrailData.txt").c_str());
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() < 3) {
        std::fprintf(stderr, "make_icons: the trail table has no header\n");
        return 1;
    }
    const std::vector<std::string> names = Split(lines[2]);
    auto column = [&](const std::string& name) {
        return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    const size_t iconCol = column("iconPath"), colourCol = column("color"), nameCol = column("name");
    if (iconCol == names.size() || colourCol == names.size() || nameCol == names.size()) {
        std::fprintf(stderr, "make_icons: the trail table needs name, iconPath and color columns\n");
        return 1;
    }
    // The left-neighbour row filter and the strongest packing: the smallest files for smooth
    // ribbons on a clear background.
    stbi_write_force_png_filter = 1;
    stbi_write_png_compression_level = 9;
    int written = 0;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> cells = Split(lines[i]);
        if (cells.size() != names.size()) continue;
        const std::vector<Rgb> gradient = Colours(cells[colourCol]);
        if (gradient.empty()) {
            std::fprintf(stderr, "make_icons: trail %s has no colour\n", cells[nameCol].c_str());
            return 1;
        }
        // The shop previews trail 6 at half scale, so its picture has twice the pixels and
        // shows as large as the others there.
        const int size = cells[0] == "6" ? 2 * kSize : kSize;
        const std::vector<uint8_t> pixels = DrawIcon(gradient, size);
        const std::filesystem::path out = content / "assets" / (cells[iconCol] + ".png");
        std::filesystem::create_directories(out.parent_path());
        if (!stbi_write_png(out.c_str(), size, size, 4, pixels.data(), size * 4)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s\n", out.c_str());
        ++written;
    }
    return written > 0 ? 0 : 1;
}

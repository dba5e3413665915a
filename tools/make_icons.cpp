// Draws the trail icons named in the trail table: a rounded dark tile with a glowing streak in the
// trail's colour, 128 × 128 RGBA, written to <content>/assets/<iconPath>.png.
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

float Smoothstep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgb FromHex(const std::string& hex) {
    unsigned long v = std::strtoul(hex.c_str() + (hex.empty() || hex[0] != '#' ? 0 : 1), nullptr, 16);
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

Rgb Hue(float h) {
    h = h - std::floor(h);
    float r = Clamp01(std::fabs(h * 6 - 3) - 1);
    float g = Clamp01(2 - std::fabs(h * 6 - 2));
    float b = Clamp01(2 - std::fabs(h * 6 - 4));
    return {r, g, b};
}

// Signed distance to a rounded square centred in the tile.
float RoundedSquare(float x, float y, float half, float radius) {
    float qx = std::fabs(x - kSize / 2.0f) - (half - radius);
    float qy = std::fabs(y - kSize / 2.0f) - (half - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The streak: a bowed curve from the lower left to the upper right (y grows downwards).
void StreakPoint(float t, float& x, float& y) {
    const float ax = 22, ay = 102, cx = 40, cy = 30, bx = 104, by = 26;
    float u = 1 - t;
    x = u * u * ax + 2 * u * t * cx + t * t * bx;
    y = u * u * ay + 2 * u * t * cy + t * t * by;
}

std::vector<uint8_t> DrawIcon(Rgb colour, bool rainbow) {
    constexpr int kSamples = 96;
    float sx[kSamples + 1], sy[kSamples + 1];
    for (int i = 0; i <= kSamples; ++i) StreakPoint(static_cast<float>(i) / kSamples, sx[i], sy[i]);

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    const Rgb top{0.23f, 0.26f, 0.32f}, bottom{0.11f, 0.13f, 0.17f};
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            const float x = px + 0.5f, y = py + 0.5f;
            const float box = RoundedSquare(x, y, 60, 22);
            const float tileAlpha = Clamp01(0.5f - box);
            Rgb c = Mix(top, bottom, y / kSize);
            c = Mix(c, {0.42f, 0.46f, 0.55f}, 0.5f * Smoothstep(-3.0f, -0.5f, box));  // soft rim

            // Nearest point of the streak, with its parameter for width and colour.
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
            const float width = 1.5f + 8.0f * bestT;
            const float edge = best - width;
            const Rgb tint = rainbow ? Hue(0.85f * bestT) : colour;
            const float fade = Smoothstep(0.0f, 0.35f, bestT);
            const float glow = 0.55f * std::exp(-std::max(edge, 0.0f) * std::max(edge, 0.0f) / 90.0f) * fade;
            c = Mix(c, tint, glow);
            const float core = Clamp01(0.5f - edge) * fade;
            c = Mix(c, Mix(tint, {1, 1, 1}, 0.15f + 0.6f * bestT * bestT), core);

            // A bright spark at the head of the streak.
            const float spark = std::hypot(x - sx[kSamples], y - sy[kSamples]);
            c = Mix(c, {1, 1, 1}, Clamp01(0.5f - (spark - 5.0f)) * 0.9f);
            c = Mix(c, Mix(tint, {1, 1, 1}, 0.5f), 0.5f * std::exp(-spark * spark / 60.0f));

            uint8_t* p = &pixels[(py * kSize + px) * 4];
            p[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
            p[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
            p[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
            p[3] = static_cast<uint8_t>(std::lround(tileAlpha * 255));
        }
    }
    return pixels;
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
    int written = 0;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> cells = Split(lines[i]);
        if (cells.size() != names.size()) continue;
        const bool rainbow = cells[nameCol].find("rainbow") != std::string::npos;
        const std::vector<uint8_t> pixels = DrawIcon(FromHex(cells[colourCol]), rainbow);
        const std::filesystem::path out = content / "assets" / (cells[iconCol] + ".png");
        std::filesystem::create_directories(out.parent_path());
        if (!stbi_write_png(out.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s\n", out.c_str());
        ++written;
    }
    return written > 0 ? 0 : 1;
}

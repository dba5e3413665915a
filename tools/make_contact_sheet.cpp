// Lays pictures out on one contact sheet: a grid of cells, each a picture scaled down (each cell
// pixel the average of the picture's area it covers) with its caption in a dark band beneath. Writes a PNG, or a JPEG when the
// output's name ends in .jpg (small enough to commit beside the docs). The same pictures give
// the same file, byte for byte.
//
//     make_contact_sheet [--columns N] [--cell-width W] [--quality Q] OUT.png|OUT.jpg
//                        PICTURE.png[=CAPTION]...
//
// Defaults: 5 columns, cells 216 pixels wide (their height keeps the first picture's shape),
// JPEG quality 85. Captions are drawn in DejaVu Sans Bold (content/fonts when run from the
// top of the source tree, else the system's).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/render/Font.h"
#include "platform/render/Picture.h"

using platform::Picture;

namespace {

constexpr int kGap = 8;
constexpr int kBand = 30;
constexpr float kCaptionSize = 18.0f;
constexpr uint8_t kBackground[3] = {24, 26, 32};
constexpr uint8_t kBandColour[3] = {40, 44, 54};

struct Entry {
    std::string path;
    std::string caption;
};

struct Options {
    int columns = 5;
    int cellWidth = 216;
    int quality = 85;
    std::string out;
    std::vector<Entry> pictures;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: make_contact_sheet [--columns N] [--cell-width W] [--quality Q] OUT.png|OUT.jpg "
                 "PICTURE.png[=CAPTION]...\n");
    return 2;
}

bool ParseNumber(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One axis of an area filter: for each of `to` cells, the source pixels it covers and how much.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * scale, b = (i + 1) * scale;
        Span& span = spans[static_cast<size_t>(i)];
        span.first = static_cast<int>(std::floor(a));
        for (int p = span.first; p < from && p < b; ++p)
            span.weights.push_back(static_cast<float>((std::min<double>(p + 1, b) - std::max<double>(p, a)) / scale));
    }
    return spans;
}

// The picture scaled to w x h, RGBA.
std::vector<uint8_t> Scaled(const Picture& p, int w, int h) {
    const std::vector<Span> xs = Spans(p.width, w), ys = Spans(p.height, h);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            const Span& sy = ys[static_cast<size_t>(y)];
            const Span& sx = xs[static_cast<size_t>(x)];
            for (size_t j = 0; j < sy.weights.size(); ++j) {
                for (size_t i = 0; i < sx.weights.size(); ++i) {
                    const uint8_t* px = &p.pixels[((static_cast<size_t>(sy.first) + j) * p.width + sx.first + i) * 4];
                    const float weight = sy.weights[j] * sx.weights[i];
                    for (int c = 0; c < 4; ++c) sum[c] += px[c] * weight;
                }
            }
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    return out;
}

class Sheet {
public:
    Sheet(int w, int h) : w_(w), h_(h), rgb_(static_cast<size_t>(w) * h * 3) {
        for (size_t i = 0; i < rgb_.size(); i += 3) std::copy(kBackground, kBackground + 3, &rgb_[i]);
    }

    void Fill(int x0, int y0, int w, int h, const uint8_t colour[3]) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) std::copy(colour, colour + 3, &rgb_[Index(x, y)]);
    }

    // Puts an RGBA picture at (x0, y0), blended over what is there.
    void Place(const std::vector<uint8_t>& rgba, int w, int h, int x0, int y0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                Blend(x0 + x, y0 + y, p, p[3] / 255.0f);
            }
        }
    }

    // White text centred in the band whose top-left corner is (x0, y0).
    void Caption(platform::Font& font, const std::string& text, int x0, int y0, int w, int h) {
        // Layout works in pixels with y up: the band is laid out on its own, then flipped.
        const platform::ScreenRect band(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
        const auto quads = font.Layout(text, kCaptionSize, band, platform::HorizontalAlign::Center,
                                       platform::VerticalAlign::Middle, false);
        const Picture& atlas = *font.atlas();
        static const uint8_t kWhite[3] = {255, 255, 255};
        for (const platform::Font::GlyphQuad& q : quads) {
            for (int py = static_cast<int>(std::floor(q.y0)); py < static_cast<int>(std::ceil(q.y1)); ++py) {
                for (int px = static_cast<int>(std::floor(q.x0)); px < static_cast<int>(std::ceil(q.x1)); ++px) {
                    if (px < 0 || px >= w || py < 0 || py >= h) continue;
                    const float fx = (px + 0.5f - q.x0) / (q.x1 - q.x0);
                    const float fy = (py + 0.5f - q.y0) / (q.y1 - q.y0);
                    const float u = q.u0 + (q.u1 - q.u0) * fx;
                    const float v = q.v0 + (q.v1 - q.v0) * fy;
                    // Kept a pixel inside the glyph's own patch: the bilinear read must not
                    // reach the neighbour packed next to it in the atlas.
                    const float ax = std::clamp(u * atlas.width, std::min(q.u0, q.u1) * atlas.width + 1.0f,
                                                std::max(q.u0, q.u1) * atlas.width - 1.0f);
                    const float ay = std::clamp((1.0f - v) * atlas.height, (1.0f - std::max(q.v0, q.v1)) * atlas.height + 1.0f,
                                                (1.0f - std::min(q.v0, q.v1)) * atlas.height - 1.0f);
                    const float field = Sample(atlas, ax, ay);
                    // The field's edge at 0.5, smoothed over about one screen pixel.
                    const float spread = 0.5f * (q.u1 - q.u0) * atlas.width / (q.x1 - q.x0) / platform::Font::kSdfPadding;
                    const float t = std::clamp((field - (0.5f - spread)) / (2.0f * spread), 0.0f, 1.0f);
                    const float coverage = t * t * (3.0f - 2.0f * t);
                    if (coverage > 0.0f) Blend(x0 + px, y0 + (h - 1 - py), kWhite, coverage);
                }
            }
        }
    }

    bool Save(const std::string& path, int quality) const {
        if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg"))
            return stbi_write_jpg(path.c_str(), w_, h_, 3, rgb_.data(), quality) != 0;
        return stbi_write_png(path.c_str(), w_, h_, 3, rgb_.data(), w_ * 3) != 0;
    }

private:
    size_t Index(int x, int y) const { return (static_cast<size_t>(y) * w_ + x) * 3; }

    void Blend(int x, int y, const uint8_t* colour, float alpha) {
        if (x < 0 || x >= w_ || y < 0 || y >= h_) return;
        uint8_t* d = &rgb_[Index(x, y)];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::lround(d[c] + (colour[c] - d[c]) * alpha));
    }

    // The atlas's alpha at a point (pixels, y down), bilinear.
    static float Sample(const Picture& atlas, float x, float y) {
        x -= 0.5f;
        y -= 0.5f;
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const float fx = x - ix, fy = y - iy;
        auto at = [&](int px, int py) {
            px = std::clamp(px, 0, atlas.width - 1);
            py = std::clamp(py, 0, atlas.height - 1);
            return atlas.pixels[(static_cast<size_t>(py) * atlas.width + px) * 4 + 3] / 255.0f;
        };
        const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
        const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }

    int w_;
    int h_;
    std::vector<uint8_t> rgb_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return Usage();
        int* slot = flag == "--columns" ? &o.columns : flag == "--cell-width" ? &o.cellWidth : flag == "--quality" ? &o.quality : nullptr;
        const int hi = flag == "--quality" ? 100 : 4096;
        if (!slot || !ParseNumber(argv[i + 1], 1, hi, *slot)) return Usage();
    }
    if (argc - i < 2) return Usage();
    o.out = argv[i++];
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        o.pictures.push_back({arg.substr(0, eq), eq == std::string::npos ? std::string() : arg.substr(eq + 1)});
    }

    std::vector<std::shared_ptr<Picture>> pictures;
    try {
        for (const Entry& e : o.pictures) pictures.push_back(Picture::LoadPng(e.path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_contact_sheet: %s\n", e.what());
        return 1;
    }
    const int cellW = o.cellWidth;
    const int cellH = static_cast<int>(std::lround(static_cast<double>(cellW) * pictures[0]->height / pictures[0]->width));
    const int columns = std::min<int>(o.columns, static_cast<int>(pictures.size()));
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Sheet sheet(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kBand + kGap));

    std::shared_ptr<platform::Font> font;
    try {
        font = platform::Font::LoadDefault(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_contact_sheet: %s; captions left out\n", e.what());
    }

    for (size_t k = 0; k < pictures.size(); ++k) {
        const Picture& p = *pictures[k];
        const int x0 = kGap + static_cast<int>(k) % columns * (cellW + kGap);
        const int y0 = kGap + static_cast<int>(k) / columns * (cellH + kBand + kGap);
        // Screenshots are opaque; a picture with holes shows the sheet behind it.
        sheet.Place(Scaled(p, cellW, cellH), cellW, cellH, x0, y0);
        sheet.Fill(x0, y0 + cellH, cellW, kBand, kBandColour);
        if (font && !o.pictures[k].caption.empty()) sheet.Caption(*font, o.pictures[k].caption, x0, y0 + cellH, cellW, kBand);
    }
    if (!sheet.Save(o.out, o.quality)) {
        std::fprintf(stderr, "make_contact_sheet: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("make_contact_sheet: wrote %s (%zu pictures)\n", o.out.c_str(), pictures.size());
    return 0;
}

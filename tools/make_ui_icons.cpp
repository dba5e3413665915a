// Draws the pictures of the windows: the coin, the white shapes the templates tint (rounded
// panels, pills, circles, a selection frame, a play sign, a star, a soft glow, the shop's item
// tile) and the padlock on locked shop items. Shapes are signed distance fields, so every edge
// is anti-aliased. The sword icons are the sword models themselves, rendered by
// tools/render_items.cpp (--icon); the trail icons come from tools/make_icons.cpp. Written to <content>/assets/<key>.png.
//
//     make_ui_icons [content-dir]     (default: content)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Picture.h"

namespace {

// Builds each picture by stacking layers on a Canvas, back to front. A layer pairs a distance
// function, which gives the signed distance in pixels from a point to a shape's edge, with a paint
// that gives the colour there. Coordinates are pixels with y growing downward, and the constants
// of each shape are tied to the size of its canvas. main checks the assets folder, then draws and
// saves one canvas after another; only the success flag is shared between them, and it becomes the
// exit code.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct P2 {
    float x = 0, y = 0;
};

P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
float Length(P2 a) { return std::sqrt(Dot(a, a)); }

// The order of the arguments matters: with IEEE floats a NaN comes out as 0. Polygon and Capsule
// lean on this when a segment has zero length and their projection is 0/0.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Takes 0xRRGGBB; bits above the low 24 are ignored, so opacity comes only from `alpha`.
Rgba Hex(unsigned v, float alpha = 1.0f) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, alpha};
}

// t is not clamped here, so the gradients pass it through Clamp01 first; otherwise the colours
// would run past their two ends.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

using Sdf = std::function<float(P2)>;
using Paint = std::function<Rgba(P2)>;

// A picture being drawn: layers are composited front over back with coverage from their SDF.
class Canvas {
public:
    // Pixels start as transparent black, so whatever no layer covers stays clear in the PNG.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h)) {}

    // Paints `paint` wherever `sdf` is negative, anti-aliased over one pixel.
    void Fill(const Sdf& sdf, const Paint& paint) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const P2 p{x + 0.5f, y + 0.5f};
                // Distance is taken at the pixel's centre: an edge through the centre gives 0.5,
                // half a pixel inside gives 1, half a pixel outside gives 0. This holds only while
                // the SDF measures in pixels; a scaled one would blur or harden the edge.
                const float coverage = Clamp01(0.5f - sdf(p));
                if (coverage <= 0.0f) continue;
                Rgba src = paint(p);
                src.a *= coverage;
                Rgba& dst = px_[static_cast<size_t>(y * w_ + x)];
                const float a = src.a + dst.a * (1.0f - src.a);
                // Guards the divisions below when both the layer and the pixel are fully
                // transparent, as at the rim of the glow.
                if (a <= 0.0f) continue;
                // Colours are stored without alpha multiplied in, so the weighted sum is divided
                // by the new alpha. Half-opaque white over opaque black: a = 0.5 + 1 * 0.5 = 1, r
                // = (1 * 0.5 + 0) / 1 = 0.5.
                dst.r = (src.r * src.a + dst.r * dst.a * (1.0f - src.a)) / a;
                dst.g = (src.g * src.a + dst.g * dst.a * (1.0f - src.a)) / a;
                dst.b = (src.b * src.a + dst.b * dst.a * (1.0f - src.a)) / a;
                dst.a = a;
            }
        }
    }
    void Fill(const Sdf& sdf, Rgba colour) {
        Fill(sdf, [colour](P2) { return colour; });
    }
    // The shape with a dark outline of `width` pixels around it.
    void FillOutlined(const Sdf& sdf, const Paint& paint, Rgba outline, float width) {
        // Paints the whole shape grown by `width`, not just a ring, so it has to come first, and a
        // translucent `paint` would let the outline colour show through.
        Fill([&](P2 p) { return sdf(p) - width; }, outline);
        Fill(sdf, paint);
    }

    bool Save(const std::filesystem::path& file) const {
        std::vector<uint8_t> rgba(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            // Clamping comes before the cast, which would otherwise wrap values outside 0 to 255.
            // Rounding makes 0.5 (127.5) into 128.
            rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(Clamp01(px_[i].r) * 255));
            rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(px_[i].g) * 255));
            rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(px_[i].b) * 255));
            rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(Clamp01(px_[i].a) * 255));
        }
        std::filesystem::create_directories(file.parent_path());
        return platform::Picture::SavePng(file.string(), w_, h_, rgba);
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

float Circle(P2 p, P2 c, float r) { return Length(p - c) - r; }

// A rectangle centred at c with half sizes (hx, hy) and corner radius r.
float RoundRect(P2 p, P2 c, float hx, float hy, float r) {
    // r should not exceed hx or hy. The first term measures outside the corner-centre box, the
    // second inside it. At the middle of the pill (126, 38, r 38), qx = -88 and qy = 0, giving
    // -38, the distance to its long edges.
    const float qx = std::fabs(p.x - c.x) - (hx - r);
    const float qy = std::fabs(p.y - c.y) - (hy - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Exact distance to a closed polygon, negative inside.
float Polygon(P2 p, const std::vector<P2>& v) {
    // d holds squared distances until the single root at the end. The list needs at least one
    // point, since v[0] is read at once.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const P2 e = v[j] - v[i];
        const P2 w = p - v[i];
        const P2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        // Each edge crossed by a horizontal ray from p flips the sign, so an odd count means
        // inside. Pairing >= with < counts a vertex shared by two edges once.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A segment from a to b with radius r.
float Capsule(P2 p, P2 a, P2 b, float r) {
    const P2 pa = p - a, ba = b - a;
    const float h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
    return Length(pa - ba * h) - r;
}

// Alternates outer and inner corners, giving 2 * points vertices. Turn 0 puts the first tip
// straight up and the rest follow clockwise; with 5 points each step is 36 degrees.
std::vector<P2> Star(P2 c, float outer, float inner, int points, float turn) {
    std::vector<P2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = turn + static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.push_back({c.x + r * std::sin(angle), c.y - r * std::cos(angle)});
    }
    return v;
}

void DrawCoin(Canvas& canvas) {
    const P2 c{64, 64};
    canvas.FillOutlined([&](P2 p) { return Circle(p, c, 54); }, [](P2) { return Hex(0xE39A12); }, Hex(0x7A4A00),
                        4.0f);
    canvas.Fill([&](P2 p) { return Circle(p, c, 44); },
                [&](P2 p) { return Mix(Hex(0xFFE27A), Hex(0xFFB62E), Clamp01((p.y - 20) / 90)); });
    const std::vector<P2> star = Star(c, 28, 12, 5, 0);
    canvas.Fill([&](P2 p) { return Polygon(p, star); }, Hex(0xE8960F));
    canvas.Fill([&](P2 p) { return Capsule(p, {38, 44}, {48, 32}, 4.5f); }, Hex(0xFFFFFF, 0.7f));
}

// A padlock: a steel shackle over a gold body with a keyhole, outlined dark so it reads on
// any tile.
void DrawLock(Canvas& canvas) {
    const Rgba outline = Hex(0x1E1B2E);
    auto shackle = [](P2 p) {
        // The upper half of a ring, with straight legs down into the body.
        const P2 c{48, 40};
        // A band 12 wide around radius 19. Its ends are centred at x = 48 - 19 = 29 and 48 + 19 =
        // 67, which is where the legs must stand.
        const float ring = std::fabs(Length(p - c) - 19.0f) - 6.0f;
        const float arc = p.y <= c.y ? ring : std::min(Capsule(p, {29, 40}, {29, 52}, 6.0f),
                                                      Capsule(p, {67, 40}, {67, 52}, 6.0f));
        return arc;
    };
    canvas.FillOutlined(shackle, [](P2 p) { return Mix(Hex(0xF2F5F8), Hex(0x9AA6B4), Clamp01((p.x - 24) / 48)); },
                        outline, 4.0f);
    // Drawn after the shackle to hide the leg ends: they reach y = 58, while the body starts at 66
    // - 24 = 42.
    auto body = [](P2 p) { return RoundRect(p, {48, 66}, 30, 24, 9); };
    canvas.FillOutlined(body, [](P2 p) { return Mix(Hex(0xFFE07A), Hex(0xF0A81C), Clamp01((p.y - 42) / 48)); },
                        outline, 4.0f);
    canvas.Fill([](P2 p) { return Capsule(p, {26, 50}, {70, 50}, 2.0f); }, Hex(0xFFF4C4, 0.8f));
    canvas.Fill([](P2 p) { return std::min(Circle(p, {48, 62}, 6.5f), Capsule(p, {48, 64}, {48, 75}, 3.0f)); },
                outline);
}

bool Save(const Canvas& canvas, const std::filesystem::path& content, const std::string& key) {
    // The key may hold a subfolder, such as "icons/coin"; Canvas::Save creates it.
    const std::filesystem::path file = content / "assets" / (key + ".png");
    if (!canvas.Save(file)) {
        std::fprintf(stderr, "make_ui_icons: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path content = argc > 1 ? argv[1] : "content";
    // Checked up front because saving creates folders, so a wrong path would otherwise grow a new
    // tree.
    if (!std::filesystem::is_directory(content / "assets")) {
        std::fprintf(stderr, "make_ui_icons: no assets folder in %s\n", content.c_str());
        return 1;
    }
    const Rgba white = Hex(0xFFFFFF);
    bool ok = true;

    {
        Canvas coin(128, 128);
        DrawCoin(coin);
        // Save stands before `&& ok` so that it still runs after an earlier failure.
        ok = Save(coin, content, "icons/coin") && ok;
    }

    {
        Canvas lock(96, 96);
        DrawLock(lock);
        ok = Save(lock, content, "ui/lock") && ok;
    }
    {
        // A raised tile: a lip below, a face lit from above.
        Canvas tile(256, 256);
        tile.Fill([](P2 p) { return RoundRect(p, {128, 130}, 124, 124, 40); }, Hex(0x9A9A9A));
        // The face ends at y = 240 and the lip at 254, leaving 14 pixels of lip showing.
        tile.Fill([](P2 p) { return RoundRect(p, {128, 122}, 124, 118, 40); },
                  [](P2 p) { return Mix(Hex(0xFFFFFF), Hex(0xC4C4C4), Clamp01((p.y - 10) / 230)); });
        ok = Save(tile, content, "ui/tile") && ok;
    }
    {
        Canvas panel(256, 256);
        panel.Fill([](P2 p) { return RoundRect(p, {128, 128}, 126, 126, 44); }, white);
        ok = Save(panel, content, "ui/panel") && ok;
    }
    {
        Canvas button(256, 96);
        button.Fill([](P2 p) { return RoundRect(p, {128, 48}, 126, 46, 30); }, white);
        ok = Save(button, content, "ui/button") && ok;
    }
    {
        Canvas pill(256, 80);
        pill.Fill([](P2 p) { return RoundRect(p, {128, 40}, 126, 38, 38); }, white);
        ok = Save(pill, content, "ui/pill") && ok;
    }
    {
        Canvas circle(128, 128);
        circle.Fill([](P2 p) { return Circle(p, {64, 64}, 62); }, white);
        ok = Save(circle, content, "ui/circle") && ok;
    }
    {
        Canvas frame(128, 128);
        // The absolute value turns the filled shape into a band 9 wide along its edge, reaching
        // 63.5 of the 64 pixels from the centre.
        frame.Fill([](P2 p) { return std::fabs(RoundRect(p, {64, 64}, 59, 59, 24)) - 4.5f; }, white);
        ok = Save(frame, content, "ui/frame") && ok;
    }
    {
        Canvas play(96, 96);
        play.Fill([](P2 p) { return std::fabs(RoundRect(p, {48, 48}, 42, 34, 12)) - 3.5f; }, white);
        const std::vector<P2> triangle = {{38, 30}, {38, 66}, {66, 48}};
        // Subtracting 2 grows the triangle by 2 pixels and rounds its corners.
        play.Fill([&](P2 p) { return Polygon(p, triangle) - 2.0f; }, white);
        ok = Save(play, content, "ui/video") && ok;
    }
    {
        Canvas star(128, 128);
        const std::vector<P2> shape = Star({64, 68}, 58, 26, 5, 0);
        // Adding 2 shrinks the star, so the 4-pixel outline ends 2 pixels outside the polygon.
        star.FillOutlined([&](P2 p) { return Polygon(p, shape) + 2.0f; },
                          [](P2 p) { return Mix(Hex(0xFFE66B), Hex(0xFFAE1A), Clamp01((p.y - 20) / 100)); },
                          Hex(0xB86A00), 4.0f);
        const std::vector<P2> shine = Star({64, 68}, 30, 13, 5, 0);
        star.Fill([&](P2 p) { return Polygon(p, shine); }, Hex(0xFFF6C2, 0.55f));
        ok = Save(star, content, "ui/star") && ok;
    }
    {
        Canvas glow(128, 128);
        glow.Fill([](P2 p) { return Circle(p, {64, 64}, 63); },
                  [](P2 p) {
                      const float t = Clamp01(Length(p - P2{64, 64}) / 63.0f);
                      // Opacity falls with the square: 1 at the centre, 0.25 halfway, 0 at the
                      // rim, so the circle's edge does not show.
                      return Hex(0xFFFFFF, (1.0f - t) * (1.0f - t));
                  });
        ok = Save(glow, content, "ui/glow") && ok;
    }
    return ok ? 0 : 1;
}

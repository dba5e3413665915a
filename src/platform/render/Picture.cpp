#include "platform/render/Picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {

namespace {

// Pictures larger than this are refused before any pixel memory is taken.
constexpr uint64_t kMaxPicturePixels = 8192ull * 8192ull;

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t pos) {
    return static_cast<uint32_t>(b[pos]) << 24 | static_cast<uint32_t>(b[pos + 1]) << 16 |
           static_cast<uint32_t>(b[pos + 2]) << 8 | b[pos + 3];
}

// What is wrong with the PNG's layout, or the empty text: the signature, a header chunk first
// with a size in range, every chunk inside the file, and the closing chunk present. A file cut
// short fails here with a clear reason instead of deep in the decoder.
std::string PngProblem(const std::vector<uint8_t>& bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return "not a PNG file";
    size_t pos = 8;
    bool first = true;
    while (true) {
        if (bytes.size() - pos < 12) return "cut short";
        const uint64_t length = ReadU32(bytes, pos);
        if (length > bytes.size() - pos - 12) return "cut short";
        const uint8_t* type = &bytes[pos + 4];
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 13) return "does not start with a header chunk";
            const uint64_t w = ReadU32(bytes, pos + 8), h = ReadU32(bytes, pos + 12);
            if (w == 0 || h == 0 || w * h > kMaxPicturePixels)
                return "size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return {};
        pos += 12 + length;
    }
}

}  // namespace

Picture::Picture(int w, int h, const Color& fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<size_t>(width) * height * 4);
    uint8_t px[4] = {Color::ToByte(fill.r), Color::ToByte(fill.g), Color::ToByte(fill.b), Color::ToByte(fill.a)};
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
}

void Picture::MarkRowsChanged(int top, int bottom) {
    // Rows start at the version they were last seen in, so a copy older than that still
    // refreshes whatever changed before rows were tracked.
    if (rowVersions.size() != static_cast<size_t>(std::max(height, 0))) rowVersions.assign(std::max(height, 0), version);
    ++version;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) rowVersions[y] = version;
}

Color Picture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Picture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = Color::ToByte(c.r);
    p[1] = Color::ToByte(c.g);
    p[2] = Color::ToByte(c.b);
    p[3] = Color::ToByte(c.a);
}

std::shared_ptr<Picture> Picture::LoadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open picture " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes, path);
}

std::shared_ptr<Picture> Picture::DecodePng(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.empty()) throw std::runtime_error("picture " + name + " is empty");
    if (std::string problem = PngProblem(bytes); !problem.empty())
        throw std::runtime_error("picture " + name + " is damaged: " + problem);
    int w = 0, h = 0, channels = 0;
    // stb_image decodes top-down unless told otherwise; we never set the global flip flag.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) throw std::runtime_error("cannot decode picture " + name + ": " + stbi_failure_reason());
    auto image = std::make_shared<Picture>();
    image->width = w;
    image->height = h;
    image->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

bool Picture::SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, bool bottomUp) {
    size_t rowBytes = static_cast<size_t>(w) * 4;
    if (w <= 0 || h <= 0 || rgba.size() < rowBytes * h) return false;
    const uint8_t* first = rgba.data();
    int stride = static_cast<int>(rowBytes);
    if (bottomUp) {
        // A negative stride walks the rows from the last one up, so no copy and no global flip flag.
        first = rgba.data() + rowBytes * (h - 1);
        stride = -stride;
    }
    return stbi_write_png(path.c_str(), w, h, 4, first, stride) != 0;
}

}  // namespace platform

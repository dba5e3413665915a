#include "platform/render/Picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {

Picture::Picture(int w, int h, const Color& fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<size_t>(width) * height * 4);
    uint8_t px[4] = {Color::ToByte(fill.r), Color::ToByte(fill.g), Color::ToByte(fill.b), Color::ToByte(fill.a)};
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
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

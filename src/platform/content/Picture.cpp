/*
 * Decodes an image file held in memory into RGBA8 pixels with stb_image and copies them into a
 * Picture.
 */
#include "platform/content/Picture.h"

#include <climits>
#include <cstring>

#include <stb/stb_image.h>

#include "platform/content/ContentError.h"

namespace platform {

Picture Picture::Decode(const std::vector<uint8_t>& bytes, const std::string& file) {
    if (bytes.empty()) throw ContentError(file + ": empty picture file");
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw ContentError(file + ": picture file too large");
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four bytes per pixel whatever the file holds, which the buffer size
    // below relies on.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw ContentError(file + ": not a picture (" + std::string(reason ? reason : "unknown format") + ")");
    }
    Picture picture;
    picture.width = w;
    picture.height = h;
    picture.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::memcpy(picture.rgba.data(), pixels, picture.rgba.size());
    stbi_image_free(pixels);
    return picture;
}

}  // namespace platform

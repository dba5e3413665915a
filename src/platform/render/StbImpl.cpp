// The one translation unit that compiles the stb single-header libraries the engine uses.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION

#ifndef __EMSCRIPTEN__
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// PNGs are written through zlib: stb's own compressor took ~0.1 s for one 540 x 1080 screenshot,
// zlib at its fastest level ~0.02 s, and its files are smaller too. A writer that asks for more
// than stb's default level (8), as the content tools do for the smallest files, gets that level.
// Null when zlib fails, which stb reports as a failed write.
unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int quality) {
    const int level = quality > 8 ? std::min(quality, Z_BEST_COMPRESSION) : Z_BEST_SPEED;
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS ZlibCompress
#endif

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

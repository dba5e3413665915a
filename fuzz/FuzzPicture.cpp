// Pictures: any bytes decode to a picture of the size it says, or are refused with an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/render/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto picture = platform::Picture::DecodePng(std::vector<uint8_t>(data, data + size), "fuzz.png");
        if (picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height * 4) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

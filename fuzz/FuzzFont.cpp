// Fonts: any bytes are refused by the check or make a font that lays out and bakes text.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/ScreenRect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto font = platform::Font::FromBytes(std::vector<uint8_t>(data, data + size), "fuzz.ttf");
        font->Layout("AVAWAY To, fi %@ 19 \xC3\x9C\xE2\x82\xAC", 24, platform::ScreenRect{0, 0, 300, 100},
                     platform::HorizontalAlign::Center, platform::VerticalAlign::Middle, true);
    } catch (const std::runtime_error&) {
    }
    return 0;
}

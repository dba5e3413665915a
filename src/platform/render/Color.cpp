#include "platform/render/Color.h"

#include <stdexcept>

namespace platform {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::FromHex(const std::string& hex) {
    const size_t start = !hex.empty() && hex[0] == '#' ? 1 : 0;
    const size_t digits = hex.size() - start;
    if (digits != 6 && digits != 8) throw std::invalid_argument("not a colour \"#RRGGBB\": \"" + hex + "\"");
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < digits / 2; ++i) {
        int hi = HexDigit(hex[start + 2 * i]);
        int lo = HexDigit(hex[start + 2 * i + 1]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("not a colour \"#RRGGBB\": \"" + hex + "\"");
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Color Color::FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace platform

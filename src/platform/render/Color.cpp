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
    const bool shapeOk = (hex.size() == 7 || hex.size() == 9) && hex[0] == '#';
    uint8_t bytes[4] = {0, 0, 0, 255};
    bool digitsOk = shapeOk;
    for (size_t i = 1; digitsOk && i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]);
        int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            digitsOk = false;
            break;
        }
        bytes[(i - 1) / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (!digitsOk) throw std::invalid_argument("Not a colour (expected #RRGGBB or #RRGGBBAA): \"" + hex + "\"");
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Color Color::FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace platform

#include "platform/render/Color.h"

#include <cmath>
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

bool Color::TryFromHex(const std::string& hex, Color& out) {
    size_t start = (!hex.empty() && hex[0] == '#') ? 1 : 0;
    size_t digits = hex.size() - start;
    if (digits != 6 && digits != 8) return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < digits / 2; ++i) {
        int hi = HexDigit(hex[start + i * 2]);
        int lo = HexDigit(hex[start + i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

Color Color::FromHex(const std::string& hex) {
    Color c;
    if (!TryFromHex(hex, c)) throw std::invalid_argument("not a colour (want #RRGGBB or #RRGGBBAA): \"" + hex + "\"");
    return c;
}

uint8_t Color::ToByte(float c) {
    if (!(c >= 0.0f)) return 0;  // below 0, or not a number
    // Rounded half away from zero as std::lround does, without its library call (the interface
    // packs every colour of every frame): in double, scaled + 0.5 is exact for 0..255.
    const float scaled = (c > 1.0f ? 1.0f : c) * 255.0f;
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(scaled) + 0.5));
}

std::string Color::ToHex() const {
    static const char* kDigits = "0123456789ABCDEF";
    std::string s = "#";
    for (float c : {r, g, b, a}) {
        uint8_t v = ToByte(c);
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

}  // namespace platform

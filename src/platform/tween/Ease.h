#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// The shape of a tween's progress over its duration. Out-quad is every tween's default.
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    /// Overshoots the end by about a tenth and settles back onto it (a pop).
    OutBack,
};

/// Eased progress for linear progress t in [0, 1]; every ease maps 0 to 0 and 1 to 1 exactly.
float EvaluateEase(Ease ease, float t);
/// The ease's name as templates write it ("Linear", "OutQuad", ...).
const char* EaseName(Ease ease);
/// Reads an ease name as written by EaseName; false (and `out` untouched) for an unknown name.
bool ParseEase(const std::string& name, Ease& out);

}  // namespace platform

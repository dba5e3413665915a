#pragma once

#include "platform/math/Vector4.h"

namespace platform {

/// A component whose colour a TweenAnimation can animate (the UI's Image and Text implement it).
/// The colour is (r, g, b, a) in x, y, z, w, each usually in [0, 1].
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    /// The colour shown now.
    virtual Vector4 GetTweenColor() const = 0;
    /// Shows this colour from now on.
    virtual void SetTweenColor(const Vector4& color) = 0;
};

}  // namespace platform

#pragma once

#include "platform/math/Vector2.h"

namespace platform {

/// A pointer that tests and the bot drive: press, move and release, read at the next frame.
class VirtualPointer {
public:
    /// Puts the pointer down at a screen point (pixels, bottom-left origin).
    void Press(Vector2 at);
    /// Moves the pointer (held or not).
    void MoveTo(Vector2 to);
    /// Lifts the pointer.
    void Release();
    /// A press and a release at one point within the same frame.
    void Click(Vector2 at);
};

}  // namespace platform

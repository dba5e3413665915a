#pragma once

#include "platform/math/Vector2.h"

namespace platform {

/// Pointer 0 (mouse button 0 or the first touch), as seen by the current frame.
class Input {
public:
    /// The button went down in this frame.
    static bool GetMouseButtonDown(int button);
    /// The button is held.
    static bool GetMouseButton(int button);
    /// The button went up in this frame.
    static bool GetMouseButtonUp(int button);
    /// Pointer position in pixels, bottom-left origin.
    static Vector2 mousePosition();
};

/// Raw pointer events fed by a backend (window or virtual pointer) and folded into a frame's
/// state at the input phase. A press and release inside one frame still count as both.
class InputState {
public:
    /// Backend side: the pointer went down at `at`.
    void PushPress(Vector2 at);
    /// Backend side: the pointer moved.
    void PushMove(Vector2 to);
    /// Backend side: the pointer went up.
    void PushRelease();
    /// Engine side: folds the events since the last frame into this frame's state.
    void BeginFrame();

    bool down() const { return down_; }
    bool held() const { return held_; }
    bool up() const { return up_; }
    Vector2 position() const { return position_; }

private:
    bool pendingPress_ = false;
    bool pendingRelease_ = false;
    bool rawHeld_ = false;
    Vector2 rawPosition_;
    bool down_ = false;
    bool held_ = false;
    bool up_ = false;
    bool releaseAfterPress_ = false;
    Vector2 position_;
};

}  // namespace platform

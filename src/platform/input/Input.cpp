/*
 * Folds raw pointer events into a state that stays the same for a whole frame. Pushed events
 * change only the raw and pending fields, and BeginFrame turns these into what the queries report.
 * It must run once per frame, before game code asks.
 */
#include "platform/input/Input.h"

#include "platform/scene/Engine.h"

namespace platform {

bool Input::GetMouseButtonDown(int button) { return button == 0 && Engine::Current().input().down(); }
bool Input::GetMouseButton(int button) { return button == 0 && Engine::Current().input().held(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Engine::Current().input().up(); }
Vector2 Input::mousePosition() { return Engine::Current().input().position(); }

void InputState::PushPress(Vector2 at) {
    rawPosition_ = at;
    rawHeld_ = true;
    pendingPress_ = true;
}

void InputState::PushMove(Vector2 to) { rawPosition_ = to; }

void InputState::PushRelease() {
    // A release without a press is dropped, so it cannot show up as a click's end.
    if (!rawHeld_ && !pendingPress_) return;
    rawHeld_ = false;
    pendingRelease_ = true;
}

void InputState::BeginFrame() {
    down_ = false;
    up_ = false;
    position_ = rawPosition_;
    if (releaseAfterPress_) {
        // The release of a press that came and went inside one frame shows a frame later,
        // so every press is seen as held for at least one frame.
        releaseAfterPress_ = false;
        up_ = true;
        held_ = false;
    }
    if (pendingPress_) {
        down_ = true;
        held_ = true;
        // A click sets down and held in this frame, then up in the next. If rawHeld_ is set, a new
        // press followed the release and the pointer stays held.
        if (pendingRelease_ && !rawHeld_) releaseAfterPress_ = true;
    } else if (pendingRelease_ && held_) {
        up_ = true;
        held_ = false;
    }
    pendingPress_ = false;
    pendingRelease_ = false;
}

void VirtualPointer::Press(Vector2 at) { Engine::Current().input().PushPress(at); }
void VirtualPointer::MoveTo(Vector2 to) { Engine::Current().input().PushMove(to); }
void VirtualPointer::Release() { Engine::Current().input().PushRelease(); }
void VirtualPointer::Click(Vector2 at) {
    Press(at);
    Release();
}

}  // namespace platform

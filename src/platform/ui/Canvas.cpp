/*
 * Registers the canvas with UiSystem while it is enabled, marks the layout dirty when a setting
 * changes, and converts points to canvas units.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void Canvas::SetReferenceResolution(Vector2 size) {
    // Each side is checked separately, so (0, 1920) becomes (1, 1920).
    referenceResolution_ = {size.x > 0.0f ? size.x : 1.0f, size.y > 0.0f ? size.y : 1.0f};
    UiSystem::MarkCurrentLayoutDirty();
}

void Canvas::SetSortingOrder(int order) {
    sortingOrder_ = order;
    UiSystem::MarkCurrentLayoutDirty();
}

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screen) const {
    // At scale 2, pixel (200, 100) gives (100, 50); the fallback to 1 prevents division by zero.
    const float scale = scaleFactor_ > 0.0f ? scaleFactor_ : 1.0f;
    return {screen.x / scale, screen.y / scale};
}

bool Canvas::WorldToCanvasPoint(const Vector3& world, Vector2& out) const {
    const Camera* camera = Camera::main();
    if (!camera) return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    if (screen.z <= 0.0f) return false;
    out = ScreenToCanvasPoint({screen.x, screen.y});
    return true;
}

void Canvas::OnEnable() { Engine::Current().GetSystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
    // With no UiSystem there is no registration to undo.
    if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace platform

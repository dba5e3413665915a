#include "platform/ui/Canvas.h"

#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void Canvas::SetReferenceResolution(Vector2 size) {
    referenceResolution_ = {size.x > 0.0f ? size.x : 1.0f, size.y > 0.0f ? size.y : 1.0f};
}

void Canvas::OnEnable() { Engine::Current().GetSystem<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
    if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace platform

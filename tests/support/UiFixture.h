#pragma once

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

/// An engine with a "Canvas" root at a chosen screen size, and helpers to hang rectangles and
/// controls under it and to press them with the virtual pointer.
class UiFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetScreenSize(1080, 1920);
        canvasGo_ = platform::GameObject::Create("Canvas");
        canvas_ = canvasGo_->AddComponent<platform::Canvas>();
        canvasGo_->AddComponent<platform::RectTransform>();
    }

    platform::UiSystem& ui() { return platform::UiSystem::Get(); }
    platform::GameObject& canvasObject() { return *canvasGo_; }
    platform::Canvas& canvas() { return *canvas_; }

    /// A child with a RectTransform pinned at the parent's centre (or stretched when the anchors
    /// differ), at `pos` with `size`.
    platform::RectTransform& AddRect(platform::GameObject& parent, const std::string& name,
                                     platform::Vector2 anchorMin = {0.5f, 0.5f},
                                     platform::Vector2 anchorMax = {0.5f, 0.5f}, platform::Vector2 pos = {},
                                     platform::Vector2 size = {100, 100}) {
        return platform::RectTransform::Create(parent.transform(), name, anchorMin, anchorMax, pos, size);
    }

    /// A control of type T on a new child with an Image as its graphic.
    template <typename T>
    T& AddControl(platform::GameObject& parent, const std::string& name, platform::Vector2 pos,
                  platform::Vector2 size = {200, 100}) {
        platform::RectTransform& rt = AddRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        rt.gameObject().AddComponent<platform::Image>();
        return *rt.gameObject().AddComponent<T>();
    }

    /// Presses and releases at the centre of `rt` and runs the frames that deliver it.
    void ClickOn(const platform::RectTransform& rt) {
        engine().virtualPointer().Click(ui().ScreenPointOf(rt));
        engine().RunFrames(2);
    }

private:
    platform::GameObject* canvasGo_ = nullptr;
    platform::Canvas* canvas_ = nullptr;
};

#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

/// A leftover course-building test component: two object fields that nothing reads, and a debug
/// overlay that draws nothing.
class CreatorTest : public platform::Component {
    PLATFORM_COMPONENT(CreatorTest)

public:
    /// Not read.
    platform::Ref<platform::GameObject> root;
    /// Not read.
    platform::Ref<platform::GameObject> group;

    /// Draws nothing. Its one control would be a 100 x 100 button labelled "生成" at the top-left
    /// corner whose press does nothing; the engine has no immediate-mode GUI to draw it with.
    void OnDebugGui() override;
};

#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

/// A leftover course-building test component: two object fields that nothing reads and a debug
/// button that does nothing.
class CreatorTest : public platform::Component {
    PLATFORM_COMPONENT(CreatorTest)

public:
    /// Not read.
    platform::Ref<platform::GameObject> root;
    /// Not read.
    platform::Ref<platform::GameObject> group;

    /// The 100 x 100 button labelled "生成" at the top-left corner, whose press does nothing.
    void OnDebugGui() override;
};

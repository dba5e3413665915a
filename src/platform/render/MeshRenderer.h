#pragma once

#include <optional>

#include "platform/render/RenderList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class MeshFilter;

/// Draws the mesh of the MeshFilter on the same object with a material (sub-mesh 1, the cut
/// face a slicer adds, with `cutMaterial`), at the object's transform.
class MeshRenderer final : public Component {
    PLATFORM_COMPONENT(MeshRenderer)

public:
    /// How sub-mesh 0 (and any sub-mesh past 1) looks.
    Material material;
    /// How sub-mesh 1, the cut face, looks.
    Material cutMaterial;
    /// Puts a soft round shadow on the ground below the object.
    bool castShadow = false;
    /// Height of the ground the shadow falls on; without it the shadow sits just under the
    /// object's lowest point.
    std::optional<float> shadowY;
    /// Off hides the object without disabling the component.
    bool visible = true;

    /// The MeshFilter on the same object, or null.
    MeshFilter* filter();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<MeshFilter> filter_;
};

}  // namespace platform

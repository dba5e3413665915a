#pragma once

#include <algorithm>
#include <vector>

#include "platform/scene/EngineSystem.h"

namespace platform {

class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class DirectionalLight;
class SkySettings;

/// The render components that are enabled and active in the current engine, in the order they
/// became so. Each component adds itself in OnEnable and leaves in OnDisable, so the scene
/// renderer walks short lists instead of the whole scene every frame.
class RenderRegistry : public EngineSystem {
public:
    /// The current engine's registry (made on first use).
    static RenderRegistry& Get();
    /// The current engine's registry if there is an engine and it has one, else null.
    static RenderRegistry* Find();

    std::vector<MeshRenderer*> meshRenderers;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<TrailRenderer*> trailRenderers;
    std::vector<DirectionalLight*> lights;
    std::vector<SkySettings*> skies;

    /// Appends `item` unless it is already listed.
    template <typename T>
    static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    /// Removes `item`, keeping the order of the rest.
    template <typename T>
    static void Remove(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
};

}  // namespace platform

#pragma once

#include "data/ResourceRequestAwaiter.h"
#include "platform/content/AssetRequestHandle.h"

/// Extension operations on the engine's asset requests.
class ScriptExtents {
public:
    /// An awaiter over `request` (see ResourceRequestAwaiter).
    static ResourceRequestAwaiter GetAwaiter(const platform::AssetRequestHandle& request);
};

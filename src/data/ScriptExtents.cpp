/*
 * Wraps an asset request in a new ResourceRequestAwaiter for the caller.
 */
#include "data/ScriptExtents.h"

ResourceRequestAwaiter ScriptExtents::GetAwaiter(const platform::AssetRequestHandle& request) {
    return ResourceRequestAwaiter(request);
}

#include "platform/slicing/AsyncSliceable.h"

#include <stdexcept>

namespace platform {

void AsyncSliceable::SliceAsync(const WorldSlicePlane&, int32_t, Callback) {
    throw std::logic_error("AsyncSliceable::SliceAsync is being built");
}

}  // namespace platform

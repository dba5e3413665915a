#pragma once

#include <string>

#include "platform/sdk/EventParams.h"

namespace platform {

/// An attribution-analytics SDK: records named events with string parameters. It is started and
/// given its credentials by its own configuration, not by the game.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    /// Records one event; no result is reported.
    virtual void SendEvent(const std::string& eventName, const EventParams& params) = 0;
};

}  // namespace platform

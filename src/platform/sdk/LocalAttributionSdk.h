#pragma once

#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/JsonLinesRecorder.h"

namespace platform {

/// The attribution-analytics SDK recorded to analytics.jsonl (sdk "attribution", call
/// "send_event").
class LocalAttributionSdk : public AttributionSdk {
public:
    LocalAttributionSdk() : recorder_("attribution") {}
    void SendEvent(const std::string& eventName, const EventParams& params) override {
        recorder_.Record("send_event", eventName, params);
    }

private:
    JsonLinesRecorder recorder_;
};

}  // namespace platform

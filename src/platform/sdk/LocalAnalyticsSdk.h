#pragma once

#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/JsonLinesRecorder.h"

namespace platform {

/// The analytics SDK recorded to analytics.jsonl (sdk "analytics"). The API key is never
/// written: the line only says whether one was given.
class LocalAnalyticsSdk : public AnalyticsSdk {
public:
    LocalAnalyticsSdk() : recorder_("analytics") {}
    void Start(const AnalyticsStartOptions& options, const std::string& apiKey) override;
    bool started() const override { return started_; }
    /// The options of the last Start.
    const AnalyticsStartOptions& options() const { return options_; }

private:
    JsonLinesRecorder recorder_;
    AnalyticsStartOptions options_;
    bool started_ = false;
};

}  // namespace platform

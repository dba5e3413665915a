/*
 * Flattens the start options into string parameters, records them as one "start" line and keeps a
 * copy.
 */
#include "platform/sdk/LocalAnalyticsSdk.h"

namespace platform {

namespace {
const char* Flag(bool on) { return on ? "true" : "false"; }
}  // namespace

void LocalAnalyticsSdk::Start(const AnalyticsStartOptions& options, const std::string& apiKey) {
    // A repeated Start replaces the kept options and records another line.
    options_ = options;
    started_ = true;
    EventParams params;
    params["crashReporting"] = Flag(options.crashReporting);
    params["logEnabled"] = Flag(options.logEnabled);
    params["logLevel"] = LogLevelName(options.logLevel);
    params["messaging"] = Flag(options.messaging);
    // Without a key the value is absent, which is recorded as null.
    params["apiKey"] = apiKey.empty() ? std::optional<std::string>() : std::optional<std::string>("given");
    recorder_.Record("start", std::nullopt, params);
}

}  // namespace platform

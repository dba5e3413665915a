/*
 * Starts analytics with a key read once, at construction; initFlurry builds the options afresh on
 * each call and hands both to the current SDK.
 */
#include "services/FlurryStart.h"

#include "platform/app/Settings.h"
#include "platform/sdk/LocalAnalyticsSdk.h"

FlurryStart::FlurryStart()
    : FLURRY_API_KEY(platform::Settings::analyticsKey()), sdk_(std::make_unique<platform::LocalAnalyticsSdk>()) {}

void FlurryStart::initFlurry() {
    platform::AnalyticsStartOptions options;
    options.WithCrashReporting(true)
        .WithLogEnabled(true)
        .WithLogLevel(platform::AnalyticsLogLevel::Verbose)
        .WithMessaging(true);
    sdk_->Start(options, FLURRY_API_KEY);
}

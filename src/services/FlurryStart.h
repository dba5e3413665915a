#pragma once

#include <memory>
#include <string>

#include "core/Singleton.h"
#include "platform/sdk/AnalyticsSdk.h"

/// Starts the analytics SDK at start-up with the game's fixed options.
class FlurryStart : public Singleton<FlurryStart> {
public:
    /// Reads the API key from the build settings and picks the local analytics recorder.
    FlurryStart();

    /// Starts the analytics SDK: crash reporting on, logging on, verbose log, messaging on.
    void initFlurry();

    /// The SDK behind this starter (tests inspect it).
    platform::AnalyticsSdk& sdk() { return *sdk_; }
    /// Puts another SDK behind this starter (tests install fakes).
    void UseSdk(std::unique_ptr<platform::AnalyticsSdk> sdk) { sdk_ = std::move(sdk); }

private:
    std::string FLURRY_API_KEY;
    std::unique_ptr<platform::AnalyticsSdk> sdk_;
};

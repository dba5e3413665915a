#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "platform/sdk/AttributionSdk.h"

/// Sends the game's named events to the attribution-analytics SDK.
class AppsFlyerManager : public Singleton<AppsFlyerManager> {
public:
    /// Picks the local attribution recorder.
    AppsFlyerManager();

    /// Passes the event name and its parameters unchanged to the SDK.
    void sendEvent(const std::string& eventName, const platform::EventParams& eventValues);
    /// Sends an event whose one parameter is named like the event: eventName -> eventValue
    /// (std::nullopt sends an absent value).
    void sendEventString(const std::string& eventName, const std::optional<std::string>& eventValue);

    /// The SDK behind the manager (tests inspect it).
    platform::AttributionSdk& sdk() { return *sdk_; }
    /// Puts another SDK behind the manager (tests install fakes).
    void UseSdk(std::unique_ptr<platform::AttributionSdk> sdk) { sdk_ = std::move(sdk); }

private:
    std::unique_ptr<platform::AttributionSdk> sdk_;
};

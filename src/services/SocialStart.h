#pragma once

#include <functional>
#include <memory>

#include "core/Singleton.h"
#include "platform/sdk/SocialSdk.h"

/// Starts the social network SDK at start-up and tells it that the app was activated.
class SocialStart : public Singleton<SocialStart> {
public:
    /// Picks the local social network recorder and makes the activation callback (once).
    SocialStart();

    /// Activates the app at once if the SDK is initialised, else initialises it with the
    /// callback that activates the app when it is ready.
    void StartSocial();

    /// The SDK behind this starter (tests inspect it).
    platform::SocialSdk& sdk() { return *sdk_; }
    /// Puts another SDK behind this starter (tests install fakes).
    void UseSdk(std::unique_ptr<platform::SocialSdk> sdk) { sdk_ = std::move(sdk); }

private:
    void InitCallback();

    std::unique_ptr<platform::SocialSdk> sdk_;
    std::function<void()> initCallback_;
};

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdk/AdMediation.h"

namespace platform {
/// Prints an event kind by name in test failures.
inline void PrintTo(AdEvent kind, std::ostream* os) { *os << AdMediation::EventName(kind); }
}  // namespace platform

/// An ad SDK under the test's control: readiness is set by hand, requests are recorded, and
/// events are raised when the test fires them.
class FakeAdMediation : public platform::AdMediation {
public:
    void Init(const std::string& key) override { initKeys.push_back(key); }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial(const std::string& scene) override { interstitialScenes.push_back(scene); }
    bool IsRewardedVideoAvailable() override { return rewardedReady; }
    void ShowRewardedVideo(const std::string& scene) override { rewardedScenes.push_back(scene); }
    void LoadBanner(const std::string& id, platform::BannerSize size, platform::BannerPosition position) override {
        bannerLoads.push_back(id);
        bannerSize = size;
        bannerPosition = position;
    }
    void DisplayBanner(const std::string& id) override { bannerDisplays.push_back(id); }
    void HideBanner(const std::string&) override {}
    void LaunchTestSuite(const std::string&) override { ++testSuites; }
    void LaunchInspector() override {}

    /// Delivers an event as the SDK would.
    void Fire(platform::AdEvent kind, const platform::AdEventArgs& args = {}) { Raise(kind, args); }

    bool interstitialReady = false;
    bool rewardedReady = false;
    std::vector<std::string> initKeys;
    std::vector<std::string> interstitialScenes;
    std::vector<std::string> rewardedScenes;
    std::vector<std::string> bannerLoads;
    std::vector<std::string> bannerDisplays;
    platform::BannerSize bannerSize = platform::BannerSize::Large;
    platform::BannerPosition bannerPosition = platform::BannerPosition::Top;
    int testSuites = 0;
};

/*
 * Stores one handler per event kind and calls it when a derived SDK raises that kind. The enum
 * value is the index into handlers_, so the kinds must stay numbered from 0 and below
 * kAdEventCount. SetHandler also notes the order in which kinds were first registered.
 */
#include "platform/sdk/AdMediation.h"

#include <algorithm>

#include "platform/scene/Guard.h"

namespace platform {

void AdMediation::SetHandler(AdEvent kind, Handler handler) {
    // Registering A, B, then A again leaves the order A, B, as a replaced handler keeps its kind's
    // place.
    if (std::find(registrationOrder_.begin(), registrationOrder_.end(), kind) == registrationOrder_.end())
        registrationOrder_.push_back(kind);
    // An empty handler switches the kind off for HasHandler and Raise, but the kind stays in
    // registrationOrder_.
    handlers_[static_cast<size_t>(kind)] = std::move(handler);
}

bool AdMediation::HasHandler(AdEvent kind) const { return static_cast<bool>(handlers_[static_cast<size_t>(kind)]); }

void AdMediation::Raise(AdEvent kind, const AdEventArgs& args) {
    // A copy, so a handler that replaces itself (or is replaced while it runs) stays alive.
    Handler handler = handlers_[static_cast<size_t>(kind)];
    if (!handler) return;
    RunGuarded([&] { handler(args); });
}

const char* AdMediation::EventName(AdEvent kind) {
    // Leaving out a default case lets compilers warn when a new kind has no name here; "?" answers
    // for values outside the enum.
    switch (kind) {
        case AdEvent::InitSucceeded: return "InitSucceeded";
        case AdEvent::InitFailed: return "InitFailed";
        case AdEvent::RewardedVideoAvailabilityChanged: return "RewardedVideoAvailabilityChanged";
        case AdEvent::RewardedVideoShown: return "RewardedVideoShown";
        case AdEvent::RewardedVideoShowFailed: return "RewardedVideoShowFailed";
        case AdEvent::RewardedVideoStarted: return "RewardedVideoStarted";
        case AdEvent::RewardedVideoEnded: return "RewardedVideoEnded";
        case AdEvent::RewardedVideoRewarded: return "RewardedVideoRewarded";
        case AdEvent::RewardedVideoClicked: return "RewardedVideoClicked";
        case AdEvent::RewardedVideoClosed: return "RewardedVideoClosed";
        case AdEvent::InterstitialAvailabilityChanged: return "InterstitialAvailabilityChanged";
        case AdEvent::InterstitialShown: return "InterstitialShown";
        case AdEvent::InterstitialShowFailed: return "InterstitialShowFailed";
        case AdEvent::InterstitialClicked: return "InterstitialClicked";
        case AdEvent::InterstitialClosed: return "InterstitialClosed";
        case AdEvent::BannerLoaded: return "BannerLoaded";
        case AdEvent::BannerLoadFailed: return "BannerLoadFailed";
        case AdEvent::BannerClicked: return "BannerClicked";
    }
    return "?";
}

}  // namespace platform

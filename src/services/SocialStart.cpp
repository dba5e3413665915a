/*
 * Activates the app through the social SDK, either at once or from the callback that Init
 * receives.
 */
#include "services/SocialStart.h"

#include "platform/sdk/LocalSocialSdk.h"

SocialStart::SocialStart() : sdk_(std::make_unique<platform::LocalSocialSdk>()), initCallback_([this] { InitCallback(); }) {}

void SocialStart::StartSocial() {
    if (sdk_->IsInitialized())
        sdk_->ActivateApp();
    else
        sdk_->Init(initCallback_);
}

void SocialStart::InitCallback() { sdk_->ActivateApp(); }

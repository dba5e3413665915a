/*
 * Forwards named events and their parameters to the SDK. The string form wraps its value in a
 * one-entry map and then goes through sendEvent too.
 */
#include "services/AppsFlyerManager.h"

#include "platform/sdk/LocalAttributionSdk.h"

AppsFlyerManager::AppsFlyerManager() : sdk_(std::make_unique<platform::LocalAttributionSdk>()) {}

void AppsFlyerManager::sendEvent(const std::string& eventName, const platform::EventParams& eventValues) {
    sdk_->SendEvent(eventName, eventValues);
}

void AppsFlyerManager::sendEventString(const std::string& eventName, const std::optional<std::string>& eventValue) {
    platform::EventParams values;
    values[eventName] = eventValue;
    sendEvent(eventName, values);
}

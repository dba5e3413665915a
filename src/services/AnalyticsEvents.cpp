#include "services/AnalyticsEvents.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/time/Time.h"
#include "services/AppsFlyerManager.h"

void AnalyticsEvents::SendLevelComplete(int levelAfterWin) {
    AppsFlyerManager::Instance().sendEvent("level_complete", {{"levelid", std::to_string(levelAfterWin)}});
}

void AnalyticsEvents::SendPlayTime() { SendPlayTime(platform::Time::time()); }

void AnalyticsEvents::SendPlayTime(float seconds) {
    AppsFlyerManager::Instance().sendEvent("time", {{"levelid", FloatText(seconds)}});
}

std::string AnalyticsEvents::FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";  // negative zero too
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    // printf follows the C locale; the text always uses '.'. printf already gives a signed
    // exponent of at least two digits ("e+07"); only the letter differs.
    const char* point = std::localeconv()->decimal_point;
    const size_t pointLen = point && *point ? std::strlen(point) : 0;
    std::string text;
    for (const char* p = buf; *p;) {
        if (pointLen && std::strncmp(p, point, pointLen) == 0) {
            text += '.';
            p += pointLen;
        } else {
            text += *p == 'e' ? 'E' : *p;
            ++p;
        }
    }
    return text;
}

#pragma once

#include <string>

/// The analytics events whose parameters need more than a name: the level reached after a win
/// and the play time at quit. Both go out through AppsFlyerManager::sendEvent.
class AnalyticsEvents {
public:
    /// Sends "level_complete" with "levelid" = the level number after the win, as decimal text.
    static void SendLevelComplete(int levelAfterWin);
    /// Sends "time" with "levelid" = the engine's scaled game time since start-up, as FloatText.
    static void SendPlayTime();
    /// Sends "time" with "levelid" = FloatText(seconds).
    static void SendPlayTime(float seconds);
    /// A float's default decimal text: general format with up to 7 significant digits, '.' as
    /// the decimal point, exponent form "1.234568E+07" from 1e7 up and below 1e-4
    /// (12.5 -> "12.5", 3 -> "3", 1234567.8 -> "1234568", 0.1 -> "0.1").
    static std::string FloatText(float value);
};

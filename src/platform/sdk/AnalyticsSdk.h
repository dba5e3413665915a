#pragma once

#include <string>

namespace platform {

/// Detail of the analytics SDK's own log.
enum class AnalyticsLogLevel { Verbose, Debug, Info, Warning, Error };

/// Start-up options of the analytics SDK, set builder-style.
class AnalyticsStartOptions {
public:
    /// Switches crash reporting on or off.
    AnalyticsStartOptions& WithCrashReporting(bool on) {
        crashReporting = on;
        return *this;
    }
    /// Switches the SDK's own logging on or off.
    AnalyticsStartOptions& WithLogEnabled(bool on) {
        logEnabled = on;
        return *this;
    }
    /// Sets how detailed the SDK's own log is.
    AnalyticsStartOptions& WithLogLevel(AnalyticsLogLevel level) {
        logLevel = level;
        return *this;
    }
    /// Switches in-app messaging on or off.
    AnalyticsStartOptions& WithMessaging(bool on) {
        messaging = on;
        return *this;
    }

    /// Crash reporting wanted.
    bool crashReporting = false;
    /// SDK logging wanted.
    bool logEnabled = false;
    /// SDK log detail.
    AnalyticsLogLevel logLevel = AnalyticsLogLevel::Warning;
    /// Messaging wanted.
    bool messaging = false;
};

/// An analytics SDK that collects sessions on its own once started.
class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    /// Starts collecting with these options and the API key; no result is reported.
    virtual void Start(const AnalyticsStartOptions& options, const std::string& apiKey) = 0;
    /// True once Start was called.
    virtual bool started() const = 0;

    /// "verbose", "debug", "info", "warning" or "error".
    static const char* LogLevelName(AnalyticsLogLevel level) {
        switch (level) {
            case AnalyticsLogLevel::Verbose: return "verbose";
            case AnalyticsLogLevel::Debug: return "debug";
            case AnalyticsLogLevel::Info: return "info";
            case AnalyticsLogLevel::Warning: return "warning";
            case AnalyticsLogLevel::Error: return "error";
        }
        return "warning";
    }
};

}  // namespace platform

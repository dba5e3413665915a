#pragma once

#include <optional>
#include <string>

#include "platform/sdk/EventParams.h"

namespace platform {

/// The local stand-in of the analytics-type SDKs: every call becomes one compact JSON object on
/// its own line of `<persistentDataPath>/analytics.jsonl`, plus one log line.
///
///     {"time":"2024-05-01T12:00:00.123Z","sdk":"attribution","call":"send_event",
///      "event":"level_complete","params":{"levelid":"5"}}
///
/// An absent event name or parameter value is written as null. The file is opened, appended to
/// and closed for each call, so a crash loses at most the line being written.
class JsonLinesRecorder {
public:
    /// A recorder writing lines marked with this SDK name.
    explicit JsonLinesRecorder(std::string sdk);

    /// Appends one line for a call (and logs it). A file that cannot be written is reported as a
    /// warning in the log; the caller goes on.
    void Record(const std::string& call, const std::optional<std::string>& event, const EventParams& params) const;
    /// The SDK name written in each line.
    const std::string& sdk() const { return sdk_; }
    /// `<persistentDataPath>/analytics.jsonl`, read at each call.
    static std::string FilePath();

private:
    std::string sdk_;
};

}  // namespace platform

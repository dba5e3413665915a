/*
 * Turns one SDK call into a JSON object and appends it to a file shared by the recorders, then
 * logs it. Record builds the whole line first, so the lock around the file covers just opening,
 * writing and closing. A failed write ends as a warning, not an error for the caller.
 */
#include "platform/sdk/JsonLinesRecorder.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"

namespace platform {

namespace {

// One mutex for all recorders, because they append to the same file whatever their SDK name.
std::mutex& FileMutex() {
    static std::mutex m;
    return m;
}

// Wall-clock time in UTC, ISO 8601 with milliseconds.
std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 arrives as 124 and 4 and prints as
    // 2024-05.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

nlohmann::ordered_json OptionalText(const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

// Compact text; bytes that are not UTF-8 become U+FFFD so every line stays valid JSON.
std::string Dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace); }

}  // namespace

JsonLinesRecorder::JsonLinesRecorder(std::string sdk) : sdk_(std::move(sdk)) {}

std::string JsonLinesRecorder::FilePath() { return Application::persistentDataPath() + "/analytics.jsonl"; }

void JsonLinesRecorder::Record(const std::string& call, const std::optional<std::string>& event,
                               const EventParams& params) const {
    // Starting from an explicit object makes an empty parameter map print as {} instead of null.
    nlohmann::ordered_json jsonParams = nlohmann::ordered_json::object();
    for (const auto& [name, value] : params) jsonParams[name] = OptionalText(value);
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["sdk"] = sdk_;
    line["call"] = call;
    line["event"] = OptionalText(event);
    line["params"] = jsonParams;
    const std::string text = Dump(line) + "\n";

    const std::string path = FilePath();
    {
        std::lock_guard<std::mutex> lock(FileMutex());
        std::FILE* f = std::fopen(path.c_str(), "ab");
        bool ok = f != nullptr;
        // Saved at once, since later calls may change errno before the warning is built.
        const int openErr = errno;
        if (f) {
            ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
            // fclose flushes buffered bytes, so a full disk may show up only here. It stands first
            // in the condition so the file is closed even after a short write.
            ok = std::fclose(f) == 0 && ok;
        }
        if (!ok) Debug::LogWarning("analytics: cannot append to " + path + ": " + std::strerror(f ? errno : openErr));
    }
    Debug::Log(sdk_ + ": " + call + (event ? " " + *event : std::string()) + " " + Dump(jsonParams));
}

}  // namespace platform

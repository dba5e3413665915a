/*
 * Masks registered secrets in each log line, then passes it to a capped in-memory capture, stderr
 * and an optional file. The public log calls differ only in the level they give Write, which masks
 * before any output sees the text. One LogState holds all of this and its mutex guards each
 * access, so lines from several threads do not mix. A secret has to be registered before the lines
 * that may hold it, since lines already written are not revisited.
 */
#include "platform/log/Debug.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<Debug::Line> captured;
    std::vector<std::string> secrets;
    bool echo = true;
    bool verbose = false;
    std::FILE* file = nullptr;
};

LogState& State() {
    // Built on first use, so logging also works from other static initialisers.
    static LogState state;
    return state;
}

const char* Prefix(Debug::Level level) {
    switch (level) {
        case Debug::Level::Warning: return "warning: ";
        case Debug::Level::Error: return "error: ";
        default: return "";
    }
}

// The capture keeps at most this many lines so a long headless run cannot grow without bound.
constexpr size_t kMaxCaptured = 100000;

}  // namespace

void Debug::Log(const std::string& line) { Write(Level::Info, line); }
void Debug::LogWarning(const std::string& line) { Write(Level::Warning, line); }
void Debug::LogError(const std::string& line) { Write(Level::Error, line); }

void Debug::Write(Level level, const std::string& raw) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string line = raw;
    for (const std::string& secret : s.secrets) {
        if (secret.empty()) continue;
        // The search resumes after the three-character mask, so it never rescans its own output.
        for (size_t pos = line.find(secret); pos != std::string::npos; pos = line.find(secret, pos + 3))
            line.replace(pos, secret.size(), "***");
    }
    // Dropping the oldest 50000 lines at once avoids shifting the whole vector on each call once
    // it is full.
    if (s.captured.size() >= kMaxCaptured) s.captured.erase(s.captured.begin(), s.captured.begin() + kMaxCaptured / 2);
    s.captured.push_back({level, line});
    if (s.echo && (s.verbose || level != Level::Info)) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
        // Flushed per line, so the file is current even if the process dies.
        std::fflush(s.file);
    }
}

std::vector<Debug::Line> Debug::Captured() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.captured;
}

std::vector<std::string> Debug::CapturedTexts() {
    std::vector<std::string> out;
    // Captured returns a copy and has released the lock by the time the loop runs.
    for (const Line& l : Captured()) out.push_back(l.text);
    return out;
}

int Debug::ErrorCount() {
    int n = 0;
    for (const Line& l : Captured()) n += l.level == Level::Error ? 1 : 0;
    return n;
}

void Debug::ClearCapture() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captured.clear();
}

void Debug::SetEcho(bool on) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = on;
}

void Debug::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // A failed open leaves null, which Write takes as no file output.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Debug::SetVerbose(bool on) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.verbose = on;
}

bool Debug::StartLogFile(const std::string& path, const std::string& previous) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    // The error_code overloads do not throw; a failed rename is ignored and the open still goes
    // ahead.
    if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, previous, ec);
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

void Debug::AddSecret(const std::string& secret) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (secret.size() < kMinSecretLength) return;
    // Longest first, so a secret that is part of a longer one cannot break the longer one's mask.
    auto at = std::find_if(s.secrets.begin(), s.secrets.end(),
                           [&](const std::string& kept) { return kept.size() < secret.size(); });
    // Equal lengths keep their arrival order: with lengths 20, 12 and 8 kept, a new 12 lands just
    // before the 8.
    s.secrets.insert(at, secret);
}

}  // namespace platform

#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

/// The log line for an exception: its type and its message.
std::string DescribeException(const std::exception& e);
/// Logs an exception that escaped a hook or callback as an error line.
void LogEscapedException(const std::exception& e);
/// Logs an escaped exception of a non-standard type.
void LogUnknownException();

/// Runs f inside the engine's guard: an exception is written to the log as an error line
/// (type and message) and the caller goes on. Returns false when f threw.
template <typename F>
bool RunGuarded(F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        LogEscapedException(e);
    } catch (...) {
        LogUnknownException();
    }
    return false;
}

}  // namespace platform

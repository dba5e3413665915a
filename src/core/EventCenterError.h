#pragma once

#include <stdexcept>
#include <string>

/// A failed add, remove or broadcast on the event bus; what() is the formatted message.
class EventCenterError : public std::runtime_error {
public:
    /// Carries the already formatted message.
    explicit EventCenterError(const std::string& message) : std::runtime_error(message) {}
};
